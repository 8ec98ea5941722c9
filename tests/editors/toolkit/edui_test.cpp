// The window toolkit: navigation, the text field, the sliders, the lifecycle of windows and items, and what
// the rows draw.
#include <cstring>
#include <string>
#include <vector>

#include "edui_fixture.h"

namespace {

constexpr float kFrame = 1.0f / 16.0f;  // exact in binary: the repeat timers count in whole frames

// The enumeration is unscoped over int, so two buttons can be joined with | and the result passed
// straight on as the int mask that the pad helper takes.
enum : int {
    UP = ZE_PAD_UP,
    DOWN = ZE_PAD_DOWN,
    LEFT = ZE_PAD_LEFT,
    RIGHT = ZE_PAD_RIGHT,
    CROSS = ZE_PAD_CROSS,
    SQUARE = ZE_PAD_SQUARE,
    CIRCLE = ZE_PAD_CIRCLE,
    TRIANGLE = ZE_PAD_TRIANGLE,
    L1 = ZE_PAD_L1,
    R1 = ZE_PAD_R1,
    L2 = ZE_PAD_L2,
    R2 = ZE_PAD_R2,
};

// ---------------------------------------------------------------------------------------------------
// Navigation.

TEST_F(EdUiTest, NavigationMovesTheFocusAndThePageByTheRules) {
    // Ten rows under a title, four of them fit (the window is the title and four rows high).
    EdUiWindow* window = Menu(10, 8 + 4 * 8);
    // One step of a running script: the window is not rebuilt between steps, so the focus and top
    // expected in one row are where the next row starts.
    struct Step {
        const char* what;
        // Drawing before the update matters for paging, because the number of rows shown comes
        // from the last draw. Without one, R2 with down moves a single row, as the third step
        // shows.
        bool drawFirst;
        int held;
        int current, top;  // after the step (and, when drawn, after the draw's keeping the focus in view)
    };
    const Step steps[] = {
        {"up at the first", false, UP, 0, 0},
        {"down", false, DOWN, 1, 0},
        {"R2 + down before any draw: a plain step", false, R2 | DOWN, 2, 0},
        {"R2 + down pages by the four rows shown", true, R2 | DOWN, 6, 0},
        {"the draw keeps the focus in view", true, 0, 6, 3},
        {"R2 + up pages back from the top", true, R2 | UP, 0, 0},
        {"L2 + down to the last: the last page", true, L2 | DOWN, 9, 6},
        {"down at the last", true, DOWN, 9, 6},
        {"up from the last", true, UP, 8, 6},
        {"L2 + up to the first", true, L2 | UP, 0, 0},
    };
    // The top follows the focus only in a draw. Paging takes the focus from 2 to 6 and leaves the
    // top at 0; the next draw has room for four rows, so the top becomes 3 and rows 3 to 6 show.
    // At the end of the list the top stops at 10 − 4 = 6.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.drawFirst) EdUiDraw(window);
        // A released frame between steps, so that a direction used by two steps running counts as
        // a new press and not as one held on.
        pad.Frame(0);
        EdUiUpdate(window, kFrame, pad.Frame(step.held));
        // For the step that holds nothing, the scrolling is the thing tested, so the window is
        // drawn once more before the top is read.
        if (step.drawFirst && step.held == 0) EdUiDraw(window);
        EXPECT_EQ(IndexOf(window, window->current), step.current);
        EXPECT_EQ(IndexOf(window, window->top), step.top);
    }
    EdUiDelete(window);
}

TEST_F(EdUiTest, AHeldDirectionRepeatsAfterAThirdThenEverySixthOfASecond) {
    EdUiWindow* window = Menu(20, 200);
    // Frames of kFrame: the press fires, then the 6th frame held after it (6/16 s is the first past 1/3 s),
    // then every 3rd (1/6 s).
    std::vector<int> moves;
    // The moves fall on frames 0, 6, 9 and 12. The time left over at a repeat is dropped: if it
    // were carried, the second repeat would be due after 1/3 + 1/6 = 1/2 s, which is frame 8, not
    // 9.
    for (int frame = 0; frame < 13; ++frame) {
        EdUiUpdate(window, kFrame, pad.Frame(DOWN));
        moves.push_back(IndexOf(window, window->current));
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4}));
    // The release has to reach the window through an update, so that the next down starts afresh
    // and does not go on with the running repeat.
    EdUiUpdate(window, kFrame, pad.Frame(0));
    EdUiUpdate(window, kFrame, pad.Frame(DOWN));
    EXPECT_EQ(IndexOf(window, window->current), 5) << "a new press fires at once";
    EdUiDelete(window);
}

// The log of close routines, at file level because a routine is a plain function with nowhere to
// keep state. It outlives a test, so a test that reads it clears it first.
std::vector<std::string> s_closed;

// Adds one line naming the window and the parent it was detached from, which is null for a root
// window. It frees nothing, so whoever passes this routine still has to delete the window.
void LogClose(EdUiWindow* window, EdUiWindow* parent) {
    s_closed.push_back(std::string(window->title) + " from " + (parent ? parent->title : "none"));
}

// Updates are given the root throughout; the toolkit follows the child links down to the innermost
// window and hands the pad to that one.
TEST_F(EdUiTest, OnlyTheInnermostWindowTakesInputAndTriangleClosesIt) {
    s_closed.clear();
    EdUiWindow* root = Menu(3, 100, "Root", LogClose);
    EdUiWindow* child = Menu(3, 100, "Child", LogClose);
    EdUiWindow* grandchild = Menu(3, 100, "Grandchild", LogClose);
    ASSERT_EQ(EdUiOpenChild(root, child), 1);
    // The root is named as the parent again, but it already has a child, so the new window goes to
    // the end of the chain.
    ASSERT_EQ(EdUiOpenChild(root, grandchild), 1) << "attached to the innermost";
    EXPECT_EQ(child->child, grandchild);
    EXPECT_EQ(EdUiOpenChild(root, grandchild), 0) << "it has a parent already";

    // A window's focus stays null until input first reaches it. The first down then starts from
    // the first row and lands on row 1, while the two outer windows keep their null focus.
    EdUiUpdate(root, kFrame, pad.Frame(DOWN));
    EXPECT_EQ(IndexOf(grandchild, grandchild->current), 1);
    EXPECT_EQ(root->current, nullptr) << "never given input";
    EXPECT_EQ(child->current, nullptr);
    EXPECT_EQ(EdUiInputWindow(), grandchild);

    // Closing cuts the link on both sides and passes the input back to the parent, as the next
    // four checks confirm.
    EdUiUpdate(root, kFrame, pad.Frame(TRIANGLE));
    EXPECT_EQ(s_closed, (std::vector<std::string>{"Grandchild from Child"}));
    EXPECT_EQ(child->child, nullptr);
    EXPECT_EQ(grandchild->parent, nullptr);
    EXPECT_EQ(EdUiInputWindow(), child);
    // Triangle has to be let go before it can close the next window. The releases here and below
    // make three presses close three windows.
    EdUiUpdate(root, kFrame, pad.Frame(0));
    EdUiUpdate(root, kFrame, pad.Frame(TRIANGLE));
    EdUiUpdate(root, kFrame, pad.Frame(0));
    EdUiUpdate(root, kFrame, pad.Frame(TRIANGLE));
    EXPECT_EQ(s_closed, (std::vector<std::string>{"Grandchild from Child", "Child from Root", "Root from none"}));
    // LogClose does not free and the links are already cut, so none of these deletions reaches
    // another window, and the order does not matter.
    for (EdUiWindow* window : {root, child, grandchild}) EdUiDelete(window);
}

TEST_F(EdUiTest, LeftAndRightDragAnUnpinnedWindowAndAnEmptyWindowIgnoresInput) {
    EdUiWindow* window = Menu(2, 100);
    EdUiUpdate(window, kFrame, pad.Frame(LEFT));
    // The helper presses a direction at full pressure, and the window moves by a sixteenth of it
    // in whole units: 255 / 16 is 15, so x goes from 70 to 55.
    EXPECT_EQ(window->x, 70 - 255 / 16);
    pad.Frame(RIGHT);
    // The pressure is overwritten after Frame has set it. 8 / 16 would be 0 in whole numbers, yet
    // the window moves from 55 to 56, since a pressed direction counts for at least one unit.
    pad.pad.pressure[ZE_PAD_PRESSURE_RIGHT] = 8;  // a light touch still moves one unit
    EdUiUpdate(window, kFrame, &pad.pad);
    EXPECT_EQ(window->x, 70 - 255 / 16 + 1);
    // With the flag set, left no longer drags and x stays at 56.
    window->flags |= EDUI_WINDOW_PINNED;
    EdUiUpdate(window, kFrame, pad.Frame(LEFT));
    EXPECT_EQ(window->x, 70 - 255 / 16 + 1);
    EXPECT_EQ(EdUiUpdate(window, kFrame, nullptr), 0);
    EdUiDelete(window);

    EdUiWindow* empty = EdUiWindowNew(70, 70, 100, 100, font, nullptr, nullptr);
    // Triangle is in the list too: a window with no items returns 0 for it as for the others, and
    // is not closed by it.
    for (int held : {DOWN, UP, CROSS, TRIANGLE}) EXPECT_EQ(EdUiUpdate(empty, kFrame, pad.Frame(held)), 0);
    EXPECT_EQ(empty->current, nullptr);
    EXPECT_EQ(empty->x, 70) << "nothing moves it";
    EdUiDraw(empty);
    EXPECT_EQ(empty->lastShown, nullptr);
    EdUiDelete(empty);
    // The toolkit's memory total must be back where the test began. This catches a leaked window
    // or item without tracking them one by one.
    EXPECT_EQ(ZeMemTotal(), memoryAtStart);
}

// ---------------------------------------------------------------------------------------------------
// The text field.

struct Accepted {
    // One call of the accept routine. The text is copied into a string, so the record stays good
    // after the field's buffer changes or the field is freed.
    EdUiWindow* window;
    EdUiItem* item;
    int held;
    std::string text;
};
std::vector<Accepted> s_accepted;

// Reads the buffer during the call, so a record also proves that the new text was already in the
// item when the routine ran.
void RecordAccept(EdUiWindow* window, EdUiItem* item, int held) {
    s_accepted.push_back({window, item, held, EdUiAsText(item)->buffer});
}

// Gives each text test a page holding one field, which accepts through RecordAccept, and checks
// after each that the memory has been returned.
class TextField : public EdUiTest {
protected:
    void SetUp() override {
        EdUiTest::SetUp();
        s_accepted.clear();
        window = EdUiWindowNew(70, 70, 150, 100, font, nullptr, "Page");
        field = EdUiTextItemNew(7, EdUiStandardColours, RecordAccept, "Name: ");
        // From here the window owns the field: TearDown deletes the window alone, and the memory
        // total still comes out even.
        EdUiAddItem(window, field);
    }
    // Several tests end with the editing window still open. Deleting the page must close and free
    // that window as well, or the total checked here would be too high. The check comes before the
    // base class tears down.
    void TearDown() override {
        EdUiDelete(window);
        EXPECT_EQ(ZeMemTotal(), memoryAtStart);
        EdUiTest::TearDown();
    }
    // Cross on the field opens its editing window; returns the editing copy.
    EdUiText* Edit() {
        // Press, then release: the release goes to the editing window just opened, so the cross
        // that opened it is not taken there as a key still held. If nothing opened, the result is
        // null, which the callers assert against.
        EdUiUpdate(window, kFrame, pad.Frame(CROSS));
        EdUiUpdate(window, kFrame, pad.Frame(0));
        return window->child ? EdUiAsText(window->child->first) : nullptr;
    }
    // Each pass is a press and a release, so the second argument counts separate presses and the
    // repeat timers never come into play.
    void Press(int buttons, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            EdUiUpdate(window, kFrame, pad.Frame(buttons));
            EdUiUpdate(window, kFrame, pad.Frame(0));
        }
    }
    EdUiWindow* window = nullptr;
    EdUiText* field = nullptr;
};

TEST_F(TextField, EditingInsertsAtTheCursorUpToTheMaximum) {
    EdUiText* copy = Edit();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(window->child->title, "Name: ");
    EXPECT_EQ(copy->editing, 1);
    // The copy's id holds the address of the field it was made from. The cast to EdUiItem* comes
    // first because an address of the base part need not equal that of the whole object.
    EXPECT_EQ(copy->id, reinterpret_cast<intptr_t>(static_cast<EdUiItem*>(field)));
    // The keyboard starts at row 0, column 0, where the key is "1". Of the 300 presses the last 45
    // find the buffer full and change nothing.
    Press(CROSS, 300);
    EXPECT_EQ(strlen(copy->buffer), 255u) << "255 characters at most";
    EXPECT_EQ(copy->buffer[0], '1');
    Press(L1 | R1);
    EXPECT_STREQ(copy->buffer, "") << "L1 and R1 together empty it";
    EXPECT_EQ(copy->cursor, 0);

    EdUiTextItemSetMax(field, 15);
    // The copy is an item of its own with its own limit, so changing the field while it is being
    // edited does not reach the copy; both are set here.
    EdUiTextItemSetMax(copy, 15);
    Press(CROSS, 20);
    EXPECT_EQ(strlen(copy->buffer), 15u);
    EdUiTextItemSetMax(copy, 1000);
    EXPECT_EQ(copy->maxLength, 255) << "the maximum is clamped";
}

TEST_F(TextField, KeyboardCursorAndDeletion) {
    EdUiTextItemSetText(field, "AB");
    EdUiText* copy = Edit();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->cursor, 2) << "editing starts at the end";
    struct Step {
        int held;
        const char* text;
        int cursor, row, column;
    };
    // The steps build on each other. Square deletes the character before the cursor, cross inserts
    // the selected key, L1 and R1 move the cursor, circle switches the case, and the directions
    // move over four rows of keys with wrap-around.
    const Step steps[] = {
        {SQUARE, "A", 1, 0, 0},     // at the end: the last character goes
        {L1, "A", 0, 0, 0},
        {L1, "A", 0, 0, 0},         // not below 0
        {SQUARE, "A", 0, 0, 0},     // nothing before the cursor
        {UP, "A", 0, 3, 0},         // row 0 wraps to 3
        {DOWN, "A", 0, 0, 0},       // and back
        {DOWN, "A", 0, 1, 0},
        {LEFT, "A", 0, 1, 9},       // column 0 wraps to the row's last key
        {RIGHT, "A", 0, 1, 0},
        {CROSS, "QA", 1, 1, 0},     // "Q" at the cursor
        {CIRCLE, "QA", 1, 1, 0},    // lower case
        {CROSS, "QqA", 2, 1, 0},
        {R1, "QqA", 3, 1, 0},
        {R1, "QqA", 3, 1, 0},       // not beyond the end
        {L1, "QqA", 2, 1, 0},
        {SQUARE, "QA", 1, 1, 0},    // the middle character goes, the rest moves left
    };
    // The text, the cursor and the key position are checked after every step, so a button that
    // changes something it should leave alone is caught too.
    for (const Step& step : steps) {
        Press(step.held);
        EXPECT_STREQ(copy->buffer, step.text);
        EXPECT_EQ(copy->cursor, step.cursor);
        EXPECT_EQ(copy->row, step.row);
        EXPECT_EQ(copy->column, step.column);
    }
    EXPECT_EQ(window->current, field) << "the field's window keeps its focus while the copy edits";
}

TEST_F(TextField, KeyboardDirectionsRepeatOnlyAfterTwentySeconds) {
    EdUiText* copy = Edit();
    ASSERT_NE(copy, nullptr);
    // Updates of a whole second add up exactly in floating point, so the 20 seconds can be tested
    // to the frame.
    EdUiUpdate(window, 1.0f, pad.Frame(RIGHT));
    EXPECT_EQ(copy->column, 1);
    for (int second = 0; second < 19; ++second) EdUiUpdate(window, 1.0f, pad.Frame(RIGHT));
    EXPECT_EQ(copy->column, 1) << "19 s held: nothing more";
    // This update brings the hold to 20 s. Reaching the delay is enough for the repeat; it need
    // not be passed.
    EdUiUpdate(window, 1.0f, pad.Frame(RIGHT));
    EXPECT_EQ(copy->column, 2);
    EdUiUpdate(window, 1.0f / 6.0f, pad.Frame(RIGHT));
    EXPECT_EQ(copy->column, 3) << "then every sixth of a second";
}

TEST_F(TextField, TriangleAcceptsIntoTheOriginatingField) {
    EdUiText* copy = Edit();
    ASSERT_NE(copy, nullptr);
    Press(CROSS);
    Press(CROSS);
    // L2 is held along with triangle to show that the accept routine receives the whole mask of
    // held buttons and not just the one that closed the window.
    EdUiUpdate(window, kFrame, pad.Frame(TRIANGLE | L2));
    ASSERT_EQ(s_accepted.size(), 1u);
    // The routine is given the field and its page, not the copy and its editing window, so it can
    // act on the page as if the text had been typed there.
    EXPECT_EQ(s_accepted[0].window, window);
    EXPECT_EQ(s_accepted[0].item, field);
    EXPECT_EQ(s_accepted[0].held, TRIANGLE | L2);
    EXPECT_EQ(s_accepted[0].text, "11");
    EXPECT_STREQ(field->buffer, "11");
    EXPECT_EQ(window->child, nullptr) << "the editing window is gone";
    EXPECT_EQ(window->current, field);

    // The value shows through the field's format; a format that would read what it is not given is refused.
    EdUiTextItemSetFormat(field, "<%s>");
    EXPECT_STREQ(field->format, "<%s>");
    // The second conversion would read an argument that is not passed. A refused format does not
    // leave the earlier "<%s>" in place: the field goes back to plain "%s".
    EdUiTextItemSetFormat(field, "%s%d");
    EXPECT_STREQ(field->format, "%s");
}

// ---------------------------------------------------------------------------------------------------
// Sliders.

std::vector<EdUiWindow*> s_sliderWindows;
// Keeps the window alone, which is what tells the call made at creation (null) from the later ones
// made by input.
void RecordSlider(EdUiWindow* window, EdUiItem*, int) { s_sliderWindows.push_back(window); }

TEST_F(EdUiTest, SliderResetsStepsAndSlidesWithinItsRange) {
    s_sliderWindows.clear();
    EdUiWindow* window = EdUiWindowNew(70, 70, 150, 100, font, nullptr, "Page");
    // The number after the minimum is the width of the range, not its upper end: −1 with a range
    // of 2 runs to 1. The value 0.5 therefore sits at (0.5 + 1) / 2 = 0.75.
    EdUiSlider* slider = EdUiFloatItemNew(1, EdUiStandardColours, 0, RecordSlider, -1.0f, 2.0f, 0.5f, "Value ");
    ASSERT_NE(slider, nullptr);
    // A slider's routine has to cope with a null window, because it runs before the slider has
    // been added to one.
    EXPECT_EQ(s_sliderWindows, (std::vector<EdUiWindow*>{nullptr})) << "called once at creation, with no window";
    EXPECT_FLOAT_EQ(slider->position, 0.75f);
    EdUiAddItem(window, slider);
    EdUiFloatItemSetStep(slider, 0.25f);

    // L1 + R1: back to 0 when 0 lies in the range.
    EdUiUpdate(window, kFrame, pad.Frame(L1 | R1));
    EXPECT_EQ(slider->value, 0.0f);
    EXPECT_FLOAT_EQ(slider->position, 0.5f);
    EXPECT_EQ(s_sliderWindows.back(), window);

    // A press steps once; holding steps again only from the 30th frame, each step growing by 0.05.
    EdUiUpdate(window, kFrame, pad.Frame(0));
    EdUiUpdate(window, kFrame, pad.Frame(L1));
    EXPECT_FLOAT_EQ(slider->value, -0.25f);
    // Frames 2 to 29 of the hold. The first press was frame 1, so the update after this loop is
    // the 30th.
    for (int frame = 2; frame < 30; ++frame) EdUiUpdate(window, kFrame, pad.Frame(L1));
    EXPECT_FLOAT_EQ(slider->value, -0.25f);
    EdUiUpdate(window, kFrame, pad.Frame(L1));
    // 1.05 × 0.25 = 0.2625 down from −0.25 is −0.5125, snapped to a multiple of 0.2625: −0.525.
    EXPECT_NEAR(slider->value, -0.525f, 1e-6f);
    for (int frame = 0; frame < 10; ++frame) EdUiUpdate(window, kFrame, pad.Frame(L1));
    EXPECT_EQ(slider->value, -1.0f) << "stepping stops at the minimum";
    EdUiUpdate(window, kFrame, pad.Frame(0));
    // Sixty frames are enough for the whole range: one step of 0.25 at the press, then growing
    // steps from frame 30 on, while the way from −1 to 1 is 2.
    for (int frame = 0; frame < 60; ++frame) EdUiUpdate(window, kFrame, pad.Frame(R1));
    EXPECT_EQ(slider->value, 1.0f) << "and at the maximum";
    EXPECT_EQ(slider->position, 1.0f);

    // L2 and R2 slide the position by their pressure, clamped.
    EdUiUpdate(window, kFrame, pad.Frame(0));
    // Full pressure for a sixtieth of a second moves the position by 255 / 61440, about 0.00415,
    // so the 400 frames further down are more than the whole track.
    EdUiUpdate(window, 1.0f / 60.0f, pad.Pressure(ZE_PAD_PRESSURE_L2, 255));
    EXPECT_NEAR(slider->position, 1.0f - 255.0f / 61440.0f, 1e-6f);
    // Position and value are tied together as value = minimum + range × position, here 2 ×
    // position − 1, whichever of the two the input changed.
    EXPECT_NEAR(slider->value, 2.0f * slider->position - 1.0f, 1e-6f);
    for (int frame = 0; frame < 400; ++frame) EdUiUpdate(window, 1.0f / 60.0f, pad.Pressure(ZE_PAD_PRESSURE_L2, 255));
    EXPECT_EQ(slider->position, 0.0f);
    EXPECT_EQ(slider->value, -1.0f);
    // With circle held the rate starts a hundred times finer and grows by 5% a frame.
    pad.Frame(CIRCLE);
    // Frame has just filled in the pad for circle, so the pressure is put in afterwards and the
    // pad passed by hand.
    pad.pad.pressure[ZE_PAD_PRESSURE_R2] = 255;
    EdUiUpdate(window, 1.0f / 60.0f, &pad.pad);
    EXPECT_NEAR(slider->position, 255.0f * 1.6276e-7f, 1e-9f);
    EdUiUpdate(window, 1.0f / 60.0f, &pad.pad);
    // The second frame adds 1.05 times the first, and 1 + 1.05 = 2.05.
    EXPECT_NEAR(slider->position, 255.0f * 1.6276e-7f * 2.05f, 1e-9f);
    EdUiDelete(window);
}

TEST_F(EdUiTest, SlidersOfNoRangeOrNoStepAndTheIntegerSlider) {
    EdUiWindow* window = EdUiWindowNew(70, 70, 150, 100, font, nullptr, "Page");
    // Range 0: position 0, no division.
    EdUiSlider* flat = EdUiFloatItemNew(1, EdUiStandardColours, 0, nullptr, 2.0f, 0.0f, 2.0f, "Flat");
    EdUiAddItem(window, flat);
    EXPECT_EQ(flat->position, 0.0f);
    // Full pressure on R2 would move any slider that has a range; this one must stay at position 0
    // and value 2.
    EdUiUpdate(window, kFrame, pad.Pressure(ZE_PAD_PRESSURE_R2, 255));
    EXPECT_EQ(flat->position, 0.0f);
    EXPECT_EQ(flat->value, 2.0f);
    EdUiUpdate(window, kFrame, pad.Frame(L1 | R1));
    EXPECT_EQ(flat->value, 2.0f) << "0 lies outside [2, 2]";
    // Step 0 leaves the value.
    EdUiFloatItemSetStep(flat, 0.0f);
    // The pad still holds R1 from the reset above, and without this release the next R1 would not
    // be a new press.
    EdUiUpdate(window, kFrame, pad.Frame(0));
    EdUiUpdate(window, kFrame, pad.Frame(R1));
    EXPECT_EQ(flat->value, 2.0f);
    EdUiDelete(window);

    // The integer slider steps by 1 and prints a whole number.
    window = EdUiWindowNew(70, 70, 150, 100, font, nullptr, "Page");
    EdUiSlider* whole = EdUiIntItemNew(1, EdUiStandardColours, 0, nullptr, 0, 255, 7, "N");
    EdUiAddItem(window, whole);
    EXPECT_EQ(whole->kind, EDUI_KIND_INT);
    EdUiUpdate(window, kFrame, pad.Frame(0));
    EdUiUpdate(window, kFrame, pad.Frame(R1));
    EXPECT_EQ(EdUiIntItemValue(whole), 8);
    // The fraction is cut off and not rounded: 3.75 reads as 3.
    EdUiFloatItemSet(whole, 3.75f, 1, 0);
    EXPECT_EQ(EdUiIntItemValue(whole), 3);
    // The set call takes a value far outside the slider's 0 to 255. The bound tested is the one on
    // reading it as an int, since converting a float that does not fit is undefined in C++.
    EdUiFloatItemSet(whole, 1e20f, 0, 0);
    EXPECT_EQ(EdUiIntItemValue(whole), 2147483647) << "within int's range";
    EdUiFloatItemSet(whole, 3.75f, 0, 0);
    ZeRndr2DFlush();
    EdUiDrawItem(whole, 70, 70, 100, 0);
    EXPECT_EQ(GlyphBatches(), 4) << "\"N(3)\"";
    EdUiFloatItemSetFormat(whole, "%.1f");
    EXPECT_STREQ(whole->format, "(%d)") << "a float format on a whole number is refused";
    // The variable is used again for a fresh slider. "%s" would take the number for a pointer, so
    // the default format stays.
    EdUiFloatItemSetFormat(flat = EdUiFloatItemNew(0, EdUiStandardColours, 0, nullptr, 0, 1, 0, "F"), "%s");
    EXPECT_STREQ(flat->format, "(%1.03f)");
    // Adding the slider hands it to the window, whose deletion then frees it; otherwise the memory
    // check below would fail.
    EdUiAddItem(window, flat);
    EdUiDelete(window);
    EXPECT_EQ(ZeMemTotal(), memoryAtStart);
}

// ---------------------------------------------------------------------------------------------------
// Lifecycle.

TEST_F(EdUiTest, FitWidthSubmenusAndSelection) {
    EdUiWindow* window = EdUiWindowNew(70, 70, 0, 200, font, nullptr, "Title");
    EdUiAddItem(window, EdUiItemNew(0, EdUiStandardColours, 0, 0, nullptr, "Button"));
    EdUiAddItem(window, EdUiChoiceItemNew(1, EdUiStandardColours, 1, 1, nullptr, "One"));
    EdUiAddItem(window, EdUiChoiceItemNew(2, EdUiStandardColours, 0, 1, nullptr, "Two"));
    EdUiAddItem(window, EdUiChoiceItemNew(3, EdUiStandardColours, 1, 2, nullptr, "Other group"));
    EdUiAddItem(window, EdUiToggleItemNew(4, EdUiStandardColours, 0, 1, nullptr, "Toggle"));
    EdUiWindowFitWidth(window, 5);
    // A character is 6 pixels at size 12: 60 2D units, 3.75 toolkit units. The widest is the choice
    // "Other group": L (8) + 11 characters.
    EXPECT_EQ(window->width, 5 + 8 + int(11 * 3.75f));
    EdUiAddItem(window, EdUiTextItemNew(5, EdUiStandardColours, nullptr, "T"));
    EdUiWindowFitWidth(window, 5);
    EXPECT_EQ(window->width, 5 + 10 * 8) << "a text field counts 10 lines";

    // Items by index: 0 the button, 1 and 2 the choices of group 1, 3 the choice of group 2, 4 the
    // toggle. "One" and "Other group" start switched on.
    EdUiItem* two = ItemAt(window, 2);
    EdUiItemSelect(window, two);
    EXPECT_EQ(ItemAt(window, 1)->flags & EDUI_ON, 0) << "the other choice of the group goes off";
    EXPECT_EQ(two->flags & EDUI_ON, EDUI_ON);
    EXPECT_EQ(ItemAt(window, 3)->flags & EDUI_ON, EDUI_ON) << "another group's stays";
    EdUiItemSelect(window, ItemAt(window, 4));
    EXPECT_EQ(ItemAt(window, 4)->flags & EDUI_ON, EDUI_ON);
    EdUiItemSelect(window, ItemAt(window, 4));
    EXPECT_EQ(ItemAt(window, 4)->flags & EDUI_ON, 0) << "a toggle flips";
    EdUiItemSelect(window, ItemAt(window, 0));
    EXPECT_EQ(ItemAt(window, 0)->flags & EDUI_ON, 0) << "a button stays";

    // A submenu opens under the item's window beside the item; a tall one lifts to fit the screen.
    EdUiWindow* submenu = Menu(2, 430, "Sub");
    // The button's id carries the submenu's address, and EdUiOpenSubmenu finds the window to open
    // there. The button itself does not own it.
    EdUiButton* opener = EdUiItemNew(reinterpret_cast<intptr_t>(submenu), EdUiStandardColours, 1, 0, EdUiOpenSubmenu,
                                     "Open");
    EdUiAddItem(window, opener);
    // An item learns its position when it is drawn, and the submenu is placed from it, so the draw
    // has to come before the opening.
    EdUiDraw(window);
    window->current = opener;
    EdUiUpdate(window, kFrame, pad.Frame(CROSS));
    EXPECT_EQ(window->child, submenu);
    EXPECT_EQ(submenu->x, opener->x + 10);
    // At 430 high the submenu fits the 448 lines of the screen only with its top at 18 or above.
    EXPECT_EQ(submenu->y, 448 - 430);
    EXPECT_EQ(opener->flags & EDUI_ON, 0);
    // Closing a submenu detaches it and keeps it, so the same window can be opened again below.
    EdUiCloseSubmenu(submenu, submenu->first, 0);
    EXPECT_EQ(window->child, nullptr);
    submenu->height = 100;
    EdUiOpenSubmenu(window, opener, 0);
    // At a height of 100 no lifting is needed; resting on the bottom of the screen would give 448
    // − 100 = 348.
    EXPECT_EQ(submenu->y, 50);
    EdUiDelete(window);  // the submenu has no close routine: detached, kept
    EXPECT_EQ(submenu->parent, nullptr);
    EdUiDelete(submenu);
    EXPECT_EQ(ZeMemTotal(), memoryAtStart);
}

TEST_F(EdUiTest, DeletingAWindowClosesItsChainAndForgetsEveryReference) {
    s_closed.clear();
    EdUiWindow* root = Menu(2, 100, "Root", LogClose);
    // A window that frees itself when closed. The logging comes first because it reads the
    // window's title.
    EdUiWindow* page = Menu(2, 100, "Page", [](EdUiWindow* window, EdUiWindow* parent) {
        LogClose(window, parent);
        EdUiDelete(window);
    });
    EdUiWindow* message = nullptr;
    EdUiOpenChild(root, page);
    EdUiUpdate(root, kFrame, pad.Frame(DOWN));
    EXPECT_EQ(EdUiInputWindow(), page);
    message = EdUiMessageBox(page, "Saved OK", 1);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(page->child, message);
    EXPECT_EQ(message->x, page->x + 10);
    EXPECT_EQ(message->y, page->y + 40);
    // The toolkit's colours hold red in the lowest byte, then green, then blue, with alpha on top,
    // so c0 in the second byte is green and in the lowest byte red.
    EXPECT_EQ(message->first->colours[0], 0x8000c000u) << "success in green";
    EXPECT_EQ(EdUiMessageWindow(), message);

    // A second message replaces the first, even when given the first as its parent.
    EdUiWindow* second = EdUiMessageBox(message, "File Save Error", 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(page->child, second);
    EXPECT_EQ(second->first->colours[0], 0x800000c0u) << "failure in red";
    EXPECT_EQ(second->child, nullptr);

    EdUiItem* extra = EdUiAddItem(page, EdUiItemNew(9, EdUiStandardColours, 0, 0, nullptr, "Extra"));
    EXPECT_EQ(EdUiLastAdded(), extra);
    EdUiDelete(page);
    // The window handed to EdUiDelete does not get its own close routine called; had it been,
    // "Page from Root" would stand here and the routine would have deleted the page a second time.
    EXPECT_EQ(s_closed, (std::vector<std::string>{}));
    EXPECT_EQ(root->child, nullptr) << "detached from its parent";
    // The toolkit remembers the last item added, the message box and the window with the input in
    // shared pointers. All three pointed into the deleted chain and have to be null now.
    EXPECT_EQ(EdUiLastAdded(), nullptr);
    EXPECT_EQ(EdUiMessageWindow(), nullptr);
    EXPECT_EQ(EdUiInputWindow(), nullptr);

    // A null item is ignored; an item with no window is freed; a box that cannot attach is freed.
    EXPECT_EQ(EdUiAddItem(root, nullptr), nullptr);
    // Passing an item to EdUiAddItem gives it away even when there is no window to take it, so the
    // caller must not use or free it afterwards.
    EXPECT_EQ(EdUiAddItem(nullptr, EdUiItemNew(0, EdUiStandardColours, 0, 0, nullptr, "Lost")), nullptr);
    EXPECT_EQ(EdUiMessageBox(nullptr, "Nowhere", 1), nullptr);
    EXPECT_EQ(EdUiMessageWindow(), nullptr);
    EdUiDelete(root);
    EXPECT_EQ(ZeMemTotal(), memoryAtStart);

    // The chain's close routines run innermost first, each given its former parent.
    s_closed.clear();
    root = Menu(1, 100, "Root", LogClose);
    EdUiWindow* a = Menu(1, 100, "A", LogClose);
    EdUiWindow* b = Menu(1, 100, "B", LogClose);
    EdUiOpenChild(root, a);
    EdUiOpenChild(root, b);
    EdUiDelete(root);
    // The root is missing from the log, as it is the window being deleted. The routines still
    // receive the former parent, though the links are found cut afterwards.
    EXPECT_EQ(s_closed, (std::vector<std::string>{"B from A", "A from Root"}));
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(a->child, nullptr);
    // LogClose left both windows alive, so they are freed here by hand.
    EdUiDelete(a);
    EdUiDelete(b);
    EXPECT_EQ(ZeMemTotal(), memoryAtStart);
}

// ---------------------------------------------------------------------------------------------------
// Drawing.

TEST_F(EdUiTest, MetricsFollowTheFontAndTheExtentIsThePrintedWidth) {
    EXPECT_EQ(int(ZeFontHeight2D(font)), 56);
    // One toolkit unit is 8 of the 2D units downwards and 16 across. The font's 56 units fill 7 of
    // a line's 8, and the text offset, in 2D units, is half of what remains: (64 − 56) / 2 = 4.
    EXPECT_EQ(EdUiLineHeight(), 8);
    EXPECT_EQ(EdUiTextOffset(), 4);
    const float character = 60.0f / 16.0f;
    struct Case {
        const char* text;
        float width;  // toolkit units
    } cases[] = {
        {"Abc", 3 * character},
        {"A\tB", 2 * character},             // tabs add nothing
        {"AB\nABCD\rA", 4 * character},      // the widest line
        {"#0x80ff0000#AB", 2 * character},   // an escape adds nothing
        {"#0x12", 5 * character},            // an unfinished escape counts as characters
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(ZeFontTextExtent(c.text), c.width);
        // The same measurement in 2D units, sixteen to the toolkit unit across: "Abc" is 180 there
        // and 11.25 here.
        EXPECT_FLOAT_EQ(ZeFontTextWidth(c.text) / 16.0f, c.width);
    }
    // Measuring also leaves the text's height in EdUiExtentHeight, so that must be read before the
    // next text is measured. Three lines of 56 / 8 give 21.
    ZeFontTextExtent("A\nB\nC");
    EXPECT_FLOAT_EQ(EdUiExtentHeight, 3 * 56 / 8.0f);
    ZeFontSetFixedDigits(1);
    EXPECT_FLOAT_EQ(ZeFontTextExtent("1234"), 4 * character);
    // The fixed-digit setting and the current font are shared by all text calls, so both are put
    // back after use.
    ZeFontSetFixedDigits(0);
    ZeFontSet(nullptr);
    EXPECT_EQ(ZeFontTextExtent("Abc"), 0.0f);
    EXPECT_EQ(EdUiLineHeight(), 0);
    ZeFontSet(font);
}

TEST_F(EdUiTest, APlainRowFillsItsLineAndPrintsItsLabelAtTheRowsPen) {
    // The button is never added to a window: it is drawn at coordinates given by hand and freed by
    // hand at the end.
    EdUiButton* button = EdUiItemNew(0, EdUiStandardColours, 0, 0, nullptr, "Ab");
    // The label is two glyphs of 60 units, 120 in all. Aligned right it starts at 1760 − 120 =
    // 1640; centred, at the row's middle, 960, less half the label, which is 900.
    struct Case {
        int alignment;
        float penX;  // 2D units of the first glyph's left edge
    } cases[] = {
        {EDUI_ALIGN_LEFT, 10 * 16},
        {EDUI_ALIGN_RIGHT, (10 + 100) * 16 - 2 * 60},
        {EDUI_ALIGN_CENTRE, (10 * 2 + 100) * 8 - 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        for (int on = 0; on < 2; ++on) {
            button->alignment = int8_t(c.alignment);
            button->flags = on ? EDUI_ON : 0;
            // Flushing empties the batch list, so that batch 0 is the first thing this draw
            // produces.
            ZeRndr2DFlush();
            EXPECT_EQ(EdUiDrawItem(button, 10, 20, 100, 0), 8);
            // Drawing stores the position in the item, where code that places something beside the
            // row reads it later.
            EXPECT_EQ(button->x, 10);
            EXPECT_EQ(button->y, 20);
            ASSERT_EQ(ZeRndr2DBatchCount(), 3) << "the row and two glyphs";
            const ZeRndr2DBatch row = Batch(0);
            EXPECT_EQ(row.material, ZeRndr2DDefaultMaterial());
            EXPECT_FLOAT_EQ(Vertex(row.firstVertex).x, PixelX(10 * 16));
            EXPECT_FLOAT_EQ(Vertex(row.firstVertex).y, PixelY(20 * 8));
            EXPECT_FLOAT_EQ(Vertex(row.firstVertex + 3).x, PixelX(110 * 16));
            EXPECT_FLOAT_EQ(Vertex(row.firstVertex + 3).y, PixelY(28 * 8));
            // Entries 2 and 3 of the standard colours are the row's background when off and when
            // on. Red and blue change places on the way to the vertices, which hold them in the
            // other order.
            EXPECT_EQ(Vertex(row.firstVertex).colour, Ze2DSwapRedBlue(EdUiStandardColours[on ? 3 : 2]));
            const ZeVtx2D glyph = Vertex(Batch(1).firstVertex);
            EXPECT_NEAR(glyph.x, PixelX(c.penX), 1e-3f);
            EXPECT_NEAR(glyph.y, PixelY(20 * 8 + 4), 1e-3f) << "the pen T below the row's top";
            // The glyph colour: the text colour's components on the 0 to 128 scale, in ARGB order.
            EXPECT_EQ(glyph.colour, on ? 0x800000ffu : 0x80000000u);
        }
    }
    EdUiItemFree(nullptr, button);
}

TEST_F(EdUiTest, MarkersFocusOutlineAndSliderTick) {
    EdUiButton* choice = EdUiChoiceItemNew(0, EdUiStandardColours, 1, 1, nullptr, "C");
    ZeRndr2DFlush();
    // The last argument marks the item as focused, and that is what adds the fourth batch. The
    // same item drawn with 0 further down gives three.
    EdUiDrawItem(choice, 10, 20, 100, 1);
    // Row, glyph, filled diamond, focus outline.
    ASSERT_EQ(ZeRndr2DBatchCount(), 4);
    const ZeRndr2DBatch diamond = Batch(2);
    EXPECT_EQ(diamond.primitiveType, ZE_2D_TRI_STRIP);
    EXPECT_EQ(diamond.primitiveCount, 2);
    // Side L − 3 = 5: the right corner at x + width − 1, the left one 5 units before it, centred on the row.
    EXPECT_FLOAT_EQ(Vertex(diamond.firstVertex + 3).x, StripX(109 * 16));
    EXPECT_FLOAT_EQ(Vertex(diamond.firstVertex).x, StripX(104 * 16));
    EXPECT_FLOAT_EQ(Vertex(diamond.firstVertex).y, StripY(20 * 8 + 32));
    // Half the diamond's height: 5 units of 8 make 40, so the top corner lies 20 above the row's
    // middle.
    EXPECT_FLOAT_EQ(Vertex(diamond.firstVertex + 1).y, StripY(20 * 8 + 32 - 20));
    const ZeRndr2DBatch focus = Batch(3);
    EXPECT_EQ(focus.primitiveType, ZE_2D_LINE_STRIP);
    EXPECT_EQ(focus.primitiveCount, 4);
    EXPECT_FLOAT_EQ(Vertex(focus.firstVertex).x, StripX(11 * 16));
    EXPECT_FLOAT_EQ(Vertex(focus.firstVertex).y, StripY(20 * 8));
    // The outline runs from 11 × 16 = 176 to 1760 across, and downwards it ends one unit short of
    // the row's lower edge, at 216 instead of 224.
    EXPECT_FLOAT_EQ(Vertex(focus.firstVertex + 2).x, StripX(11 * 16 + 100 * 16 - 16));
    EXPECT_FLOAT_EQ(Vertex(focus.firstVertex + 2).y, StripY(20 * 8 + 8 * 8 - 8));
    EXPECT_EQ(Vertex(focus.firstVertex).colour, 0x80ffffffu);

    choice->flags = 0;
    ZeRndr2DFlush();
    EdUiDrawItem(choice, 10, 20, 100, 0);
    ASSERT_EQ(ZeRndr2DBatchCount(), 3);
    EXPECT_EQ(Batch(2).primitiveType, ZE_2D_LINE_STRIP) << "an open diamond";
    EXPECT_EQ(Batch(2).primitiveCount, 4);
    EdUiItemFree(nullptr, choice);

    // The width of 102 leaves a track of 100 between two end units, so the middle position falls
    // on the whole unit 10 + 1 + 50 = 61, with lines at 60, 61 and 62.
    EdUiSlider* slider = EdUiFloatItemNew(0, EdUiStandardColours, 0, nullptr, 0.0f, 1.0f, 0.5f, "S");
    ZeRndr2DFlush();
    EXPECT_EQ(EdUiDrawItem(slider, 10, 20, 102, 0), 16);
    // Background, glyphs of "S(0.500)", then the tick's three lines at x + 1 + 0.5 × 100 and beside it.
    const int count = ZeRndr2DBatchCount();
    ASSERT_EQ(count, 1 + 8 + 3);
    for (int i = 0; i < 3; ++i) {
        const ZeRndr2DBatch line = Batch(count - 3 + i);
        EXPECT_EQ(line.primitiveType, ZE_2D_LINE_STRIP);
        EXPECT_FLOAT_EQ(Vertex(line.firstVertex).x, StripX((61 + i - 1) * 16));
        // A slider is two lines high, and the tick stands in the second one, from 28 to 36; the
        // label has the first.
        EXPECT_FLOAT_EQ(Vertex(line.firstVertex).y, StripY(28 * 8));
        EXPECT_FLOAT_EQ(Vertex(line.firstVertex + 1).y, StripY(36 * 8));
    }
    // The set call does not clamp the position here, so the draw itself has to leave the tick out.
    EdUiFloatItemSet(slider, 2.0f, 0, 0);
    ZeRndr2DFlush();
    EdUiDrawItem(slider, 10, 20, 102, 0);
    EXPECT_EQ(ZeRndr2DBatchCount(), 1 + 8) << "no tick outside 0 to 1";
    EdUiItemFree(nullptr, slider);
}

TEST_F(EdUiTest, TheWindowDrawsItsTitleRowsAndOutlineAndRecordsTheLastShownItem) {
    // The height is the title, three rows and 4 units more. The fourth row starts at 32, inside
    // the 36, so it is drawn and is the last shown, though it reaches past the bottom.
    EdUiWindow* window = Menu(6, 8 + 3 * 8 + 4, "Ti");
    ZeRndr2DFlush();
    EdUiDraw(window);
    EXPECT_EQ(window->lastShown, ItemAt(window, 3)) << "a row starting inside the window is drawn";
    const ZeRndr2DBatch title = Batch(0);
    EXPECT_EQ(Vertex(title.firstVertex).colour, Ze2DSwapRedBlue(0x80000000u));
    EXPECT_FLOAT_EQ(Vertex(title.firstVertex + 3).y, PixelY(78 * 8));
    // The outline is the last thing drawn, so it is always the final batch, however many glyphs
    // came before it.
    const ZeRndr2DBatch outline = Batch(ZeRndr2DBatchCount() - 1);
    EXPECT_EQ(outline.primitiveType, ZE_2D_LINE_STRIP);
    EXPECT_FLOAT_EQ(Vertex(outline.firstVertex + 2).y, StripY((70 + 36) * 8)) << "items left over: the height given";
    EdUiDelete(window);
}

// A window taller than its title and rows (the editors give their pages room for more) is framed under its
// last row, not at the height it was given.
TEST_F(EdUiTest, AWindowWhoseItemsAllShowIsFramedUnderItsLastRow) {
    EdUiWindow* window = Menu(3, 300, "Ti");
    ZeRndr2DFlush();
    EdUiDraw(window);
    EXPECT_EQ(window->lastShown, window->last);
    const ZeRndr2DBatch outline = Batch(ZeRndr2DBatchCount() - 1);
    ASSERT_EQ(outline.primitiveType, ZE_2D_LINE_STRIP);
    EXPECT_FLOAT_EQ(Vertex(outline.firstVertex).y, StripY(70 * 8));
    // 70 + 8 + 24 = 102, far above the 370 that the given height of 300 would make.
    EXPECT_FLOAT_EQ(Vertex(outline.firstVertex + 2).y, StripY((70 + 8 + 3 * 8) * 8)) << "the title and three rows";
    EdUiDelete(window);
}

}  // namespace
