// The pads file reader: one change per line, checked word by word; any fault rejects the whole file.
#include "platform/input/input_padsfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dinput.h"
#include "platform/input/input_null.h"
#include "platform/paths.h"
#include "platform/report.h"

namespace {

// The longest accepted form, FRAME pad SLOT axis x VALUE, has six words, so a line that overflows
// this array is already wrong.
enum { kMaxWords = 8 };

// The words point into the text buffer given to Split and own nothing, so they hold only until
// that buffer is filled with the next line.
struct Line {
    char* words[kMaxWords];
    int count;
};

// Splits at blanks, dropping a "#" comment. More than kMaxWords words keeps count past the limit so the
// caller can reject the line.
void Split(char* text, Line* line) {
    // The cut is made before splitting and needs no blank in front of it: "down#x" leaves "down".
    if (char* comment = strchr(text, '#')) *comment = 0;
    line->count = 0;
    char* rest = nullptr;
    for (char* word = strtok_r(text, " \t\r\n", &rest); word; word = strtok_r(nullptr, " \t\r\n", &rest)) {
        if (line->count < kMaxWords) line->words[line->count] = word;
        ++line->count;
    }
}

// A whole word as a number from low to high (decimal or 0x hexadecimal).
bool Number(const char* word, long low, long high, long* out) {
    // strtol would accept a sign, so it is refused here. An empty word is refused too, because
    // strtol would read it as 0 with nothing left over.
    if (!word[0] || word[0] == '-' || word[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the radix from the prefix: 0x10 is 16, and a leading 0 means octal, so 010 is
    // 8.
    long value = strtol(word, &end, 0);
    // errno catches overflow: where long has 32 bits, a huge number is clamped to 0x7FFFFFFF,
    // which the range check for a frame would let through. *end catches trailing characters, as in
    // "12a", and words with no digits at all.
    if (errno || *end || value < low || value > high) return false;
    *out = value;
    return true;
}

// Writes out only on a match and is case sensitive, so "Down" is refused.
bool DownUp(const char* word, uint32_t* out) {
    if (strcmp(word, "down") == 0)
        *out = 1;
    else if (strcmp(word, "up") == 0)
        *out = 0;
    else
        return false;
    return true;
}

// Fills change from the words of one line; returns the fault's text or null.
const char* Parse(const Line& line, PlatPadsChange* change) {
    // This comes before any use of words, since Split stores only the first kMaxWords of them
    // while count goes on.
    if (line.count > kMaxWords) return "too many words";
    static const char kExpected[] = "expected FRAME key ..., FRAME pad ... or FRAME repeat";
    if (line.count < 2) return kExpected;
    long number = 0;
    if (!Number(line.words[0], 0, 0x7FFFFFFF, &number)) return "the frame is not a number from 0";
    change->frame = (int32_t)number;
    // Fields that a kind does not use stay 0, so each accepted change is fully set.
    change->slot = 0;
    change->index = 0;
    change->value = 0;
    if (strcmp(line.words[1], "repeat") == 0) {
        if (line.count != 2) return "expected FRAME repeat";
        // A repeat at frame 0 would start the script again without end before a frame could pass.
        if (number == 0) return "a repeat needs a frame from 1";
        change->kind = PLAT_PADS_REPEAT;
        return nullptr;
    }
    if (line.count < 3) return kExpected;
    const char* device = line.words[1];
    if (strcmp(device, "key") == 0) {
        if (line.count != 4) return "expected FRAME key CODE down|up";
        if (!Number(line.words[2], 0, 255, &number)) return "the key code is not a number from 0 to 255";
        change->kind = PLAT_PADS_KEY;
        change->index = (uint8_t)number;
        if (!DownUp(line.words[3], &change->value)) return "expected down or up";
        return nullptr;
    }
    if (strcmp(device, "pad") != 0) return "expected key or pad";
    if (!Number(line.words[2], 0, PLAT_NULL_PAD_SLOTS - 1, &number)) return "the pad is not a number from 0 to 3";
    change->slot = (uint8_t)number;
    if (line.count < 4) return "expected plug, unplug, axis, pov or button";
    const char* what = line.words[3];
    // Counts the words after the action: "5 pad 0 button 3 down" has six words, so extra is 2 and
    // the arguments are words 4 and 5.
    int extra = line.count - 4;
    if (strcmp(what, "plug") == 0) {
        change->kind = PLAT_PADS_PLUG;
        // A plug without a type is a game pad.
        change->value = DI8DEVTYPE_GAMEPAD;
        if (extra == 0) return nullptr;
        if (extra != 1) return "expected FRAME pad SLOT plug [gamepad|joystick]";
        if (strcmp(line.words[4], "joystick") == 0)
            change->value = DI8DEVTYPE_JOYSTICK;
        else if (strcmp(line.words[4], "gamepad") != 0)
            return "expected gamepad or joystick";
        return nullptr;
    }
    if (strcmp(what, "unplug") == 0) {
        change->kind = PLAT_PADS_UNPLUG;
        return extra == 0 ? nullptr : "expected FRAME pad SLOT unplug";
    }
    if (strcmp(what, "axis") == 0) {
        static const char* const kAxes[] = {"x", "y", "z", "rx", "ry", "rz"};
        if (extra != 2) return "expected FRAME pad SLOT axis x|y|z|rx|ry|rz VALUE";
        change->kind = PLAT_PADS_AXIS;
        int axis = -1;
        for (int i = 0; i < 6; ++i)
            if (strcmp(line.words[4], kAxes[i]) == 0) axis = i;
        if (axis < 0) return "the axis is not x, y, z, rx, ry or rz";
        change->index = (uint8_t)axis;
        if (!Number(line.words[5], 0, 65535, &number)) return "the axis value is not a number from 0 to 65535";
        change->value = (uint32_t)number;
        return nullptr;
    }
    if (strcmp(what, "pov") == 0) {
        if (extra != 1) return "expected FRAME pad SLOT pov centre|HUNDREDTHS";
        change->kind = PLAT_PADS_POV;
        if (strcmp(line.words[4], "centre") == 0 || strcmp(line.words[4], "center") == 0) {
            change->value = DIJOY_POV_CENTRED;
            return nullptr;
        }
        // 36000 would be a full turn, the same direction as 0, and is refused.
        if (!Number(line.words[4], 0, 35999, &number)) return "the point of view is not centre or 0 to 35999";
        change->value = (uint32_t)number;
        return nullptr;
    }
    if (strcmp(what, "button") == 0) {
        if (extra != 2) return "expected FRAME pad SLOT button B down|up";
        change->kind = PLAT_PADS_BUTTON;
        if (!Number(line.words[4], 0, 127, &number)) return "the button is not a number from 0 to 127";
        change->index = (uint8_t)number;
        if (!DownUp(line.words[5], &change->value)) return "expected down or up";
        return nullptr;
    }
    return "expected plug, unplug, axis, pov or button";
}

}  // namespace

int PlatPadsFileRead(const char* path, std::vector<PlatPadsChange>* changes) {
    // Cleared before the read, so every failure return leaves the list empty.
    changes->clear();
    std::string bytes;
    switch (PlatReadRegularFile(path, PLAT_PADS_MAX_FILE_BYTES, &bytes)) {
        case PLAT_READ_OK: break;
        case PLAT_READ_MISSING:
            PLAT_ERROR("pads file \"%s\" cannot be opened - no scripted input", path ? path : "");
            return 0;
        case PLAT_READ_NOT_REGULAR:
            PLAT_ERROR("pads file \"%s\" is not a regular file of at most %d bytes - no scripted input", path,
                       (int)PLAT_PADS_MAX_FILE_BYTES);
            return 0;
        case PLAT_READ_FAILED:
            PLAT_ERROR("pads file \"%s\" could not be read whole - no scripted input", path);
            return 0;
    }
    // A UTF-8 byte-order mark, as some editors write, is not part of the first line.
    size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    char text[PLAT_PADS_MAX_LINE + 1];
    const char* fault = nullptr;
    int lineNumber = 0;
    int repeats = 0;
    while (!fault && at < bytes.size()) {
        // Blank and comment lines count too, so the number in a report matches the line in an
        // editor.
        ++lineNumber;
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        // Taken before a '\r' is dropped from end, so the next line starts after the '\n'. With no
        // final '\n' it lies one past the size, which ends the loop.
        const size_t next = end + 1;
        if (end > at && bytes[end - 1] == '\r') --end;  // Windows line ends
        const size_t length = end - at;
        // Must precede the copy: text holds 255 characters and the terminator.
        if (length > PLAT_PADS_MAX_LINE) {
            fault = "the line is longer than 255 characters";
            break;
        }
        // The string functions would stop at a zero byte and silently ignore the rest of the line.
        if (memchr(bytes.data() + at, 0, length)) {
            fault = "the line holds a zero byte";
            break;
        }
        memcpy(text, bytes.data() + at, length);
        text[length] = 0;
        // Moves on before the blank-line continue below, which would otherwise read the same line
        // for ever.
        at = next;
        Line line;
        Split(text, &line);
        if (line.count == 0) continue;
        // Only lines with words reach this check, so the limit does not count blank or comment
        // lines.
        if (changes->size() >= PLAT_PADS_MAX_CHANGES) {
            fault = "more than 65536 changes";
            break;
        }
        PlatPadsChange change;
        fault = Parse(line, &change);
        // The counter rises only for an accepted repeat; the second one in the file is a fault,
        // whatever its frame.
        if (!fault && change.kind == PLAT_PADS_REPEAT && ++repeats > 1) fault = "a second repeat";
        if (!fault) changes->push_back(change);
    }
    if (fault) {
        PLAT_ERROR("pads file \"%s\" line %d: %s - the file is ignored", path, lineNumber, fault);
        changes->clear();
        return 0;
    }
    // Lines may come in any frame order. Stability matters within a frame: a plug written before a
    // button of frame 5 stays before it.
    std::stable_sort(changes->begin(), changes->end(),
                     [](const PlatPadsChange& a, const PlatPadsChange& b) { return a.frame < b.frame; });
    // A file of only blank or comment lines also succeeds, with no changes.
    return 1;
}
