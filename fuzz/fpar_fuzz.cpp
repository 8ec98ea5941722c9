// Text from the fuzzer's bytes through the parser: lines, words, numbers and keyword tables.
#include <cstdint>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefpar.h"

namespace {

void Push(ZeFPar* parser);
void Pop(ZeFPar* parser) { ZeFParPopCommands(parser); }
void Int(ZeFPar* parser) { ZeFParGetInt(parser); }
void Float(ZeFPar* parser) { ZeFParGetFloat(parser); }
const ZeFParCommand kTable[] = {{"push", Push}, {"}", Pop}, {"int", Int}, {"float", Float}, {nullptr, nullptr}};
void Push(ZeFPar* parser) { ZeFParPushCommands(parser, kTable); }
void Unmatched(ZeFPar* parser) { ZeFParWord(parser); }

}  // namespace

// Reports are formatted but not shown; traces are filtered out.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    ZeFParSetUnmatchedHandler(Unmatched);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> text(data, data + size);
    ZeFPar* parser = ZeFParOpenMemory(text.data(), int(text.size()));
    if (!parser) return 0;
    ZeFParPushCommands(parser, kTable);
    while (ZeFParReadLine(parser)) {
        while (ZeFParGetWord(parser)) ZeFParInterpretWord(parser);
    }
    ZeFParClose(parser);
    return 0;
}
