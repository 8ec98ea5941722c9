// Unpacking, archive member loads and text parsing, in bytes per second of output.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/core/datsys.h"
#include "engine/core/rnc.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zefpar.h"
#include "platform/paths.h"
#include "support/archive_builder.h"
#include "support/rnc_pack.h"

namespace {

// A few megabytes of mixed data: settings-like text, binary records of floats and small ints, and noise.
std::string MixedData(size_t size) {
    // The fixed seed gives the same bytes on every run, so timings and the packing ratio can be
    // compared between runs.
    std::mt19937 random(11);
    std::string data;
    const char* words[] = {"scale=1.25 ", "fog=new ", "\"stuff\\general.par\" ", "character_start\r\n",
                           "anim \"walk\" 0.5, 12\r\n", "; comment line\r\n", "colour=255,128,64\r\n"};
    while (data.size() < size) {
        // Picks are 50% words, 40% records and 10% noise, but not the bytes: a word averages 16
        // bytes, a record run is 16 * 6 = 96 and noise is 64, so records fill roughly 73% of the
        // data.
        int kind = int(random() % 10);
        if (kind < 5) {
            data += words[random() % 7];
        } else if (kind < 9) {
            for (int i = 0; i < 16; ++i) {
                // Quarter steps from 0 to 249.75 need few mantissa bits, so the lowest byte of
                // each float is zero and gives the packer something to find.
                float f = float(random() % 1000) * 0.25f;
                data.append(reinterpret_cast<const char*>(&f), 4);
                uint16_t s = uint16_t(random() % 64);
                data.append(reinterpret_cast<const char*>(&s), 2);
            }
        } else {
            for (int i = 0; i < 64; ++i) data += char(random());
        }
    }
    // The last piece can overshoot by up to 95 bytes; the cut matters because the archive fixture
    // sizes its read buffer by the requested size.
    data.resize(size);
    return data;
}

void BM_RncUnpack(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count; data and image are then built once.
    static const std::string data = MixedData(4 << 20);
    static const std::string image = RncPack(data);
    std::vector<char> out(data.size());
    for (auto _ : state) {
        int n = ZeRncUnpack(image.data(), int(image.size()), out.data(), int(out.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    // Packed size over unpacked size, so a smaller figure means tighter packing.
    state.counters["ratio"] = double(image.size()) / double(data.size());
}
BENCHMARK(BM_RncUnpack)->Unit(benchmark::kMillisecond);

// A scratch data folder holding an archive and the same member bytes as a loose file.
struct ArchiveFixture {
    std::string folder;
    ZeDatArchive archive{};
    std::vector<char> buffer;

    explicit ArchiveFixture(int memberSize) {
        // mkdtemp replaces the X's in place, so the name has to be a writable array.
        char name[] = "/tmp/archive_benchXXXXXX";
        folder = mkdtemp(name);
        PlatDataRootSet(folder.c_str());
        PlatUserRootSet(folder.c_str());
        ZeTraceFilterSet("-no traces while measuring-");
        std::vector<ArchiveMember> members;
        // One byte each: these members load the name lookup while adding little data to the
        // archive.
        for (int i = 0; i < 2000; ++i) members.push_back({"levels/level" + std::to_string(i) + "/info.txt", "x"});
        std::string data = MixedData(size_t(memberSize));
        members.push_back({"levels/hub/hub.gsc", data});
        Write("game.dat", BuildArchive(members).bytes);
        Write("hub.gsc", data);
        ZeDatArchiveOpen(&archive, ZeFileOpen("game.dat", 0));
        buffer.resize(size_t(memberSize));
    }
    ~ArchiveFixture() {
        ZeDatArchiveClose(&archive);
        std::string command = "rm -rf " + folder;
        if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", folder.c_str());
        ZeTraceFilterSet(nullptr);
    }
    // Binary mode keeps the line ends and noise bytes exactly as generated.
    void Write(const std::string& name, const std::string& bytes) {
        FILE* file = fopen((folder + "/" + name).c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
};

// A whole member: name lookup among 2,001, open, seek, read, close.
void BM_ArchiveMemberLoad(benchmark::State& state) {
    ArchiveFixture fixture(int(state.range(0)));
    for (auto _ : state) {
        // The member was stored in lower case with forward slashes, so this spelling also puts the
        // lookup's case and separator matching into the measured time.
        int n = ZeDatFileLoadBuffer(&fixture.archive, "LEVELS\\HUB\\HUB.GSC", fixture.buffer.data(),
                                    int(fixture.buffer.size()));
        if (n != state.range(0)) state.SkipWithError("member load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ArchiveMemberLoad)->Arg(64 << 10)->Arg(1 << 20);

// The yardstick: the same bytes from a cached host file, opened and read with one read call.
void BM_HostFileRead(benchmark::State& state) {
    ArchiveFixture fixture(int(state.range(0)));
    const std::string path = fixture.folder + "/hub.gsc";
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDONLY);
        // The buffer is exactly the file's size, so one call can fetch it all; a short count is
        // reported as a failure.
        ssize_t n = read(fd, fixture.buffer.data(), fixture.buffer.size());
        close(fd);
        if (n != state.range(0)) state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
// The same sizes as the archive benchmark, so the results compare row by row.
BENCHMARK(BM_HostFileRead)->Arg(64 << 10)->Arg(1 << 20);

// Settings text: lines split into words.
void BM_ParseSettingsText(benchmark::State& state) {
    std::string text;
    std::mt19937 random(3);
    while (text.size() < (4u << 20)) {
        // Cases 3 to 5 fall to the default, making about half the lines settings with several
        // words.
        switch (random() % 6) {
        case 0: text += "; " + std::string(random() % 40, 'c') + "\r\n"; break;
        case 1: text += "\r\n"; break;
        case 2:
            text += "anim \"walk_";
            text += std::to_string(random() % 100);
            text += "\" 0.5, 12, 1\r\n";
            break;
        default:
            text += "  scale=";
            text += std::to_string(random() % 1000);
            text += ".25 fog=new colour 255,128,64\r\n";
            break;
        }
    }
    for (auto _ : state) {
        // A pass uses the parser up, so each iteration opens its own, and opening and closing
        // count in the time.
        ZeFPar* parser = ZeFParOpenMemory(text.data(), int(text.size()));
        int words = 0;
        while (ZeFParReadLine(parser))
            while (ZeFParGetWord(parser)) ++words;
        ZeFParClose(parser);
        benchmark::DoNotOptimize(words);
    }
    // Parsing writes no output buffer, so the rate is taken over the text read.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseSettingsText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
