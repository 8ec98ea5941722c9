// The program's options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pc/zeoptions.h"
#include "support/capture.h"

namespace {

// Puts "/folder" in front as word 0, so the test's own words start at index 1 as in a real
// argument list, and fills in the defaults before it parses. Returns what ZeOptionsParse returns:
// 1 for a good list, 0 for a malformed value. The strings in *options hold only until the next
// call, which refills the static list.
int Parse(std::vector<std::string> words, ZeOptions* options) {
    words.insert(words.begin(), "/folder");
    std::vector<char*> list;
    for (std::string& word : words) list.push_back(word.data());
    ZeOptionsDefaults(options);
    static std::vector<std::string> keep;
    keep = words;  // the options point into the list
    list.clear();
    for (std::string& word : keep) list.push_back(word.data());
    return ZeOptionsParse(static_cast<int>(list.size()), list.data(), options);
}

TEST(Options, EachOptionSetsItsSetting) {
    ZeOptions o;
    // The three switches that take no value each stand before another option, so the checks on
    // what follows also show that they do not swallow the next word.
    ASSERT_EQ(Parse({"-data", "d", "-user", "u", "-headless", "-frames", "300", "-step", "0.02", "-pads", "p.txt",
                     "-lang", "5", "-window", "800x600", "-fullscreen", "-help", "-memory", "1000"},
                    &o),
              1);
    EXPECT_STREQ(o.dataFolder, "d");
    EXPECT_STREQ(o.userFolder, "u");
    EXPECT_STREQ(o.padsFile, "p.txt");
    EXPECT_EQ(o.headless, 1);
    EXPECT_EQ(o.frames, 300);
    EXPECT_FLOAT_EQ(o.step, 0.02f);
    EXPECT_EQ(o.language, 5);
    EXPECT_EQ(o.windowWidth, 800);
    EXPECT_EQ(o.windowHeight, 600);
    EXPECT_EQ(o.fullscreen, 1);
    EXPECT_EQ(o.help, 1);
    EXPECT_EQ(o.memoryEvery, 1000);
}

TEST(Options, DefaultsWithoutOptions) {
    ZeOptions o;
    ASSERT_EQ(Parse({}, &o), 1);
    // -1 means that no language was given; 0 could not say so, as it is a language itself.
    EXPECT_EQ(o.language, -1);
    EXPECT_EQ(o.windowWidth, 1024);
    EXPECT_EQ(o.windowHeight, 768);
    EXPECT_EQ(o.frames, 0);
    EXPECT_EQ(o.step, 0.0f);
    EXPECT_EQ(o.memoryEvery, 0);
}

TEST(Options, MalformedValuesAreErrors) {
    // One value past each end of a range is here: -lang takes 0 to 6, so 7 and -1 fail.
    const std::vector<std::vector<std::string>> bad = {
        {"-frames"}, {"-frames", "ten"}, {"-frames", "-3"}, {"-step", "0"}, {"-step", "2"},
        {"-lang", "7"}, {"-lang", "-1"}, {"-window", "800"}, {"-window", "800x600x2"}, {"-window", "10x10"},
        {"-data"}, {"-user", ""}, {"-memory"}, {"-memory", "0"},
    };
    for (const auto& words : bad) {
        ReportCapture capture;
        ZeOptions o;
        // Parse fills in the defaults first, so o needs no initial value.
        EXPECT_EQ(Parse(words, &o), 0) << words[0];
        EXPECT_TRUE(capture.Has("ZeOptionsParse - ")) << words[0];
    }
}

TEST(Options, UnknownWordsAreSkippedWithAWarning) {
    ReportCapture capture;
    ZeOptions o;
    EXPECT_EQ(Parse({"-bogus", "-frames", "2"}, &o), 1);
    EXPECT_EQ(o.frames, 2);
    EXPECT_TRUE(capture.Has("unknown option \"-bogus\" ignored"));
}

}  // namespace
