// The language texts of the sample world in the game's seven languages, and the credits in the five
// languages that have their own credits file: our own short texts. English holds every text the game
// prints; a translation that leaves a text out (null below) writes the English one in its place.
#include <string>
#include <utility>
#include <vector>

#include "frontend/text/gametext.h"
#include "sampleworld/content.h"
#include "support/language_text.h"

namespace {

// English, French, German, Italian, Spanish, Danish, Dutch: the order of the language numbers.
constexpr int kLanguages = LANGUAGE_COUNT;
// Indexed by language number, so a name's place must match the column its texts have in kTexts: 2
// is German in both. Swapping two names here alone would put one language's texts in the other's
// file. The size comes from kLanguages: if that grew with no name added here, the last entries
// would be null, and SampleTexts would append a null pointer to a string, which is undefined. If
// it shrank, the surplus names would stop the build.
const char* const kTextFiles[kLanguages] = {"english", "french", "german", "italian", "spanish", "danish", "dutch"};

// One row is one text in all the languages, so a translation sits beside the English it must
// match. Rows are plain aggregates filled by position: the first string is English, the second
// French, and so on in the order of kTextFiles. Texts and SampleTextOf both read the rows, and
// each applies the English fallback itself, so a change to how a missing text is marked has to be
// made in both.
struct SampleText {
    // The number a text is found by; it has nothing to do with the row's place in the table. Rows
    // are grouped by the screen that shows them and are not sorted: 701 is followed by 757 and
    // then 712. That is why SampleTextOf searches from the top instead of indexing. Keep each id
    // to one row: with two, Texts would put both in its list while SampleTextOf would see only the
    // first.
    int id;
    // A row with fewer strings than languages has the rest set to null by aggregate
    // initialisation: the row for 602 gives one string, so texts[1] to texts[6] are null. Strings
    // fill the columns from the left, so leaving out a language in the middle needs an explicit
    // nullptr; without it the later translations would each move one language down. The English
    // entry must never be null, because it is what the fallback reads and nothing checks it.
    const char* texts[kLanguages];  // null after English: the English text
};

// clang-format off
const SampleText kTexts[] = {
    // The start-up: the language list's heading (the same in every file: it is read before a language is
    // chosen), each language's name in itself, the loading caption.
    {1, {"Languages / Langues / Sprachen / Lingue / Idiomas / Sprog / Talen"}},
    {2, {"English"}}, {3, {"Francais"}}, {4, {"Deutsch"}}, {5, {"Italiano"}}, {6, {"Espanol"}}, {7, {"Dansk"}},
    {8, {"Nederlands"}},
    {52, {"Loading...", "Chargement...", "Wird geladen...", "Caricamento...", "Cargando...", "Indlaeser...", "Laden..."}},
    // The title menu.
    {701, {"New Game", "Nouvelle partie", "Neues Spiel", "Nuova partita", "Nueva partida", "Nyt spil", "Nieuw spel"}},
    {757, {"Load Game", "Charger une partie", "Spiel laden", "Carica partita", "Cargar partida", "Hent spil", "Spel laden"}},
    {712, {"Options", "Options", "Optionen", "Opzioni", "Opciones", "Indstillinger", "Opties"}},
    {911, {"Controls", "Commandes", "Steuerung", "Comandi", "Controles", "Styring", "Besturing"}},
    {912, {"Video", "Video", "Video", "Video", "Video", "Video", "Video"}},
    {910, {"Exit", "Quitter", "Beenden", "Esci", "Salir", "Afslut", "Afsluiten"}},
    // The pause menu and its questions.
    {706, {"Resume", "Reprendre", "Weiter", "Riprendi", "Continuar", "Fortsaet", "Verder"}},
    {1247, {"Graphics", "Graphismes", "Grafik", "Grafica", "Graficos", "Grafik", "Beeld"}},
    {663, {"Extras", "Bonus", "Extras", "Extra", "Extras", "Ekstra", "Extra's"}},
    {55, {"Quit to the hub", "Retour au hub", "Zum Hub", "Torna all'hub", "Volver al hub", "Til hubben", "Naar de hub"}},
    {716, {"Quit to the titles", "Retour au titre", "Zum Titel", "Torna al titolo", "Volver al titulo", "Til titlen", "Naar de titel"}},
    {819, {"Drop out", "Abandonner", "Aussteigen", "Ritirati", "Retirarse", "Stop", "Uitstappen"}},
    // Player 2's join, while it waits: for play to begin (a cut scene, a screen without a party), or for a
    // level with a place for them.
    {857, {"Player 2 joins when play begins", "Le joueur 2 entre au debut du jeu", "Spieler 2 kommt, sobald das Spiel beginnt", "Il giocatore 2 entra quando si gioca", "El jugador 2 entra al empezar el juego", "Spiller 2 kommer med, naar spillet begynder", "Speler 2 doet mee zodra het spel begint"}},
    // Player 2's key counted at the titles: they play the game New Game or Load Game starts.
    {859, {"Player 2 is in", "Le joueur 2 est la", "Spieler 2 ist dabei", "Il giocatore 2 c'e", "El jugador 2 esta dentro", "Spiller 2 er med", "Speler 2 doet mee"}},
    {858, {"Player 2 joins at the next level", "Le joueur 2 entre au niveau suivant", "Spieler 2 kommt im naechsten Level", "Il giocatore 2 entra al prossimo livello", "El jugador 2 entra en el siguiente nivel", "Spiller 2 kommer med paa naeste bane", "Speler 2 doet mee in het volgende level"}},
    {56, {"Quit to the hub?", "Retourner au hub ?", "Zum Hub zurueck?", "Tornare all'hub?", "Volver al hub?", "Tilbage til hubben?", "Terug naar de hub?"}},
    {708, {"Restart the level?", "Recommencer le niveau ?", "Level neu starten?", "Ricominciare il livello?", "Reiniciar el nivel?", "Start banen forfra?", "Level opnieuw?"}},
    {710, {"Quit to the titles?", "Retourner au titre ?", "Zum Titel zurueck?", "Tornare al titolo?", "Volver al titulo?", "Tilbage til titlen?", "Terug naar de titel?"}},
    {717, {"Yes", "Oui", "Ja", "Si", "Si", "Ja", "Ja"}},
    {721, {"No", "Non", "Nein", "No", "No", "Nej", "Nee"}},
    // The options menu.
    {1239, {"Music", "Musique", "Musik", "Musica", "Musica", "Musik", "Muziek"}},
    {730, {"Sound test", "Test du son", "Tontest", "Prova audio", "Prueba de sonido", "Lydtest", "Geluidstest"}},
    {848, {"Hearts", "Coeurs", "Herzen", "Cuori", "Corazones", "Hjerter", "Harten"}},
    {734, {"Vibration", "Vibration", "Vibration", "Vibrazione", "Vibracion", "Vibration", "Trillen"}},
    {54, {"Invert flight", "Vol inverse", "Flug umkehren", "Volo invertito", "Vuelo invertido", "Omvendt flyvning", "Vliegen omgekeerd"}},
    {722, {"On", "Oui", "An", "Si", "Si", "Til", "Aan"}},
    {723, {"Off", "Non", "Aus", "No", "No", "Fra", "Uit"}},
    {725, {"Keep changes", "Garder", "Uebernehmen", "Conferma", "Aceptar", "Gem", "Bewaren"}},
    {727, {"Back", "Retour", "Zurueck", "Indietro", "Atras", "Tilbage", "Terug"}},
    {58, {"Locked", "Verrouille", "Gesperrt", "Bloccato", "Bloqueado", "Laast", "Op slot"}},
    // The video menus.
    {913, {"640 x 480"}}, {914, {"800 x 600"}}, {915, {"1024 x 768"}}, {916, {"1280 x 1024"}}, {1250, {"1600 x 1200"}},
    {917, {"640 x 480 *"}}, {918, {"800 x 600 *"}}, {919, {"1024 x 768 *"}}, {920, {"1280 x 1024 *"}},
    {1251, {"1600 x 1200 *"}},
    {1238, {"Graphics", "Graphismes", "Grafik", "Grafica", "Graficos", "Grafik", "Beeld"}},
    {1230, {"Glow", "Halo", "Leuchten", "Bagliore", "Brillo", "Glod", "Gloed"}},
    {1231, {"Floor effects", "Effets du sol", "Bodeneffekte", "Effetti del suolo", "Efectos del suelo", "Gulveffekter", "Vloereffecten"}},
    {1232, {"Reflections", "Reflets", "Spiegelungen", "Riflessi", "Reflejos", "Spejlinger", "Weerspiegelingen"}},
    {1233, {"Shadows", "Ombres", "Schatten", "Ombre", "Sombras", "Skygger", "Schaduwen"}},
    {1234, {"Bump maps", "Reliefs", "Reliefs", "Rilievi", "Relieves", "Relief", "Reliefs"}},
    {1216, {"Keep this display mode?", "Garder ce mode ?", "Modus behalten?", "Tenere questa modalita?", "Mantener este modo?", "Behold denne tilstand?", "Deze stand houden?"}},
    {1217, {"Keep", "Garder", "Behalten", "Tieni", "Mantener", "Behold", "Houden"}},
    {728, {"Cancel", "Annuler", "Abbrechen", "Annulla", "Cancelar", "Annuller", "Annuleren"}},
    // The development menu's setting.
    {825, {"Setting"}}, {826, {"High"}}, {827, {"Low"}},
    // The save and load screens (their titles, Yes, No and Cancel are above), and the start-up's warning
    // about the save folder. 782 and 1246 take the one number their English takes.
    {838, {"Slot", "Partie", "Platz", "Posto", "Ranura", "Plads", "Plek"}},
    {839, {"Present", "Occupee", "Belegt", "Occupato", "Ocupado", "Optaget", "Bezet"}},
    {753, {"Empty", "Vide", "Leer", "Vuoto", "Vacio", "Tom", "Leeg"}},
    {847, {"No Space", "Plein", "Kein Platz", "Pieno", "Sin sitio", "Fuld", "Vol"}},
    {840, {"Damaged", "Abimee", "Defekt", "Rovinato", "Roto", "Defekt", "Defect"}},
    {758, {"Save Game", "Sauvegarder", "Spiel speichern", "Salva partita", "Guardar partida", "Gem spil", "Spel opslaan"}},
    {766, {"Confirm Save?", "Confirmer la sauvegarde ?", "Speichern bestaetigen?", "Confermi il salvataggio?", "Confirmar guardado?", "Bekraeft gemning?", "Opslaan bevestigen?"}},
    {769, {"Do you wish to overwrite previous Save?", "Remplacer la sauvegarde precedente ?", "Vorherigen Spielstand ueberschreiben?", "Sovrascrivere il salvataggio precedente?", "Sobrescribir la partida anterior?", "Overskriv det tidligere gemte spil?", "Vorige opslag overschrijven?"}},
    {794, {"Saving game...", "Sauvegarde en cours...", "Spiel wird gespeichert...", "Salvataggio in corso...", "Guardando partida...", "Gemmer spil...", "Spel wordt opgeslagen..."}},
    {775, {"Game Saved", "Partie sauvegardee", "Spiel gespeichert", "Partita salvata", "Partida guardada", "Spil gemt", "Spel opgeslagen"}},
    {778, {"Failed to Save", "Echec de la sauvegarde", "Speichern fehlgeschlagen", "Salvataggio non riuscito", "Error al guardar", "Kunne ikke gemme", "Opslaan mislukt"}},
    {854, {"Overwriting data...", "Remplacement des donnees...", "Daten werden ueberschrieben...", "Sovrascrittura dei dati...", "Sobrescribiendo datos...", "Overskriver data...", "Gegevens overschrijven..."}},
    {855, {"Failed to Overwrite", "Echec du remplacement", "Ueberschreiben fehlgeschlagen", "Sovrascrittura non riuscita", "Error al sobrescribir", "Kunne ikke overskrive", "Overschrijven mislukt"}},
    {765, {"Confirm Load?", "Confirmer le chargement ?", "Laden bestaetigen?", "Confermi il caricamento?", "Confirmar carga?", "Bekraeft hentning?", "Laden bevestigen?"}},
    {835, {"Loading game...", "Chargement de la partie...", "Spiel wird geladen...", "Caricamento partita...", "Cargando partida...", "Henter spil...", "Spel wordt geladen..."}},
    {774, {"Game Loaded", "Partie chargee", "Spiel geladen", "Partita caricata", "Partida cargada", "Spil hentet", "Spel geladen"}},
    {777, {"Failed to Load", "Echec du chargement", "Laden fehlgeschlagen", "Caricamento non riuscito", "Error al cargar", "Kunne ikke hente", "Laden mislukt"}},
    {836, {"Load Corrupted", "Sauvegarde abimee", "Spielstand defekt", "Salvataggio rovinato", "Partida rota", "Gemt spil defekt", "Opslag defect"}},
    {1181, {"No Save data present", "Aucune sauvegarde", "Keine Spielstaende", "Nessun salvataggio", "No hay partidas guardadas", "Ingen gemte spil", "Geen opgeslagen spellen"}},
    {837, {"OK", "OK", "OK", "OK", "OK", "OK", "OK"}},
    {1246, {"Autosave will now use Game %i in the save folder", "La sauvegarde automatique utilise maintenant la partie %i", "Automatisches Speichern nutzt jetzt Spiel %i", "Il salvataggio automatico ora usa la partita %i", "El guardado automatico usa ahora la partida %i", "Automatisk gemning bruger nu spil %i", "Automatisch opslaan gebruikt nu spel %i"}},
    {842, {"The save folder can no longer be written.", "Le dossier de sauvegarde ne peut plus etre ecrit.", "Der Speicherordner ist nicht mehr beschreibbar.", "Non si puo piu scrivere nella cartella dei salvataggi.", "Ya no se puede escribir en la carpeta de partidas.", "Gemmemappen kan ikke laengere skrives.", "De opslagmap is niet meer beschrijfbaar."}},
    {843, {"Autosave has now been disabled.", "La sauvegarde automatique est coupee.", "Automatisches Speichern ist jetzt aus.", "Il salvataggio automatico e spento.", "El guardado automatico esta apagado.", "Automatisk gemning er slaaet fra.", "Automatisch opslaan staat nu uit."}},
    {844, {"Autosave will be re-enabled when you Load or Save any game.", "Elle revient quand vous chargez ou sauvegardez une partie.", "Es geht wieder an, sobald du ein Spiel laedst oder speicherst.", "Torna attivo quando carichi o salvi una partita.", "Vuelve cuando cargues o guardes una partida.", "Den kommer igen, naar du henter eller gemmer et spil.", "Het gaat weer aan als je een spel laadt of opslaat."}},
    {752, {"Checking the save folder", "Verification du dossier de sauvegarde", "Speicherordner wird geprueft", "Controllo della cartella dei salvataggi", "Comprobando la carpeta de partidas", "Kontrollerer gemmemappen", "Opslagmap wordt gecontroleerd"}},
    {760, {"The save folder cannot be written.", "Le dossier de sauvegarde ne peut pas etre ecrit.", "Der Speicherordner ist nicht beschreibbar.", "Non si puo scrivere nella cartella dei salvataggi.", "No se puede escribir en la carpeta de partidas.", "Gemmemappen kan ikke skrives.", "De opslagmap is niet beschrijfbaar."}},
    {789, {"Insufficient space in the save folder.", "Pas assez de place dans le dossier de sauvegarde.", "Zu wenig Platz im Speicherordner.", "Spazio insufficiente nella cartella dei salvataggi.", "No hay sitio en la carpeta de partidas.", "Ikke plads nok i gemmemappen.", "Te weinig ruimte in de opslagmap."}},
    {781, {"The save folder is not prepared", "Le dossier de sauvegarde est a preparer", "Der Speicherordner ist nicht vorbereitet", "La cartella dei salvataggi non e pronta", "La carpeta de partidas no esta lista", "Gemmemappen er ikke klar", "De opslagmap is niet klaar"}},
    {768, {"Prepare the save folder?", "Preparer le dossier de sauvegarde ?", "Speicherordner vorbereiten?", "Preparare la cartella dei salvataggi?", "Preparar la carpeta de partidas?", "Klargoer gemmemappen?", "Opslagmap klaarzetten?"}},
    {773, {"Preparing the save folder...", "Preparation du dossier de sauvegarde...", "Speicherordner wird vorbereitet...", "Preparazione della cartella...", "Preparando la carpeta...", "Klargoer gemmemappen...", "Opslagmap wordt klaargezet..."}},
    {785, {"The save folder is ready", "Le dossier de sauvegarde est pret", "Der Speicherordner ist bereit", "La cartella dei salvataggi e pronta", "La carpeta de partidas esta lista", "Gemmemappen er klar", "De opslagmap is klaar"}},
    {780, {"Failed to prepare the save folder", "Echec de la preparation du dossier", "Speicherordner nicht vorbereitet", "Preparazione della cartella non riuscita", "Error al preparar la carpeta", "Gemmemappen kunne ikke klargoeres", "Opslagmap klaarzetten mislukt"}},
    {782, {"Please make sure the save folder has at least %iKB free, or you will be unable to Save.", "Il faut au moins %i Ko libres dans le dossier de sauvegarde pour sauvegarder.", "Zum Speichern braucht der Speicherordner mindestens %i KB frei.", "Per salvare servono almeno %i KB liberi nella cartella dei salvataggi.", "Para guardar hacen falta al menos %i KB libres en la carpeta de partidas.", "Gemmemappen skal have mindst %i KB fri for at gemme.", "Om op te slaan heeft de opslagmap minstens %i KB vrij nodig."}},
    {845, {"Do you want to start the game?", "Voulez-vous commencer la partie ?", "Willst du das Spiel starten?", "Vuoi iniziare la partita?", "Quieres empezar la partida?", "Vil du starte spillet?", "Wil je het spel starten?"}},
    // The HUD's messages and hints.
    {600, {"Collect the coins: they buy characters and hints in the shop."}},
    {601, {"Press J to jump, twice for a higher jump."}},
    {602, {"Press K to attack."}},
    {603, {"Press U near a marked object to move it with the power."}},
    {604, {"Press G to swap to the next character of the party."}},
    {605, {"Stand on a pad to open its door."}},
    {606, {"A piece! Find all of a chapter's pieces."}},
    {607, {"Walk through the glowing doorway to leave."}},
    {608, {"Hold the power on a frozen enemy to throw it."}},
    {618, {"Press K to fire at the fighters."}},
    {619, {"Press U to freeze an enemy."}},
    {624, {"Hint: the crates break."}}, {625, {"Hint: the lever opens a way."}},
    {626, {"Hint: the turret turns slowly."}}, {627, {"Hint: the ramp leads up."}},
    {628, {"Hint: look behind the wall."}}, {629, {"Hint: six coins open the coin door."}},
    {630, {"Hint: a bladed character breaks the gate."}}, {631, {"Hint: ride the tube."}},
    {632, {"Hint: the zip line goes up."}}, {633, {"Hint: wait for the platform."}},
    {634, {"Hint: the boulders come every eight seconds."}}, {635, {"Hint: boost on the arrows."}},
    {636, {"Hint: the mines grow."}}, {637, {"Hint: shoot the fighters."}},
    {638, {"Hold W to reach the gold gate in time."}}, {639, {"Two players: press start on the second pad."}},
    // The word a locked door of the hub shows while a player stands by it.
    {682, {"Closed", "Ferme", "Geschlossen", "Chiuso", "Cerrado", "Lukket", "Gesloten"}},
    // The shop: its sections' titles, what a purchase did, and the prompts of the shop and the hub's pages.
    {649, {"Hint", "Indice", "Tipp", "Suggerimento", "Pista", "Tip", "Tip"}},
    {662, {"Characters", "Personnages", "Figuren", "Personaggi", "Personajes", "Figurer", "Figuren"}},
    {658, {"Code", "Code", "Code", "Codice", "Codigo", "Kode", "Code"}},
    {659, {"Bought!", "Achete !", "Gekauft!", "Comprato!", "Comprado!", "Kobt!", "Gekocht!"}},
    {661, {"Too few coins", "Pas assez de pieces", "Zu wenig Muenzen", "Monete insufficienti", "Faltan monedas", "For faa moenter", "Te weinig munten"}},
    {834, {"Buy", "Acheter", "Kaufen", "Compra", "Comprar", "Koeb", "Kopen"}},
    {726, {"Select", "Choisir", "Waehlen", "Scegli", "Elegir", "Vaelg", "Kiezen"}},
    {709, {"Leave", "Sortir", "Verlassen", "Esci", "Salir", "Gaa", "Weg"}},
    // The chapter entry's choice.
    {713, {"Story", "Histoire", "Geschichte", "Storia", "Historia", "Historie", "Verhaal"}},
    {714, {"Free play", "Jeu libre", "Freies Spiel", "Gioco libero", "Juego libre", "Frit spil", "Vrij spel"}},
    // What the status screen's figures and the HUD's counters count (the captions over the figures, the words
    // before the counters; the race panel's lap), the status screen's two choices, and its announcements.
    {850, {"Coin target", "Objectif", "Muenzziel", "Obiettivo", "Meta", "Maal", "Doel"}},
    {851, {"Pieces", "Fragments", "Teile", "Pezzi", "Piezas", "Dele", "Stukken"}},
    {852, {"Coins", "Monnaie", "Muenzen", "Monete", "Monedas", "Moenter", "Munten"}},
    {856, {"Lap", "Tour", "Runde", "Giro", "Vuelta", "Omgang", "Ronde"}},
    {853, {"Continue the story", "Continuer l'histoire", "Geschichte fortsetzen", "Continua la storia", "Seguir la historia", "Fortsaet historien", "Verhaal vervolgen"}},
    {869, {"Return to the hub", "Retour au hall", "Zurueck zur Halle", "Torna alla sala", "Volver a la sala", "Tilbage til hallen", "Terug naar de hal"}},
    {828, {"Chapter complete!", "Chapitre termine !", "Kapitel geschafft!", "Capitolo completato!", "Capitulo completado!", "Kapitel klaret!", "Hoofdstuk voltooid!"}},
    {829, {"New chapters are open.", "De nouveaux chapitres sont ouverts.", "Neue Kapitel sind offen.", "Nuovi capitoli aperti.", "Hay capitulos nuevos.", "Nye kapitler er aabne.", "Nieuwe hoofdstukken zijn open."}},
    {846, {"Every award won!", "Toutes les recompenses !", "Alle Preise gewonnen!", "Tutti i premi vinti!", "Todos los premios!", "Alle priser vundet!", "Alle prijzen gewonnen!"}},
    {573, {"Episode I complete!", "Episode I termine !", "Episode I geschafft!", "Episodio I completato!", "Episodio I completado!", "Episode I klaret!", "Episode I voltooid!"}},
    {574, {"Episode II complete!", "Episode II termine !", "Episode II geschafft!", "Episodio II completato!", "Episodio II completado!", "Episode II klaret!", "Episode II voltooid!"}},
    {575, {"Episode III complete!", "Episode III termine !", "Episode III geschafft!", "Episodio III completato!", "Episodio III completado!", "Episode III klaret!", "Episode III voltooid!"}},
    {53, {"The end", "Fin", "Ende", "Fine", "Fin", "Slut", "Einde"}},
    // The hub's doors: each episode's name (its number a figure: a numeral of bare strokes is hard to count
    // at a glance), what lies behind its door (the sample world has no wing there), and chapter one's name.
    {500, {"Episode 1", "Episode 1", "Episode 1", "Episodio 1", "Episodio 1", "Episode 1", "Episode 1"}},
    {530, {"Episode 2", "Episode 2", "Episode 2", "Episodio 2", "Episodio 2", "Episode 2", "Episode 2"}},
    {560, {"Episode 3", "Episode 3", "Episode 3", "Episodio 3", "Episodio 3", "Episode 3", "Episode 3"}},
    {501, {"The wing is closed", "L'aile est fermee", "Der Fluegel ist zu", "L'ala e chiusa", "El ala esta cerrada", "Floejen er lukket", "De vleugel is dicht"}},
    {531, {"The wing is closed", "L'aile est fermee", "Der Fluegel ist zu", "L'ala e chiusa", "El ala esta cerrada", "Floejen er lukket", "De vleugel is dicht"}},
    {561, {"The wing is closed", "L'aile est fermee", "Der Fluegel ist zu", "L'ala e chiusa", "El ala esta cerrada", "Floejen er lukket", "De vleugel is dicht"}},
    {502, {"The Mirror Hall", "La salle miroir", "Die Spiegelhalle", "La sala degli specchi", "La sala de espejos", "Spejlsalen", "De spiegelzaal"}},
    // The characters' names (the name text of type t is 1100 + t), the same in every language.
    {1100, {"Tamo"}}, {1102, {"Brindle"}}, {1103, {"Kessa"}}, {1104, {"Orrin"}}, {1105, {"Pell"}},
    {1106, {"Marrow"}}, {1107, {"Ysolde"}}, {1108, {"Dabble"}}, {1109, {"Fennick"}}, {1110, {"Grue"}},
    {1111, {"Hollis"}}, {1112, {"Ivo"}}, {1113, {"Jessamy"}}, {1114, {"Kip"}}, {1115, {"Lusk"}},
    {1116, {"Mott"}}, {1117, {"Nim"}}, {1118, {"Obadia"}}, {1119, {"Prue"}},
    // The shop's extras.
    {640, {"Big heads"}}, {652, {"Fast coins"}}, {665, {"Old film"}}, {666, {"Mirror world"}}, {667, {"Slow motion"}},
    {668, {"Bright colours"}}, {669, {"Super jump"}}, {670, {"Rainbow bolts"}}, {671, {"Low gravity"}},
    {672, {"Tiny creatures"}},
};
// clang-format on

std::vector<std::pair<int, std::string>> Texts(int language) {
    // Each pair holds its own std::string, made from the table's literal, so the caller may change
    // or move the list without touching kTexts. The language number is used as a column without a
    // check: it must be from 0 to kLanguages - 1, which the loop in SampleTexts ensures.
    std::vector<std::pair<int, std::string>> texts;
    // A pair is pushed for each row whether or not it has a translation, in the order of the
    // table. For language 2, row 709 has its own text and gives "Verlassen", while row 602 has
    // null in that column and gives the English "Press K to attack.". For language 0 both branches
    // of the choice read the same string. Choosing before the pair is built matters, since a
    // std::string must not be made from a null pointer.
    for (const SampleText& text : kTexts)
        texts.push_back({text.id, text.texts[language] ? text.texts[language] : text.texts[0]});
    // The list has as many entries as kTexts has rows, whatever the language, so the seven lists
    // differ in their strings but not in their ids or order. A text with no translation therefore
    // appears in English instead of being absent from that language's file, and a new row reaches
    // all seven files with nothing else to change.
    return texts;
}

// The credits: a title, then rows of two columns under headings. Italian and Spanish keep the English
// names; the headings are translated.
struct CreditHeadings {
    // The start of the file's name, not a language number: "french" leads to
    // stuff/french_credits.txt. The row has to carry it because these rows do not line up with
    // kTextFiles; Italian is at index 2 here and at 3 there. Spell it as kTextFiles does, so that
    // a language's texts and credits share the same first part of their names.
    const char* file;
    // The four strings that change with the language. SampleTexts puts madeBy and thanks in as the
    // two headings, with everything under the first and players under the second. There is no
    // English fallback here as there is in SampleText, so a new row must fill all four. The
    // members are set by position, and all have the same type, so the compiler would not notice
    // two strings in the wrong order.
    const char *madeBy, *everything, *thanks, *players;
};
// Only the languages that get a credits file have a row; German and Danish have none, so
// SampleTexts writes no german_credits.txt or danish_credits.txt. Never index this table by a
// language number: language 2 is German, but kCredits[2] is Italian. The array takes its length
// from its rows and SampleTexts walks all of them, so adding a row is enough to add a file.
const CreditHeadings kCredits[] = {
    {"english", "Made by", "Everything", "Thanks to", "Everyone who plays"},
    {"french", "Fait par", "Tout", "Merci a", "Tous les joueurs"},
    {"italian", "Fatto da", "Tutto", "Grazie a", "Chi gioca"},
    {"spanish", "Hecho por", "Todo", "Gracias a", "Quien juega"},
    {"dutch", "Gemaakt door", "Alles", "Met dank aan", "Iedereen die speelt"},
};

}  // namespace

// Hands SampleAdd twelve files under stuff/: first one text file for each of the seven languages,
// then one credits file for each of the five rows of kCredits. The two loops are separate because
// the tables have different lengths and orders. Both get their contents from the writers of
// support/language_text.h and pass on just the bytes of each result, so the layout of the files is
// decided there and only the words are decided here.
void SampleTexts(std::vector<SampleWorldFile>* files) {
    // The one number picks both the file's name and the column of texts, which is what ties the
    // two tables together: 2 gives stuff/german.txt filled from Texts(2). The path starts as a
    // std::string because two C strings cannot be joined with a plus sign; once the first operand
    // is a string, the name and the ending are appended to it.
    for (int language = 0; language < kLanguages; ++language)
        SampleAdd(files, std::string("stuff/") + kTextFiles[language] + ".txt", LanguageTextWrite(Texts(language)).bytes);
    // Six rows go to the writer in the order they are to be read: the title, a heading with two
    // lines under it, then the second heading with one line. Both headings carry the code "0",
    // while the title and the other lines each have a code of their own. For French the translated
    // rows are "Fait par", "Tout", "Merci a" and "Tous les joueurs". The title and the third line
    // under code "3" are literals here, so they are the same in all five files.
    for (const CreditHeadings& credits : kCredits)
        SampleAdd(files, std::string("stuff/") + credits.file + "_credits.txt",
                  CreditsTextWrite({{"1", "Tamo Quorvex"},
                                    {"0", credits.madeBy},
                                    {"2", credits.everything},
                                    {"3", "Its writers"},
                                    {"0", credits.thanks},
                                    {"4", credits.players}})
                      .bytes);
}

// The text the sample world gives id in that language ("" when it gives none).
std::string SampleTextOf(int id, int language) {
    // Walks the table from the top and stops at the first row with the id, so the cost grows with
    // the table; that is fine for single lookups but wasteful for a whole language, which Texts
    // gathers in one pass. The fallback is the same as in Texts and has to stay so, or this would
    // return a text other than the one put in the language's file. For example, id 727 in language
    // 1 gives "Retour", and id 607 in language 1 gives its English line. The language is not
    // checked and must be from 0 to kLanguages - 1.
    for (const SampleText& text : kTexts)
        if (text.id == id) return text.texts[language] ? text.texts[language] : text.texts[0];
    // Reached only when no row has the id, such as 1101: the characters' names go from 1100
    // straight to 1102. A missing translation does not end here, since the loop has already
    // returned the English text for it. The caller gets an ordinary empty string, never a null
    // pointer, and as no row's English text is empty, an empty result for language 0 means that
    // the id is unknown.
    return "";
}
