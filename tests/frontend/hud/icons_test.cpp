// The HUD's icons: icon frames with a character's icon, the icon scene and its one-shot switch, the
// hearts, the icon rows, the marker and the number printer.
#include <cstdlib>

#include "actors/chartypes.h"
#include "actors/gameobject.h"
#include "engine/core/zemissing.h"
#include "hud_fixture.h"

namespace {

constexpr float kEps = 1e-4f;

}  // namespace

class IconTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        CharacterTypesContentInit();
    }
};

TEST_F(IconTest, AFrameLiesBehindTheCharacterIconAtItsScreenPointWithItsAlphas) {
    IconDraw(1, -0.775f, 0.745f, HUD_ICON_DEPTH, HUD_ICON_SCALE, 201, 0.75f, 0.25f, 1);
    ASSERT_EQ(Drawn().size(), 2u);
    const HudDrawn& frame = Drawn()[0];
    const HudDrawn& icon = Drawn()[1];
    EXPECT_EQ(frame.name, "icon_201");
    EXPECT_EQ(icon.name, "icon_141");  // type 1's icon number
    for (const HudDrawn* d : {&frame, &icon}) {
        EXPECT_NEAR(d->x, -0.775f, kEps);
        EXPECT_NEAR(d->y, 0.745f, kEps);
        // Icon specials are 100 units across: 0.17 of the screen at this scale and depth.
        EXPECT_NEAR(d->unit * 100.0f, 0.172f, 1e-3f);
    }
    EXPECT_GT(frame.depth, icon.depth);
    EXPECT_FLOAT_EQ(frame.alpha, 0.25f);
    EXPECT_FLOAT_EQ(icon.alpha, 0.75f);
}

TEST_F(IconTest, WhichIconsDrawByTypeAndFrame) {
    struct Case {
        int type, background, withCharacter;
        std::vector<std::string> drawn;
    };
    CharacterTypeExtraMutable(100)->iconNumber = -1;
    CharacterTypeExtraMutable(101)->iconNumber = 300;  // outside the slots
    const Case cases[] = {
        {-1, 202, 1, {"icon_202", "icon_139"}},  // no character: the locked icon
        {0, 202, 1, {"icon_202", "icon_140"}},
        {0, 202, 0, {"icon_202"}},                // the frame alone
        {100, 200, 1, {"icon_200"}},              // a type without an icon
        {101, 200, 1, {"icon_200"}},
        {133, 200, 1, {"icon_200"}},              // types outside 0 to 132 draw no icon
        {-2, 200, 1, {"icon_200"}},
        {0, -1, 1, {"icon_140"}},                 // frames outside the slots draw nothing
        {0, 287, 1, {"icon_140"}},
        {0, 203, 1, {"icon_140"}},                // an empty slot draws nothing
    };
    for (const Case& c : cases) {
        Drawn().clear();
        IconDraw(c.type, 0, 0, HUD_ICON_DEPTH, HUD_ICON_SCALE, c.background, 1, 1, c.withCharacter);
        std::vector<std::string> names;
        for (const HudDrawn& d : Drawn()) names.push_back(d.name);
        EXPECT_EQ(names, c.drawn) << "type " << c.type << " frame " << c.background;
    }
}

TEST_F(IconTest, TheOneShotSwitchTakesTheIconSceneForOneCallOnly) {
    FixtureScene icons = FixtureSampleScene();
    icons.texAnims.clear();
    icons.specials = {{0, "icon_202"}, {0, "icon_140"}, {0, "icon_139"}};
    dir_.Write("stuff/icons.gsc", WriteGsc(icons).bytes);
    IconSetLoad(GameIconList, 1, 0.3f);
    ASSERT_FALSE(reports.Has("IconSetLoad")) << reports.All();

    IconDrawFromIconScene();
    IconDraw(0, 0, 0, HUD_ICON_DEPTH, HUD_ICON_SCALE, 202, 1, 1, 1);
    IconDraw(0, 0, 0, HUD_ICON_DEPTH, HUD_ICON_SCALE, 202, 1, 1, 1);
    ASSERT_EQ(Drawn().size(), 4u);
    // Both icons of the first call come from the icon scene, scaled by its 0.3; the second call's from the
    // world's slots. The names match; the icon scene's draws are the smaller.
    EXPECT_NEAR(Drawn()[0].unit, Drawn()[2].unit * 0.3f, 1e-6f);
    EXPECT_NEAR(Drawn()[1].unit, Drawn()[3].unit * 0.3f, 1e-6f);
    EXPECT_EQ(Drawn()[1].name, "icon_140");

    // A number the icon scene lacks draws nothing from it, and the switch is spent even so.
    Drawn().clear();
    IconDrawFromIconScene();
    IconDraw(1, 0, 0, HUD_ICON_DEPTH, HUD_ICON_SCALE, 200, 1, 1, 1);
    EXPECT_TRUE(Drawn().empty());
    IconDraw(1, 0, 0, HUD_ICON_DEPTH, HUD_ICON_SCALE, 200, 1, 1, 1);
    EXPECT_EQ(Drawn().size(), 2u);
}

TEST_F(IconTest, AMissingIconSceneIsReportedOnceAndDrawsNothing) {
    ZeReportedFilesForget();
    IconSetLoad(GameIconList, 1, 0.3f);
    IconSetLoad(GameIconList, 1, 0.3f);
    EXPECT_EQ(reports.Count("icons.gsc"), 1) << reports.All();
    IconDrawFromIconScene();
    IconDraw(0, 0, 0, HUD_ICON_DEPTH, HUD_ICON_SCALE, 202, 1, 1, 1);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(IconTest, HeartsRowPulseAndHitState) {
    GameObject character{};
    character.maxHealth = 4;
    character.health = 3;
    auto alphas = [] {
        std::vector<float> out;
        for (const HudDrawn& d : DrawsOf("hud_heart")) out.push_back(d.alpha);
        return out;
    };
    auto units = [] {
        std::vector<float> out;
        for (const HudDrawn& d : DrawsOf("hud_heart")) out.push_back(d.unit);
        return out;
    };
    const float plain = 0.5f * HUD_HEART_MODEL_SCALE / HUD_HEART_DEPTH;

    // Layout 0 centres the row on x; the step is 0.3 x scale.
    HudHeartsDraw(&character, 0.1f, 0.62f, 0.5f, 0);
    std::vector<HudDrawn> hearts = DrawsOf("hud_heart");
    ASSERT_EQ(hearts.size(), 4u);
    EXPECT_NEAR(hearts[0].x, 0.1f - 0.225f, kEps);
    EXPECT_NEAR(hearts[3].x, 0.1f + 0.225f, kEps);
    EXPECT_EQ(alphas(), (std::vector<float>{1, 1, 1, 0.5f}));
    // Layout 8 runs to the left of x.
    Drawn().clear();
    HudHeartsDraw(&character, 0.775f, 0.62f, 0.5f, 8);
    hearts = DrawsOf("hud_heart");
    EXPECT_NEAR(hearts[3].x, 0.775f, kEps);
    EXPECT_NEAR(hearts[0].x, 0.775f - 0.45f, kEps);

    // The last full heart pulses with the game clock: 1.2 at 0, 1.1 at 0.25 s, nearly 1 at 0.49 s; the only
    // full heart by 0.5.
    struct Pulse {
        float clock;
        int health;
        float size;
    };
    for (const Pulse p : {Pulse{0.0f, 3, 1.2f}, Pulse{0.25f, 3, 1.1f}, Pulse{0.49f, 3, 1.004f}, Pulse{0.0f, 1, 1.5f},
                          Pulse{0.75f, 1, 1.25f}}) {
        Drawn().clear();
        GameClock.time = p.clock;
        character.health = static_cast<int8_t>(p.health);
        HudHeartsDraw(&character, 0, 0.62f, 0.5f, 0);
        const std::vector<float> u = units();
        EXPECT_NEAR(u[p.health - 1] / plain, p.size, 1e-3f) << p.clock;
        for (int i = 0; i < 4; ++i) {
            if (i != p.health - 1) {
                EXPECT_NEAR(u[i], plain, 1e-7f);
            }
        }
    }

    // The hit state: the full count follows the hit timer, and nothing pulses.
    Drawn().clear();
    GameClock.time = 0.0f;
    character.health = 3;
    character.flagsA |= GOA_JUST_HIT;
    character.hitTimer = 0.5f;
    HudHeartsDraw(&character, 0, 0.62f, 0.5f, 0);
    EXPECT_EQ(alphas(), (std::vector<float>{1, 1, 0.5f, 0.5f}));
    for (float u : units()) EXPECT_NEAR(u, plain, 1e-7f);
    // Not in the hit state with one heart only, or with the timer at its end.
    for (const auto& [health, timer] : {std::pair<int, float>{1, 0.5f}, {3, 1.0f}, {3, 0.0f}}) {
        Drawn().clear();
        character.health = static_cast<int8_t>(health);
        character.hitTimer = timer;
        HudHeartsDraw(&character, 0, 0.62f, 0.5f, 0);
        int full = 0;
        for (float a : alphas()) full += a == 1.0f;
        EXPECT_EQ(full, health);
    }
}

TEST_F(IconTest, BossHeartsIconRowsAndTheNumberPrinter) {
    GameObject boss{};
    boss.maxHealth = 3;
    boss.health = 3;
    HudBossHeartsDraw(&boss);
    const std::vector<HudDrawn> hearts = DrawsOf("hud_heart");
    ASSERT_EQ(hearts.size(), 3u);
    EXPECT_NEAR(hearts[1].x, 0.0f, kEps);
    EXPECT_NEAR(hearts[1].y, 0.62f, kEps);
    EXPECT_NEAR(hearts[2].x - hearts[1].x, 0.3f, kEps);
    EXPECT_EQ(flow_.Count("HudBossHeartsDraw"), 1);

    // A row of up to 8 icons centred, 0.12 apart, state 1 faint.
    Drawn().clear();
    const int icons[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int states[10] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    HudIconRowDraw(icons, states, 10);
    const std::vector<HudDrawn> row = DrawsOf("icon_140");
    ASSERT_EQ(row.size(), 8u);
    EXPECT_NEAR(row[0].x, -0.42f, kEps);
    EXPECT_NEAR(row[7].x, 0.42f, kEps);
    EXPECT_NEAR(row[0].y, 0.6f, kEps);
    EXPECT_FLOAT_EQ(row[1].alpha, 1.0f);
    EXPECT_FLOAT_EQ(row[2].alpha, 0.3f);
    EXPECT_EQ(flow_.Count("HudIconRowDraw"), 1);

    HudNumberDraw(1234, 0.6f, 0.745f, 0.5f, ZE_TEXT_RIGHT, 10, 20, 30, 64);
    const HudPrinted* number = PrintOf("1234");
    ASSERT_NE(number, nullptr);
    EXPECT_FLOAT_EQ(number->x, 0.6f);
    EXPECT_FLOAT_EQ(number->scale, 0.5f);
    EXPECT_EQ(number->flags, ZE_TEXT_RIGHT);
    EXPECT_EQ(number->red + number->green + number->blue + number->alpha, 124);
    Printed().clear();
    // Every digit, however long the number.
    for (const char* text : {"-7", "12345678", "-2147483648", "2147483647"}) {
        Printed().clear();
        HudNumberDraw(static_cast<int>(std::strtoll(text, nullptr, 10)), 0, 0, 1, 0, 255, 255, 255, 128);
        EXPECT_NE(PrintOf(text), nullptr) << text;
    }
}

TEST_F(IconTest, TheMarkerWobblesOnTwoClocks) {
    GameClock.time = 0.275f;        // a quarter of 1.1 s: x at its largest
    GlobalTimers[0].time = 0.1925f;  // a quarter of 0.77 s: a half turn with the quarter added
    HudMarkerDraw();
    const std::vector<HudDrawn> marker = DrawsOf("hud_marker");
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_NEAR(marker[0].x, 0.01f, kEps);
    EXPECT_NEAR(marker[0].y, -0.05f, kEps);
    EXPECT_NEAR(marker[0].unit, 0.075f, kEps);
}

TEST_F(IconTest, TheBlinkByteFollowsTheBlinkFlagEveryFrame) {
    for (int flag : {1, 0, 1}) {
        GameBlinkFlag = flag;
        HudCountersUpdate();
        EXPECT_EQ(HudBlinkByte, flag ? 255 : 0);
    }
}
