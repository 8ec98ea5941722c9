/*
 * Turns a byte stream into characters, characters into logical lines and lines into words, then
 * hands words to keyword handlers. Opening claims one of a fixed set of records and settles the
 * character form, which afterwards selects the 8-bit or 16-bit instance of the same templates.
 * Reading a line fills the record's line buffer and resets the word position; each word search
 * continues from there and overwrites the previous word. Interpreting acts on the word last taken,
 * so the usual order is open, read a line, get a word, interpret it, close.
 */
#include "engine/core/zefpar.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zestring.h"
#include "platform/threads.h"

namespace {

// A record is free while its buffer pointer is null, which static zero-initialisation makes true
// of the whole table at start-up.
ZeFPar s_parsers[ZE_FPAR_MAX];
uint8_t s_buffers[ZE_FPAR_MAX][ZE_FPAR_BUFFER_SIZE];
CRITICAL_SECTION s_recordLock;  // taking and freeing records; a parser itself belongs to one thread
ZeFParHandler s_unmatched;
thread_local int t_lastWordStart;

// Null, pointers outside the table and closed records all fail this test, and the public functions
// then return a neutral value.
bool IsRecord(const ZeFPar* parser) {
    return parser >= s_parsers && parser < s_parsers + ZE_FPAR_MAX && parser->buffer;
}

// Loads the next piece of at most 4,096 bytes: a 5,000-byte memory text arrives as 4,096, then
// 904, then nothing. A negative read result leaves the buffer empty, so a failed read looks like
// the end of the data.
bool Refill(ZeFPar* parser) {
    int got = 0;
    if (parser->file) {
        got = ZeFileRead(parser->file, parser->buffer, ZE_FPAR_BUFFER_SIZE);
    } else if (parser->memory) {
        got = parser->memoryLeft < ZE_FPAR_BUFFER_SIZE ? parser->memoryLeft : ZE_FPAR_BUFFER_SIZE;
        memcpy(parser->buffer, parser->memory, size_t(got));
        parser->memory += got;
        parser->memoryLeft -= got;
    }
    parser->read = 0;
    parser->fill = got > 0 ? got : 0;
    return got > 0;
}

// The next byte, or -1 at the end of the data.
inline int NextByte(ZeFPar* parser) {
    if (parser->read == parser->fill && !Refill(parser)) return -1;
    return parser->buffer[parser->read++];
}

// Characters of either width. A character 0, or running out of bytes, ends the data for good.
template <typename Char>
unsigned NextChar(ZeFPar* parser);

template <>
inline unsigned NextChar<char>(ZeFPar* parser) {
    if (parser->readAhead >= 0) {
        unsigned c = unsigned(parser->readAhead);
        parser->readAhead = -1;
        return c;
    }
    if (parser->ended) return 0;
    if (parser->read < parser->fill) {
        unsigned c = parser->buffer[parser->read++];
        // A zero byte falls through to the end mark below, after which nothing more is fetched.
        if (c) return c;
    } else {
        int c = NextByte(parser);
        if (c > 0) return unsigned(c);
    }
    parser->ended = 1;
    return 0;
}

template <>
inline unsigned NextChar<uint16_t>(ZeFPar* parser) {
    if (parser->readAhead >= 0) {
        unsigned c = unsigned(parser->readAhead);
        parser->readAhead = -1;
        return c;
    }
    if (parser->ended) return 0;
    int first = NextByte(parser);
    // Fetching the bytes one at a time lets a pair straddle two refills.
    int second = first < 0 ? -1 : NextByte(parser);
    if (second >= 0) {
        // The bytes 00 41 give "A" in the big-endian form, 41 00 in the little-endian one.
        unsigned c = parser->characterForm == ZE_FPAR_16BIT_BIG ? unsigned(first << 8 | second)
                                                                : unsigned(second << 8 | first);
        if (c) return c;
    } else if (first >= 0) {
        parser->endCut = 1;  // half a character
    }
    parser->ended = 1;
    return 0;
}

template <typename Char>
Char* LineOf(ZeFPar* parser);
template <>
char* LineOf<char>(ZeFPar* parser) { return parser->line; }
template <>
uint16_t* LineOf<uint16_t>(ZeFPar* parser) { return parser->lineWide; }

template <typename Char>
Char* WordOf(ZeFPar* parser);
template <>
char* WordOf<char>(ZeFPar* parser) { return parser->word; }
template <>
uint16_t* WordOf<uint16_t>(ZeFPar* parser) { return parser->wordWide; }

// After a carriage return: a line feed belongs to it; anything else is the next line's first character.
// In a text whose lines end in CR LF, a CR that the data's end follows lost its LF: the text is cut.
template <typename Char>
void TakeLineFeed(ZeFPar* parser) {
    unsigned c = NextChar<Char>(parser);
    if (c == '\n') parser->crLfSeen = 1;
    else if (c) parser->readAhead = int(c);
    else if (parser->crLfSeen) parser->endCut = 1;
}

// Consumes the line end too, CR LF as a pair, so the next character belongs to a new line. If the
// data ends first, the caller's next character is 0 again.
template <typename Char>
void SkipRestOfLine(ZeFPar* parser) {
    for (;;) {
        unsigned c = NextChar<Char>(parser);
        if (c == 0 || c == '\n') return;
        if (c == '\r') {
            TakeLineFeed<Char>(parser);
            return;
        }
    }
}

// Collects one logical line; the outer loop restarts after a comment-only line. For an empty line,
// "; note" and "foo 1", the first call returns 5 with lineNumber 3: the blank line is counted in
// the inner loop, the comment line by the restart.
template <typename Char>
int ReadLine(ZeFPar* parser) {
    Char* const line = LineOf<Char>(parser);
    const int capacity = ZE_FPAR_LINE_SIZE / int(sizeof(Char)) - 1;
    for (;;) {
        ++parser->lineNumber;
        parser->linePosition = 0;
        int length = 0;
        bool content = false;
        bool quoted = false;
        bool cut = false;
        parser->lineCut = 0;
        for (;;) {
            unsigned c = NextChar<Char>(parser);
            switch (c) {
            case 0:
                // Blanks alone before the end of the data do not count as a cut line.
                if (content) parser->endCut = 1;
                line[length] = 0;
                return length;
            case '\r':
                TakeLineFeed<Char>(parser);
                [[fallthrough]];
            case '\n':
                if (content) {
                    line[length] = 0;
                    return length;
                }
                // Reading goes on in the inner loop without a reset, so blanks already stored stay
                // ahead of the next line's text, where the word search steps over them.
                ++parser->lineNumber;
                continue;
            case ';':
                if (quoted) break;
                // The comment is consumed before the text ahead of it is returned, so the next
                // call starts on the following line.
                SkipRestOfLine<Char>(parser);
                if (content) {
                    line[length] = 0;
                    return length;
                }
                length = -1;  // a comment-only line: start a new line
                break;
            case '"':
                // The quotes themselves are stored in the line; GetWord removes them. A line end
                // closes the line even inside quotes.
                quoted = !quoted;
                break;
            default:
                break;
            }
            // The break in the switch left only the switch; this one leaves the inner loop so that
            // the outer one resets the line's state.
            if (length < 0) break;
            if (c != ' ' && c != '\t') content = true;
            if (length < capacity) {
                line[length++] = Char(c);
            } else if (!cut) {
                // Warns once per line. The remaining characters are still read, so the line end
                // and a trailing comment are found.
                cut = true;
                parser->lineCut = 1;
                ZE_WARNING("ZeFParReadLine - line %d is longer than %d characters: the rest is dropped",
                           parser->lineNumber, capacity);
            }
        }
    }
}

// Quotes group characters without ending the word: ab"c d"e gives the single word "abc de". The
// word can't outgrow its buffer, because it takes at most one character for each of the line's.
template <typename Char>
int GetWord(ZeFPar* parser) {
    const Char* const line = LineOf<Char>(parser);
    Char* const word = WordOf<Char>(parser);
    const int capacity = ZE_FPAR_LINE_SIZE / int(sizeof(Char)) - 1;
    int at = parser->linePosition;
    if (at < 0 || at > capacity) at = capacity;
    // Recorded before separators are skipped, so it may point at a blank or comma rather than at
    // the word itself.
    t_lastWordStart = at;
    int length = 0;
    bool started = false;
    bool quoted = false;
    int quoteStart = 0;
    while (at < capacity) {
        const Char c = line[at];
        if (c == 0) break;
        if (!quoted && (c == ' ' || c == '\t' || c == ',')) {
            // The separator stays unread and the next search skips it. A run of commas therefore
            // counts as one separator: "a,,b" holds two words.
            if (started) break;
            ++at;
            continue;
        }
        ++at;
        started = true;
        if (c == '"') {
            quoted = !quoted;
            // Remembers the length at the opening quote, so that a closing quote with nothing
            // added since is recognised as an empty pair. The position is then already past the
            // pair, and the next call finds the following word.
            if (quoted) quoteStart = length;
            else if (length == quoteStart) break;  // "" ends the word
            continue;
        }
        word[length++] = c;
    }
    word[length] = 0;
    parser->linePosition = at;
    return length;
}

// Sets the character form from the start of the text and skips a byte-order mark.
void ChooseForm(ZeFPar* parser) {
    // Runs once, right after the source is set. An empty source keeps the 8-bit form the cleared
    // record starts with, and a mark is skipped by moving the read position in this first buffer.
    if (!Refill(parser)) return;
    const uint8_t* b = parser->buffer;
    if (parser->fill >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        parser->characterForm = ZE_FPAR_16BIT_LITTLE;
        parser->read = 2;
    } else if (parser->fill >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        parser->characterForm = ZE_FPAR_16BIT_BIG;
        parser->read = 2;
    } else if (parser->fill >= 2 && b[0] != 0 && b[1] == 0) {
        parser->characterForm = ZE_FPAR_16BIT_LITTLE;
    } else if (parser->fill >= 2 && b[0] == 0 && b[1] != 0) {
        parser->characterForm = ZE_FPAR_16BIT_BIG;
    } else if (parser->fill >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        parser->read = 3;
    }
}

}  // namespace

// Setting the buffer pointer is what claims the record, so the search and the claim happen under
// one lock and two threads can't take the same slot.
ZeFPar* ZeFParCreate() {
    EnterCriticalSection(&s_recordLock);
    for (int i = 0; i < ZE_FPAR_MAX; ++i) {
        ZeFPar* parser = &s_parsers[i];
        if (parser->buffer) continue;
        memset(parser, 0, sizeof(*parser));
        memset(s_buffers[i], 0, sizeof(s_buffers[i]));
        parser->buffer = s_buffers[i];
        parser->commandTop = -1;
        // Zero would pass for a waiting character and end the text at once, hence -1 after the
        // clearing.
        parser->readAhead = -1;
        LeaveCriticalSection(&s_recordLock);
        return parser;
    }
    LeaveCriticalSection(&s_recordLock);
    ZE_ERROR("Too many File Parsers open at once - maximum = %d", int(ZE_FPAR_MAX));
    return nullptr;
}

// When no record is free the handle is left open and still belongs to the caller, which is why
// ZeFParOpen closes it itself.
ZeFPar* ZeFParOpenHandle(ZeFileHandle file) {
    if (!file) return nullptr;
    ZeFPar* parser = ZeFParCreate();
    if (!parser) return nullptr;
    parser->file = file;
    ChooseForm(parser);
    return parser;
}

ZeFPar* ZeFParOpen(const char* name) {
    ZeFileHandle file = name ? ZeFileOpen(name, 0) : 0;
    if (!file) {
        ZE_TRACE("ZeFParOpen - cannot open %s", name ? name : "(null)");
        return nullptr;
    }
    ZeFPar* parser = ZeFParOpenHandle(file);
    if (!parser) ZeFileClose(file);
    return parser;
}

// A size of 0 is accepted and gives a parser with no text; a negative size is refused.
ZeFPar* ZeFParOpenMemory(const void* text, int size) {
    if (!text || size < 0) return nullptr;
    ZeFPar* parser = ZeFParCreate();
    if (!parser) return nullptr;
    parser->memory = static_cast<const uint8_t*>(text);
    parser->memoryLeft = size;
    ChooseForm(parser);
    return parser;
}

void ZeFParClose(ZeFPar* parser) {
    if (!IsRecord(parser)) return;
    // The file is closed while the record still counts as in use, so another thread can't claim it
    // before its handle is cleared.
    if (parser->file) ZeFileClose(parser->file);
    EnterCriticalSection(&s_recordLock);
    parser->file = 0;
    parser->buffer = nullptr;
    LeaveCriticalSection(&s_recordLock);
}

int ZeFParReadLine(ZeFPar* parser) {
    if (!IsRecord(parser)) return 0;
    return parser->characterForm == ZE_FPAR_8BIT ? ReadLine<char>(parser) : ReadLine<uint16_t>(parser);
}

int ZeFParReadLineWide(ZeFPar* parser) { return ZeFParReadLine(parser); }

int ZeFParGetWord(ZeFPar* parser) {
    if (!IsRecord(parser)) return 0;
    if (parser->characterForm == ZE_FPAR_8BIT) return GetWord<char>(parser);
    int length = GetWord<uint16_t>(parser);
    // Runs through the terminator as well, so the narrow copy ends where the wide word does; at
    // most 255 characters plus the terminator fit its 256 bytes.
    for (int i = 0; i <= length; ++i) {
        uint16_t c = parser->wordWide[i];
        parser->narrowWord[i] = c < 256 ? char(c) : '?';
    }
    return length;
}

int ZeFParGetWordWide(ZeFPar* parser) { return ZeFParGetWord(parser); }

// Points into the parser, so the text changes with the next word taken.
const char* ZeFParWord(ZeFPar* parser) {
    if (!IsRecord(parser)) return "";
    return parser->characterForm == ZE_FPAR_8BIT ? parser->word : parser->narrowWord;
}

// A missing word, an empty quoted word and a written 0 all give 0; callers that must tell them
// apart need ZeFParGetWord.
int ZeFParGetInt(ZeFPar* parser) {
    return ZeFParGetWord(parser) ? ZeStrNumber(ZeFParWord(parser)) : 0;
}

float ZeFParGetFloat(ZeFPar* parser) {
    return ZeFParGetWord(parser) ? ZeStrToFloat(ZeFParWord(parser)) : 0.0f;
}

int ZeFParLastWordStart() { return t_lastWordStart; }

// Stores the pointer, not the rows, so the table must stay valid until it is popped.
void ZeFParPushCommands(ZeFPar* parser, const ZeFParCommand* table) {
    if (!IsRecord(parser)) return;
    if (parser->commandTop >= ZE_FPAR_STACK_SIZE - 1) {
        ZE_ERROR("ZeFParPushCommands - keyword tables are %d deep already", int(ZE_FPAR_STACK_SIZE));
        return;
    }
    parser->commands[++parser->commandTop] = table;
}

int ZeFParPopCommands(ZeFPar* parser) {
    if (!IsRecord(parser)) return -1;
    if (parser->commandTop >= 0) --parser->commandTop;
    return parser->commandTop;
}

// Searches only the top table; tables beneath it are hidden until a pop. A null table has no rows,
// so its words go to the unmatched handler.
void ZeFParInterpretWord(ZeFPar* parser) {
    if (!IsRecord(parser)) return;
    const char* word = ZeFParWord(parser);
    const size_t length = strnlen(word, ZE_FPAR_KEYWORD_SIZE);
    if (length == 0 || word[0] == ';') return;
    if (length >= ZE_FPAR_KEYWORD_SIZE) {
        ZE_WARNING("ZeFParInterpretWord - a word on line %d is too long to be a keyword", parser->lineNumber);
        return;
    }
    if (parser->commandTop >= 0) {
        for (const ZeFParCommand* row = parser->commands[parser->commandTop]; row && row->name; ++row) {
            if (ZeStrICmp(row->name, word) == 0) {
                // The handler may read further words of the line or push and pop tables, since the
                // search ends here. A row with a null handler makes its keyword known but ignored.
                if (row->handler) row->handler(parser);
                return;
            }
        }
    }
    if (s_unmatched) s_unmatched(parser);
}

// One handler is shared by all parsers.
void ZeFParSetUnmatchedHandler(ZeFParHandler handler) { s_unmatched = handler; }
