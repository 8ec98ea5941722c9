// The text parser: engine and game text files (settings, scripts, font descriptions, configuration) are
// read as logical lines (blank lines and ";" comments skipped) split into words (blanks, tabs and commas
// separate them, double quotes group them), and words are handed to keyword tables of {name, handler}
// rows; a stack of tables lets a section keyword switch the vocabulary. Files may be 8-bit text or
// 16-bit text in either byte order.
//
// Three parsers can be open at once (a reader that opens an include while parsing uses a second one).
// A parser is used by one thread at a time; taking and freeing the three records is locked, so the main
// thread and the background worker may each have their own.
#pragma once

#include <cstdint>

#include "engine/core/zefile.h"

enum {
    ZE_FPAR_MAX = 3,
    ZE_FPAR_BUFFER_SIZE = 4096,
    ZE_FPAR_LINE_SIZE = 512,   // bytes: 511 8-bit or 255 16-bit characters and the terminator
    ZE_FPAR_WORD_SIZE = 512,
    ZE_FPAR_STACK_SIZE = 8,    // keyword tables
    ZE_FPAR_KEYWORD_SIZE = 64, // words of 64 characters or more are not looked up
};

// Character forms.
enum {
    ZE_FPAR_8BIT = 0,
    ZE_FPAR_16BIT_BIG = 2,
    ZE_FPAR_16BIT_LITTLE = 1,  // any value other than 0 and 2 reads 16-bit little-endian text
};

struct ZeFPar;
typedef void (*ZeFParHandler)(ZeFPar* parser);

// A keyword table row; a table ends with a row whose name is null.
struct ZeFParCommand {
    const char* name;
    ZeFParHandler handler;
};

struct ZeFPar {
    uint8_t* buffer;     // the record's 4,096-byte read buffer while in use; null while the record is free
    ZeFileHandle file;   // 0 when reading from memory
    int fill;            // bytes in the buffer
    int read;            // next byte to read from it
    union {
        char line[ZE_FPAR_LINE_SIZE];
        uint16_t lineWide[ZE_FPAR_LINE_SIZE / 2];
    };
    union {
        char word[ZE_FPAR_WORD_SIZE];
        uint16_t wordWide[ZE_FPAR_WORD_SIZE / 2];
    };
    int lineNumber;      // physical lines consumed
    int lineCut;         // the last line read was longer than the line buffer: its rest was dropped
    int endCut;          // the text ended inside a line (its last line has no line end, or only the CR of
                         // the CR LF its other lines end in) or inside a 16-bit character: a sign of a file
                         // cut short
    int crLfSeen;        // a line ended in CR LF
    int linePosition;    // where the next word search starts in the line
    const ZeFParCommand* commands[ZE_FPAR_STACK_SIZE];
    int commandTop;      // -1 when no table is pushed
    int characterForm;   // ZE_FPAR_8BIT, ZE_FPAR_16BIT_BIG, else 16-bit little-endian
    // Reading state.
    const uint8_t* memory;  // the rest of an in-memory text
    int memoryLeft;
    int ended;              // the end of the data was reached: every further character is 0
    int readAhead;          // a character read ahead (after a carriage return), -1 when none
    char narrowWord[ZE_FPAR_WORD_SIZE / 2];  // the last word of a 16-bit parser as 8-bit text
};

// A free parser, cleared, with its buffer; null after the error "Too many File Parsers open at once -
// maximum = 3" when all are in use. It has no text until one of the opens below gives it one.
ZeFPar* ZeFParCreate();
// Opens a file (through the file layer) on a new parser. The character form comes from the text's
// start: a byte-order mark (FF FE little-endian, FE FF big-endian; both skipped), else a zero in the
// first two bytes marks 16-bit text; otherwise 8-bit (a UTF-8 byte-order mark is skipped).
// Null when the file cannot be opened or three parsers are open.
ZeFPar* ZeFParOpen(const char* name);
// The same on an open file handle, which the parser then owns (ZeFParClose closes it).
ZeFPar* ZeFParOpenHandle(ZeFileHandle file);
// The same on size bytes of text in memory, which must stay until the parser is closed.
ZeFPar* ZeFParOpenMemory(const void* text, int size);
// Frees the parser and closes its file.
void ZeFParClose(ZeFPar* parser);

// Reads the next logical line. Returns its length in characters, 0 at the end of the data.
int ZeFParReadLine(ZeFPar* parser);
int ZeFParReadLineWide(ZeFPar* parser);
// Copies the next word of the line into the word buffer (16-bit characters for 16-bit parsers) and
// returns its length; 0 at the end of the line (an empty quoted word also gives 0).
int ZeFParGetWord(ZeFPar* parser);
int ZeFParGetWordWide(ZeFPar* parser);
// The current word as 8-bit text (16-bit characters above 255 become "?").
const char* ZeFParWord(ZeFPar* parser);
// The next word as a number (ZeStrNumber, ZeStrToFloat). 0 at the end of the line.
int ZeFParGetInt(ZeFPar* parser);
float ZeFParGetFloat(ZeFPar* parser);
// Where the last word search started in the line (this thread's last ZeFParGetWord).
int ZeFParLastWordStart();

// Keyword tables: push (up to 8 deep; a push beyond is reported and ignored), pop (returns the new top
// index, -1 when empty and never below).
void ZeFParPushCommands(ZeFPar* parser, const ZeFParCommand* table);
int ZeFParPopCommands(ZeFPar* parser);
// Runs the handler of the current word from the top table (case ignored); when no row matches, the
// handler for unmatched words. Empty words and words starting with ";" do nothing.
void ZeFParInterpretWord(ZeFPar* parser);
// The handler for unmatched words (none by default; null removes it).
void ZeFParSetUnmatchedHandler(ZeFParHandler handler);
