// The start-up screens: the start-up font.
#include <gtest/gtest.h>

#include "engine/core/zepending.h"
#include "engine/render/zefont.h"
#include "frontend/menus/startup.h"
#include "support/capture.h"
#include "support/font_file.h"
#include "support/images.h"
#include "support/render_fixture.h"

namespace {

TEST_F(RenderTest, TheStartupFontLoadsOnceAndIsKept) {
    ZeReportedFilesForget();
    dir.Write("stuff/tamo_font_06.fnt", BuildFnt(16, 12, 2, {{0, 0, 8, 16, 8, 16}}, {{'A', 0}}));
    dir.Write("stuff/tamo_font_06.dds", BuildDds(64, 64, 1, "A8R8G8B8", false, std::string(64 * 64 * 4, '\xFF')));
    ZeFont* font = StartupFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->height, 16);
    // Kept: a second call loads nothing, even with the file gone.
    std::remove(dir.File("stuff/tamo_font_06.fnt").c_str());
    EXPECT_EQ(StartupFont(), font);
}

}  // namespace
