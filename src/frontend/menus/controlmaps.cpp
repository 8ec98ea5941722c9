// The control maps of the controls screen: actions, defaults, names, texts, binding rules and the
// bindings file.
#include "frontend/menus/controlmaps.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"

// Holds the key and controller codes of two players as maps of 24 entries, of which the screen's
// rows reach only the positions listed here. Text from the bindings file goes through
// ControlMapsParse and ParseLine into local maps, and ControlMapsLoad copies them to the shared
// ZeControlMaps only once both players' lines have passed; ControlMapsStore formats those shared
// maps back to the file. Startup puts the defaults in before loading, because a missing or refused
// file leaves the maps untouched. Row 4 is entry 8 and row 10 is entry 20, so code that walks rows
// must index through this table.
const int ControlActionPositions[CONTROL_ACTIONS] = {0, 1, 2, 3, 8, 9, 10, 11, 16, 18, 20};

// Indexed by map entry, not by row: entry 8 of the first map, 0x17 (I), belongs to row 4. The two
// players share no code and every row has one, so ControlMapsCheck passes these maps.
// ControlMapsStartup copies ZeControlMapDefaults, not this table.
const ZeControlMap ControlSetupDefaults[2] = {
    {{0xCB, 0xCD, 0xC8, 0xD0, 0, 0, 0, 0, 0x17, 0x26, 0x25, 0x24, 0, 0, 0, 0, 0x16, 0, 0x18, 0, 0x1C, 0, 0, 0}},
    {{0x1E, 0x20, 0x11, 0x1F, 0, 0, 0, 0, 0x14, 0x23, 0x22, 0x21, 0, 0, 0, 0, 0x13, 0, 0x15, 0, 0x0F, 0, 0, 0}},
};

namespace {

// The two bases and the count below define the controller ranges for naming and validation.
// ParseLine's error text spells the same ranges out as 256 to 283 and 512 to 539, so a change here
// must be made there too.
constexpr int kJoystick0 = ZE_CONTROL_CONTROLLER0;
constexpr int kJoystick1 = ZE_CONTROL_CONTROLLER1;
constexpr int kJoystickControls = CONTROL_JOYSTICK_NAMES;

// --- Names ---

struct KeyName {
    // Used directly as the index into kKeyTable, so it must stay below CONTROL_KEY_NAMES.
    uint8_t code;
    const char* name;
};

// Every key the input layer reads that has a code below 238.
constexpr KeyName kKeyNames[] = {
    {0x01, "ESC"},        {0x02, "1"},           {0x03, "2"},           {0x04, "3"},          {0x05, "4"},
    {0x06, "5"},          {0x07, "6"},           {0x08, "7"},           {0x09, "8"},          {0x0A, "9"},
    {0x0B, "0"},          {0x0C, "MINUS"},       {0x0D, "EQUALS"},      {0x0E, "BACK"},       {0x0F, "TAB"},
    {0x10, "Q"},          {0x11, "W"},           {0x12, "E"},           {0x13, "R"},          {0x14, "T"},
    {0x15, "Y"},          {0x16, "U"},           {0x17, "I"},           {0x18, "O"},          {0x19, "P"},
    {0x1A, "LBRACKET"},   {0x1B, "RBRACKET"},    {0x1C, "ENTER"},       {0x1D, "L CTRL"},     {0x1E, "A"},
    {0x1F, "S"},          {0x20, "D"},           {0x21, "F"},           {0x22, "G"},          {0x23, "H"},
    {0x24, "J"},          {0x25, "K"},           {0x26, "L"},           {0x27, "SEMICOLON"},  {0x28, "APOSTROPHE"},
    {0x29, "GRAVE"},      {0x2A, "L SHIFT"},     {0x2B, "BACKSLASH"},   {0x2C, "Z"},          {0x2D, "X"},
    {0x2E, "C"},          {0x2F, "V"},           {0x30, "B"},           {0x31, "N"},          {0x32, "M"},
    {0x33, "COMMA"},      {0x34, "PERIOD"},      {0x35, "SLASH"},       {0x36, "R SHIFT"},    {0x37, "NUM *"},
    {0x38, "L ALT"},      {0x39, "SPACE"},       {0x3A, "CAPS LOCK"},   {0x3B, "F1"},         {0x3C, "F2"},
    {0x3D, "F3"},         {0x3E, "F4"},          {0x3F, "F5"},          {0x40, "F6"},         {0x41, "F7"},
    {0x42, "F8"},         {0x43, "F9"},          {0x44, "F10"},         {0x45, "NUM LOCK"},   {0x46, "SCROLL LOCK"},
    {0x47, "NUM 7"},      {0x48, "NUM 8"},       {0x49, "NUM 9"},       {0x4A, "NUM -"},      {0x4B, "NUM 4"},
    {0x4C, "NUM 5"},      {0x4D, "NUM 6"},       {0x4E, "NUM +"},       {0x4F, "NUM 1"},      {0x50, "NUM 2"},
    {0x51, "NUM 3"},      {0x52, "NUM 0"},       {0x53, "NUM ."},       {0x54, "SYSRQ"},      {0x56, "OEM 102"},
    {0x57, "F11"},        {0x58, "F12"},         {0x59, "NUM ="},       {0x5C, "INTL 6"},     {0x64, "F13"},
    {0x65, "F14"},        {0x66, "F15"},         {0x67, "F16"},         {0x68, "F17"},        {0x69, "F18"},
    {0x6A, "F19"},        {0x6B, "F20"},         {0x6C, "F21"},         {0x6D, "F22"},        {0x6E, "F23"},
    {0x70, "KANA"},       {0x73, "INTL 1"},      {0x76, "F24"},         {0x77, "LANG 4"},     {0x78, "LANG 3"},
    {0x79, "CONVERT"},    {0x7B, "NOCONVERT"},   {0x7D, "YEN"},         {0x7E, "NUM ,"},      {0x90, "PREV TRACK"},
    {0x99, "NEXT TRACK"}, {0x9C, "NUM ENTER"},   {0x9D, "R CTRL"},      {0xA0, "MUTE"},       {0xA1, "CALCULATOR"},
    {0xA2, "PLAY"},       {0xA4, "MEDIA STOP"},  {0xAE, "VOLUME -"},    {0xB0, "VOLUME +"},   {0xB2, "WEB HOME"},
    {0xB5, "NUM /"},      {0xB7, "PRT SCR"},     {0xB8, "R ALT"},       {0xC5, "PAUSE"},      {0xC7, "HOME"},
    {0xC8, "UP"},         {0xC9, "PG UP"},       {0xCB, "LEFT"},        {0xCD, "RIGHT"},      {0xCF, "END"},
    {0xD0, "DOWN"},       {0xD1, "PG DOWN"},     {0xD2, "INSERT"},      {0xD3, "DELETE"},     {0xDB, "L WIN"},
    {0xDC, "R WIN"},      {0xDD, "APPS"},        {0xDE, "POWER"},       {0xDF, "SLEEP"},      {0xE5, "WEB SEARCH"},
    {0xE6, "WEB FAVORITES"}, {0xE7, "WEB REFRESH"}, {0xE8, "WEB STOP"}, {0xE9, "WEB FORWARD"}, {0xEA, "WEB BACK"},
    {0xEB, "MY COMPUTER"}, {0xEC, "MAIL"},        {0xED, "MEDIASELECT"},
};

// Spreads the sparse list into a table indexed by code. Codes not listed, such as 0x55, stay null,
// which later marks them as unnamed and not bindable. If a code were listed twice, the later name
// would win.
constexpr std::array<const char*, CONTROL_KEY_NAMES> BuildKeyNames() {
    std::array<const char*, CONTROL_KEY_NAMES> names{};
    names[0] = "(empty)";
    for (const KeyName& key : kKeyNames) names[key.code] = key.name;
    return names;
}
// Being constexpr, the table is built during compilation, so a listed code past its end stops the
// build instead of writing out of bounds.
constexpr std::array<const char*, CONTROL_KEY_NAMES> kKeyTable = BuildKeyNames();

// The column is the code minus the controller's base: 268 - 256 = 12 gives "J1 Button 1".
// Reordering names would mislabel bindings already saved.
constexpr const char* kJoystickNames[2][CONTROL_JOYSTICK_NAMES] = {
    {"J1 LEFT", "J1 RIGHT", "J1 UP", "J1 DOWN", "J1 Z UP", "J1 Z DOWN", "J1 Z LEFT", "J1 Z RIGHT", "J1 HAT LFT",
     "J1 HAT RGT", "J1 HAT UP", "J1 HAT DWN", "J1 Button 1", "J1 Button 2", "J1 Button 3", "J1 Button 4",
     "J1 Button 5", "J1 Button 6", "J1 Button 7", "J1 Button 8", "J1 Button 9", "J1 Button 10", "J1 Button 11",
     "J1 Button 12", "J1 Button 13", "J1 Button 14", "J1 Button 15", "J1 Button 16"},
    {"J2 LEFT", "J2 RIGHT", "J2 UP", "J2 DOWN", "J2 Z UP", "J2 Z DOWN", "J2 Z LEFT", "J2 Z RIGHT", "J2 HAT LFT",
     "J2 HAT RGHT", "J2 HAT UP", "J2 HAT DWN", "J2 Button 1", "J2 Button 2", "J2 Button 3", "J2 Button 4",
     "J2 Button 5", "J2 Button 6", "J2 Button 7", "J2 Button 8", "J2 Button 9", "J2 Button 10", "J2 Button 11",
     "J2 Button 12", "J2 Button 13", "J2 Button 14", "J2 Button 15", "J2 Button 16"},
};

// Keys that keep their own jobs: Escape leaves the screen, F1 and F2 restore and reset it (and pause the
// game), F9 opens the editors.
constexpr int kReservedKeys[] = {0x01, 0x3B, 0x3C, 0x43};

// --- Texts ---

constexpr ControlScreenTexts kTexts[CONTROL_LANGUAGES] = {
    // English
    {{"CONTROL SETUP PLAYER 1", "CONTROL SETUP PLAYER 2"},
     {"CURSOR-MOVE", "ENTER-SELECT", "F1-ABANDON CHANGES", "F2-RESET TO DEFAULTS", "ESC-RETURN TO GAME"},
     "EMPTY SLOT",
     {"PLAYER 1", "PLAYER 2", "F1-PLAYER 1", "F2-DEFAULT KEYS", "DUPLICATE INPUT WITH PLAYER 2"},
     {"MOVE LEFT", "MOVE RIGHT", "MOVE UP", "MOVE DOWN", "TAG FRIENDLY CHARACTER", "USE THE FORCE/SPECIAL ABILITY",
      "JUMP", "ATTACK/DEFEND", "FREEPLAY CHARACTER SWITCH LEFT", "FREEPLAY CHARACTER SWITCH RIGHT", "START/PAUSE"}},
    // French
    {{"CONFIGURATION JOUEUR 1", "CONFIGURATION JOUEUR 2"},
     {"FLECHES-DEPLACER", "ENTREE-CHOISIR", "F1-ANNULER LES CHANGEMENTS", "F2-TOUCHES PAR DEFAUT",
      "ECHAP-RETOUR AU JEU"},
     "EMPLACEMENT VIDE",
     {"JOUEUR 1", "JOUEUR 2", "F1-JOUEUR 1", "F2-TOUCHES PAR DEFAUT", "TOUCHE EN DOUBLE AVEC LE JOUEUR 2"},
     {"ALLER A GAUCHE", "ALLER A DROITE", "MONTER", "DESCENDRE", "DESIGNER UN ALLIE",
      "UTILISER LA FORCE/CAPACITE SPECIALE", "SAUTER", "ATTAQUER/DEFENDRE", "MODE LIBRE: PERSONNAGE PRECEDENT",
      "MODE LIBRE: PERSONNAGE SUIVANT", "DEPART/PAUSE"}},
    // German
    {{"STEUERUNG SPIELER 1", "STEUERUNG SPIELER 2"},
     {"PFEILE-BEWEGEN", "EINGABE-AUSWAHL", "F1-AENDERUNGEN VERWERFEN", "F2-STANDARDTASTEN", "ESC-ZURUECK ZUM SPIEL"},
     "LEERER PLATZ",
     {"SPIELER 1", "SPIELER 2", "F1-SPIELER 1", "F2-STANDARDTASTEN", "DOPPELTE BELEGUNG MIT SPIELER 2"},
     {"NACH LINKS", "NACH RECHTS", "NACH OBEN", "NACH UNTEN", "FREUND MARKIEREN", "MACHT/SPEZIALFAEHIGKEIT EINSETZEN",
      "SPRINGEN", "ANGREIFEN/VERTEIDIGEN", "FREIES SPIEL: FIGUR LINKS", "FREIES SPIEL: FIGUR RECHTS",
      "START/PAUSE"}},
    // Italian
    {{"CONTROLLI GIOCATORE 1", "CONTROLLI GIOCATORE 2"},
     {"FRECCE-MUOVI", "INVIO-SELEZIONA", "F1-ANNULLA MODIFICHE", "F2-TASTI PREDEFINITI", "ESC-TORNA AL GIOCO"},
     "POSTO VUOTO",
     {"GIOCATORE 1", "GIOCATORE 2", "F1-GIOCATORE 1", "F2-TASTI PREDEFINITI", "COMANDO DOPPIO CON GIOCATORE 2"},
     {"SINISTRA", "DESTRA", "SU", "GIU", "CHIAMA UN ALLEATO", "USA LA FORZA/ABILITA SPECIALE", "SALTA",
      "ATTACCA/DIFENDI", "GIOCO LIBERO: PERSONAGGIO A SINISTRA", "GIOCO LIBERO: PERSONAGGIO A DESTRA",
      "START/PAUSA"}},
    // Spanish
    {{"CONTROLES JUGADOR 1", "CONTROLES JUGADOR 2"},
     {"FLECHAS-MOVER", "INTRO-ELEGIR", "F1-DESHACER CAMBIOS", "F2-TECLAS POR DEFECTO", "ESC-VOLVER AL JUEGO"},
     "HUECO VACIO",
     {"JUGADOR 1", "JUGADOR 2", "F1-JUGADOR 1", "F2-TECLAS POR DEFECTO", "TECLA REPETIDA CON JUGADOR 2"},
     {"IZQUIERDA", "DERECHA", "ARRIBA", "ABAJO", "LLAMAR A UN ALIADO", "USAR LA FUERZA/HABILIDAD ESPECIAL",
      "SALTAR", "ATACAR/DEFENDER", "JUEGO LIBRE: PERSONAJE A LA IZQUIERDA", "JUEGO LIBRE: PERSONAJE A LA DERECHA",
      "INICIO/PAUSA"}},
    // Danish
    {{"STYRING SPILLER 1", "STYRING SPILLER 2"},
     {"PILE-FLYT", "ENTER-VAELG", "F1-FORTRYD AENDRINGER", "F2-STANDARDTASTER", "ESC-TILBAGE TIL SPILLET"},
     "TOM PLADS",
     {"SPILLER 1", "SPILLER 2", "F1-SPILLER 1", "F2-STANDARDTASTER", "DOBBELT TAST MED SPILLER 2"},
     {"GA TIL VENSTRE", "GA TIL HOJRE", "GA OP", "GA NED", "KALD PA EN VEN", "BRUG KRAFTEN/SAERLIG EVNE", "HOP",
      "ANGRIB/FORSVAR", "FRIT SPIL: FIGUR TIL VENSTRE", "FRIT SPIL: FIGUR TIL HOJRE", "START/PAUSE"}},
    // Dutch
    {{"BESTURING SPELER 1", "BESTURING SPELER 2"},
     {"PIJLEN-BEWEGEN", "ENTER-KIEZEN", "F1-WIJZIGINGEN WISSEN", "F2-STANDAARDTOETSEN", "ESC-TERUG NAAR HET SPEL"},
     "LEGE PLEK",
     {"SPELER 1", "SPELER 2", "F1-SPELER 1", "F2-STANDAARDTOETSEN", "DUBBELE TOETS MET SPELER 2"},
     {"NAAR LINKS", "NAAR RECHTS", "OMHOOG", "OMLAAG", "VRIEND AANWIJZEN", "DE KRACHT/SPECIALE VAARDIGHEID",
      "SPRINGEN", "AANVALLEN/VERDEDIGEN", "VRIJ SPEL: PERSONAGE LINKS", "VRIJ SPEL: PERSONAGE RECHTS",
      "START/PAUZE"}},
};

// --- The bindings file ---

constexpr const char* kFileName = "controls.txt";
// The index is the player number. ControlMapsFormat writes these words and ParseLine matches them,
// so changing one makes existing files unreadable.
constexpr const char* kPlayerWords[2] = {"player1", "player2"};

// Newline is absent because ControlMapsParse has already split the text at it.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One line of the file (without its end): a comment or blank line, or a player's codes. -> 1 with the
// player (0 or 1, -1 for a line without codes) and the codes, or 0 with the reason.
int ParseLine(const char* line, int length, int* player, int32_t codes[ZE_CONTROL_MAP_ENTRIES], const char** reason) {
    *player = -1;
    // Index of the next unread character. The line has no terminator, so each read of line[at]
    // must first be checked against length.
    int at = 0;
    auto skipBlanks = [&] {
        while (at < length && Blank(line[at])) ++at;
    };
    // A '#' ends the line wherever it stands, so a comment may follow the codes, even without a
    // space before it.
    auto atEnd = [&] { return at >= length || line[at] == '#'; };
    skipBlanks();
    // Success with player still -1 tells the caller that there is nothing to store.
    if (atEnd()) return 1;
    int word = at;
    while (at < length && !Blank(line[at]) && line[at] != '#') ++at;
    // The lengths are compared first, so "player12" (8 characters against 7) does not pass as
    // player1, and memcmp stays inside the word. Case matters.
    for (int p = 0; p < 2; ++p)
        if (at - word == static_cast<int>(strlen(kPlayerWords[p])) && memcmp(line + word, kPlayerWords[p], at - word) == 0)
            *player = p;
    if (*player == -1) {
        *reason = "a line must start with player1 or player2";
        return 0;
    }
    int count = 0;
    for (;;) {
        skipBlanks();
        if (atEnd()) break;
        bool negative = false;
        if (line[at] == '-') {
            negative = true;
            ++at;
        }
        // Also catches a minus sign with no digit directly after it, as in "-" or "- 1", and a
        // leading plus.
        if (at >= length || line[at] < '0' || line[at] > '9') {
            *reason = "a code must be a whole number";
            return 0;
        }
        int value = 0;
        while (at < length && line[at] >= '0' && line[at] <= '9') {
            // Digits stop being added once the value reaches 100000, so a long number cannot
            // overflow int. 4294967297 stops at 429496, which is still far outside the valid
            // ranges and is refused below; the remaining digits are only skipped.
            if (value < 100000) value = value * 10 + (line[at] - '0');
            ++at;
        }
        // Digits must end at a blank, a comment or the end of the line. "0x1E" reads as 0 and is
        // then refused at the x, so codes are decimal only.
        if (at < length && !Blank(line[at]) && line[at] != '#') {
            *reason = "a code must be a whole number";
            return 0;
        }
        if (negative) value = -value;
        // Checked after the sign is applied, since -1 is valid and every other negative is not.
        if (!ControlCodeValid(value)) {
            *reason = "a code must be -1 to 255, 256 to 283 or 512 to 539";
            return 0;
        }
        // Must come before the store below: a 25th code would be written past the end of the
        // array.
        if (count == ZE_CONTROL_MAP_ENTRIES) {
            *reason = "a player's line has more than 24 codes";
            return 0;
        }
        codes[count++] = value;
    }
    // A short line is refused, not padded, so success with a player set means that all 24 entries
    // of codes were written.
    if (count != ZE_CONTROL_MAP_ENTRIES) {
        *reason = "a player's line needs 24 codes";
        return 0;
    }
    return 1;
}

// Set once the bindings file has been tried, whether or not it loaded.
bool s_firstUseDone;

}  // namespace

// An unknown language number gives the English texts, so the result is never null.
const ControlScreenTexts* ControlTexts(int language) {
    return &kTexts[language >= 0 && language < CONTROL_LANGUAGES ? language : 0];
}

// Never returns null. Code 0 gives "(empty)", while -1, a code between the ranges and a key
// without a name give "?".
const char* ControlBindingName(int code) {
    const char* name = nullptr;
    if (code >= 0 && code < CONTROL_KEY_NAMES) name = kKeyTable[code];
    else if (code >= kJoystick0 && code < kJoystick0 + kJoystickControls)
        name = kJoystickNames[0][code - kJoystick0];
    else if (code >= kJoystick1 && code < kJoystick1 + kJoystickControls)
        name = kJoystickNames[1][code - kJoystick1];
    return name ? name : "?";
}

// Accepts named keyboard keys only. Zero needs its own test because it has a name, "(empty)", yet
// stands for no binding.
int ControlKeyBindable(int key) {
    if (key <= 0 || key >= CONTROL_KEY_NAMES || !kKeyTable[key]) return 0;
    for (int reserved : kReservedKeys)
        if (key == reserved) return 0;
    return 1;
}

// Wider than ControlKeyBindable: it also takes -1, 0, unnamed keys and controller codes, since a
// map's entries may hold those. ParseLine applies it to each number in the file.
int ControlCodeValid(int code) {
    return (code >= -1 && code < ZE_INPUT_KEYS) ||
           (code >= kJoystick0 && code < kJoystick0 + kJoystickControls) ||
           (code >= kJoystick1 && code < kJoystick1 + kJoystickControls);
}

// Lets the given row keep its code and sets every other row with the same code, in either map, to
// 0. If player 1's row 6 is given 0x1E while player 2's row 0 holds it, the latter becomes 0 and
// ControlMapsCheck then returns 11. Entries outside the rows are not compared or changed.
void ControlConflictsClear(ZeControlMap maps[2], int player, int row) {
    if (player < 0 || player > 1 || row < 0 || row >= CONTROL_ACTIONS) return;
    // Read after the range checks, which keep both indexes inside their arrays. A code of 0
    // changes nothing, since only rows already at 0 match it.
    const int32_t code = maps[player].code[ControlActionPositions[row]];
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < CONTROL_ACTIONS; ++r) {
            // Without this skip the row would match itself and lose the binding it is meant to
            // keep.
            if (p == player && r == row) continue;
            int32_t& other = maps[p].code[ControlActionPositions[r]];
            if (other == code) other = 0;
        }
}

// Finds the first row without a binding, player 1's rows first; 0 and -1 both count as none. The
// result packs both numbers: player 2's row 6 gives 1 * 11 + 6 = 17, which divides back by
// CONTROL_ACTIONS into player and row. -1 means that every row is bound.
int ControlMapsCheck(const ZeControlMap maps[2]) {
    for (int p = 0; p < 2; ++p)
        for (int r = 0; r < CONTROL_ACTIONS; ++r)
            if (maps[p].code[ControlActionPositions[r]] <= 0) return p * CONTROL_ACTIONS + r;
    return -1;
}

// All or nothing: maps is written only after the whole text has passed, so on a 0 result the
// caller's maps are unchanged. The text needs no terminator, and error may be null.
int ControlMapsParse(const char* text, int size, ZeControlMap maps[2], char* error, int errorSize) {
    auto refuse = [&](int line, const char* reason) {
        if (error && errorSize > 0) {
            if (line > 0) snprintf(error, static_cast<size_t>(errorSize), "line %d: %s", line, reason);
            else snprintf(error, static_cast<size_t>(errorSize), "%s", reason);
        }
        return 0;
    };
    if (!text || size < 0) return refuse(0, "no text");
    if (size > CONTROLS_FILE_MAX) return refuse(0, "the file is longer than 4096 bytes");
    // Collects the lines here until both are known to be good.
    ZeControlMap read[2] = {};
    int seen[2] = {0, 0};
    int lineNumber = 0;
    for (int start = 0; start < size;) {
        ++lineNumber;
        int end = start;
        while (end < size && text[end] != '\n') ++end;
        int length = end - start;
        // Stripped before the length check, so a line of exactly 255 characters is accepted with
        // Windows line ends as well.
        if (length > 0 && text[start + length - 1] == '\r') --length;
        if (length > CONTROLS_LINE_MAX) return refuse(lineNumber, "the line is longer than 255 characters");
        int player = -1;
        // Left unset for blank and comment lines; read it only when player is not -1.
        int32_t codes[ZE_CONTROL_MAP_ENTRIES];
        const char* reason = "";
        if (!ParseLine(text + start, length, &player, codes, &reason)) return refuse(lineNumber, reason);
        if (player != -1) {
            // Refuses the repeat, so neither line silently overrides the other.
            if (seen[player]) return refuse(lineNumber, "a player's line is given twice");
            seen[player] = 1;
            memcpy(read[player].code, codes, sizeof codes);
        }
        // Steps over the newline. A last line without one puts start at size + 1, which also ends
        // the loop.
        start = end + 1;
    }
    // The two lines may come in either order, but both are required. An empty text reports player1
    // as missing.
    if (!seen[0] || !seen[1]) return refuse(0, seen[0] ? "the player2 line is missing" : "the player1 line is missing");
    maps[0] = read[0];
    maps[1] = read[1];
    return 1;
}

// Returns the text's length without its terminator, or -1 when it does not fit. With codes of up
// to three characters the result is at most 52 + 2 * 104 = 260 bytes, and each player's line stays
// well under the parser's limit of 255.
int ControlMapsFormat(const ZeControlMap maps[2], char* out, int size) {
    if (!out || size <= 0) return -1;
    // snprintf returns the length the full text would need, so length can pass size once the
    // buffer is full. Each later write is therefore guarded by length < size; without that, size -
    // length would turn into a huge size_t.
    int length = snprintf(out, static_cast<size_t>(size), "# The controls screen's bindings: 24 codes a player\n");
    for (int p = 0; p < 2 && length >= 0 && length < size; ++p) {
        length += snprintf(out + length, static_cast<size_t>(size - length), "%s", kPlayerWords[p]);
        for (int i = 0; i < ZE_CONTROL_MAP_ENTRIES && length < size; ++i)
            length += snprintf(out + length, static_cast<size_t>(size - length), " %d", maps[p].code[i]);
        if (length < size) length += snprintf(out + length, static_cast<size_t>(size - length), "\n");
    }
    // A length equal to size is a failure too, because the terminator has then taken the last
    // character's place.
    return length >= 0 && length < size ? length : -1;
}

// Returns 1 when the maps were replaced, 0 when there is no file to open, and -1 when the file was
// refused. In the last two cases ZeControlMaps keeps what it held.
int ControlMapsLoad() {
    ZeFileHandle file = ZeFileOpenUserRead(kFileName);
    if (!file) return 0;
    // Static, so all calls share this buffer and two must not run at the same time.
    static char text[CONTROLS_FILE_MAX];
    const int size = ZeFileSize(file);
    // Must precede the read, which uses the file's own size as the count of bytes to put into the
    // fixed buffer.
    if (size < 0 || size > CONTROLS_FILE_MAX) {
        ZeFileClose(file);
        ZE_WARNING("ControlMapsLoad - \"%s\" is not a file of at most %d bytes; the controls stay as they are", kFileName,
                   CONTROLS_FILE_MAX);
        return -1;
    }
    const int read = ZeFileRead(file, text, size);
    ZeFileClose(file);
    char error[CONTROLS_ERROR_SIZE];
    ZeControlMap maps[2];
    // A short read is refused before parsing, since the rest of the buffer could hold bytes from
    // an earlier call.
    if (read != size) {
        ZE_WARNING("ControlMapsLoad - \"%s\" could not be read; the controls stay as they are", kFileName);
        return -1;
    }
    // Parses into local maps; error is filled in on each refusal, so the warning can print it.
    if (!ControlMapsParse(text, size, maps, error, sizeof error)) {
        ZE_WARNING("ControlMapsLoad - \"%s\" %s; the controls stay as they are", kFileName, error);
        return -1;
    }
    // Both players change together, after the last check that can fail.
    ZeControlMaps[0] = maps[0];
    ZeControlMaps[1] = maps[1];
    return 1;
}

// Returns 1 only if the text fitted, the file opened, every byte was written and the close
// succeeded.
int ControlMapsStore() {
    char text[CONTROLS_FILE_MAX];
    const int length = ControlMapsFormat(ZeControlMaps, text, sizeof text);
    // When formatting fails, the file is not opened for writing at all.
    ZeFileHandle file = length > 0 ? ZeFileOpen(kFileName, ZE_FILE_WRITE) : 0;
    const int written = file ? ZeFileWrite(file, text, length) : 0;
    const int closed = file ? ZeFileClose(file) : 0;
    // One test covers every failure: a length of -1 or a file that did not open leaves written at
    // 0, which differs from length. The close counts as well, so a full write alone is not
    // success.
    if (written != length || !closed) {
        ZE_WARNING("ControlMapsStore - \"%s\" could not be written; the old file is kept", kFileName);
        return 0;
    }
    return 1;
}

// Loads the bindings file at most once until ControlMapsFirstUseReset is called, so later calls do
// not overwrite changes made to the maps since.
void ControlMapsFirstUse() {
    if (s_firstUseDone) return;
    // Set without regard to the load's result, so a missing or refused file is not tried again at
    // each call.
    s_firstUseDone = true;
    ControlMapsLoad();
}

// Only makes the next ControlMapsFirstUse load again; the maps themselves are not touched.
void ControlMapsFirstUseReset() { s_firstUseDone = false; }

// The order matters: defaults set after the load would wipe out the player's bindings, and without
// the reset a repeated startup would skip the file and stay on the defaults.
void ControlMapsStartup() {
    ZeControlMaps[0] = ZeControlMapDefaults[0];
    ZeControlMaps[1] = ZeControlMapDefaults[1];
    ControlMapsFirstUseReset();
    ControlMapsFirstUse();
}
