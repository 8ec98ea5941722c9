// The file layer's read paths on a cached host file (through the shared read buffers and straight
// through the back end, in small and large reads, and whole-file loads) and the data stream's
// throughput reading and writing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/core/datastream.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "platform/paths.h"

namespace {

const int kFileSize = 1 << 20;

// A scratch folder as both roots, holding one file of kFileSize bytes; removed at exit.
struct Scratch {
    Scratch() {
        char pattern[] = "/tmp/ze_files_bench_XXXXXX";
        folder = mkdtemp(pattern);
        PlatDataRootSet(folder.c_str());
        PlatUserRootSet(folder.c_str());
        ZeConsoleEchoSet(0);
        ZeTraceFilterSet("(no trace)");
        std::string bytes(kFileSize, 0);
        for (int i = 0; i < kFileSize; ++i) bytes[i] = (char)(i * 31 + (i >> 9));
        ZeFileHandle h = ZeFileOpen("data.bin", ZE_FILE_WRITE);
        ZeFileWrite(h, bytes.data(), kFileSize);
        ZeFileClose(h);
    }
    ~Scratch() { std::system(("rm -rf " + folder).c_str()); }
    std::string folder;
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

// Reads the whole file in reads of state.range(0) bytes, buffered or not.
void ReadHostFile(benchmark::State& state, int buffered) {
    TheScratch();
    ZeFileSetBufferedReads(buffered);
    const int chunk = (int)state.range(0);
    std::string buffer(chunk, 0);
    for (auto _ : state) {
        ZeFileHandle h = ZeFileOpen("data.bin", ZE_FILE_READ);
        for (int at = 0; at < kFileSize; at += chunk) ZeFileRead(h, buffer.data(), chunk);
        ZeFileClose(h);
        benchmark::DoNotOptimize(buffer.data());
    }
    ZeFileSetBufferedReads(0);
    state.SetBytesProcessed(state.iterations() * (int64_t)kFileSize);
}

void BM_HostReadBuffered(benchmark::State& state) { ReadHostFile(state, 1); }
BENCHMARK(BM_HostReadBuffered)->Arg(16)->Arg(256)->Arg(4096);

void BM_HostReadUnbuffered(benchmark::State& state) { ReadHostFile(state, 0); }
BENCHMARK(BM_HostReadUnbuffered)->Arg(16)->Arg(256)->Arg(4096);

// One read call for the whole file: the figure an archive member load is compared with.
void BM_HostLoadBuffer(benchmark::State& state) {
    TheScratch();
    std::string buffer(kFileSize, 0);
    for (auto _ : state) benchmark::DoNotOptimize(ZeFileLoadBuffer("data.bin", buffer.data(), kFileSize));
    state.SetBytesProcessed(state.iterations() * (int64_t)kFileSize);
}
BENCHMARK(BM_HostLoadBuffer);

void BM_DataStreamReadInt(benchmark::State& state) {
    TheScratch();
    for (auto _ : state) {
        DataStreamOpen("data.bin", 0);
        uint32_t sum = 0;
        for (int i = 0; i < kFileSize / 4; ++i) sum += (uint32_t)DataStreamReadInt();
        DataStreamClose();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kFileSize);
}
BENCHMARK(BM_DataStreamReadInt);

void BM_DataStreamRead(benchmark::State& state) {
    TheScratch();
    const int chunk = (int)state.range(0);
    std::string buffer(chunk, 0);
    for (auto _ : state) {
        DataStreamOpen("data.bin", 0);
        for (int at = 0; at < kFileSize; at += chunk) DataStreamRead(buffer.data(), chunk);
        DataStreamClose();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kFileSize);
}
BENCHMARK(BM_DataStreamRead)->Arg(64)->Arg(4096);

// Writing a 1 MB file of ints, including the close that flushes it to disk and renames it in place.
void BM_DataStreamWriteInt(benchmark::State& state) {
    TheScratch();
    for (auto _ : state) {
        DataStreamOpen("written.bin", 1);
        for (int i = 0; i < kFileSize / 4; ++i) DataStreamWriteInt(i);
        DataStreamClose();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)kFileSize);
}
BENCHMARK(BM_DataStreamWriteInt)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
