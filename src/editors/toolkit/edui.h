// The editor window toolkit: windows that are menus of items, opened one inside another as a chain and
// driven by player 1's pad. Only the innermost window of a chain takes input; triangle closes it. Every
// editor page is built from these records: a window (EdUiWindowNew), items appended in display order
// (EdUiAddItem), then EdUiUpdate once a frame and EdUiDraw from the mode's draw.
//
// Units: positions and sizes are toolkit units; the 2D layer receives x × 16 and y × 8 (sixteenths of its
// virtual 640 × 224 screen), so the toolkit screen is 640 × 448. Colours are 0xAABBGGRR. Text metrics
// come from the current font: H its height in 2D units, the line L = (H + (H >> 2)) >> 3 toolkit units,
// and the pen sits T = (L × 8 − H) >> 1 below a row's top (the glyphs hang from the pen).
//
// Records live in memory only (ZeMemAlloc). Main thread only.
#pragma once

#include <cstdint>

struct ZeFont;
struct ZePad;
struct EdUiWindow;
struct EdUiItem;

// Window flags.
enum : uint32_t {
    EDUI_WINDOW_PINNED = 1,  // left and right do not move the window
};

// Item flags.
enum : uint8_t {
    EDUI_ON = 1,        // the alternate colours of a button, the filled marker of a choice or toggle
    EDUI_INACTIVE = 2,  // the item takes no input
};

// Label alignment.
enum : int8_t {
    EDUI_ALIGN_LEFT = 0,
    EDUI_ALIGN_RIGHT = 1,
    EDUI_ALIGN_CENTRE = 2,
};

// Item kinds. Pages make items with the constructors, never by number.
enum EdUiKind : int32_t {
    EDUI_KIND_BUTTON = 0,
    EDUI_KIND_TEXT = 1,
    EDUI_KIND_CHOICE = 2,
    EDUI_KIND_TOGGLE = 3,
    EDUI_KIND_LABEL = 4,         // a row that takes no input
    EDUI_KIND_COLOUR_FIELD = 5,  // the colour picker's hue and brightness field
    EDUI_KIND_FLOAT = 6,
    EDUI_KIND_SWATCH = 7,        // shows the picker's hue, saturation and value
    EDUI_KIND_GREY_SWATCH = 8,   // shows the picker's grey value
    EDUI_KIND_INT = 9,           // a float slider drawn and delivered as a whole number
    EDUI_KIND_PRESET = 10,       // a hue preset of the ramp pop-up
    EDUI_KIND_GREY_PRESET = 11,  // a grey preset of the ramp pop-up
    EDUI_KIND_BAR = 12,
    EDUI_KIND_RAMP = 13,
    EDUI_KIND_POINT_PAD = 14,
    EDUI_KIND_TEXTURE_SELECT = 15,
};

// Pad buttons the toolkit reads (the pad record's bits).
enum : int32_t {
    EDUI_PAD_L2 = 0x0001,
    EDUI_PAD_R2 = 0x0002,
    EDUI_PAD_L1 = 0x0004,
    EDUI_PAD_R1 = 0x0008,
    EDUI_PAD_TRIANGLE = 0x0010,
    EDUI_PAD_CIRCLE = 0x0020,
    EDUI_PAD_CROSS = 0x0040,
    EDUI_PAD_SQUARE = 0x0080,
    EDUI_PAD_SELECT = 0x0100,
    EDUI_PAD_START = 0x0800,
    EDUI_PAD_UP = 0x1000,
    EDUI_PAD_RIGHT = 0x2000,
    EDUI_PAD_DOWN = 0x4000,
    EDUI_PAD_LEFT = 0x8000,
};

enum {
    EDUI_TEXT_BUFFER = 256,  // a text field's buffer: at most 255 characters and the terminator
    EDUI_TEXT_MAX = 255,
    EDUI_MARGIN = 5,         // the margin the editors fit their windows with
    EDUI_PAGE_X = 70,        // where every editor window opens
    EDUI_PAGE_Y = 70,
    EDUI_CHILD_DX = 10,      // a child window sits at its parent's x + 10, y + 40
    EDUI_CHILD_DY = 40,
    EDUI_SCREEN_WIDTH = 640,  // the toolkit screen in toolkit units
    EDUI_SCREEN_HEIGHT = 448,
};

// A window's close routine: given the window and the parent it was detached from (or null).
typedef void (*EdUiCloseRoutine)(EdUiWindow* window, EdUiWindow* parent);
// An item's caller routine: given the window, the item and the held buttons.
typedef void (*EdUiCallback)(EdUiWindow* window, EdUiItem* item, int held);
// Item routines. Input and update return non-zero when they consumed the input; draw returns the item's
// height in toolkit units (the window is null when EdUiDrawItem calls it).
typedef int (*EdUiInputRoutine)(EdUiWindow* window, EdUiItem* item, int held, int pressed);
typedef int (*EdUiUpdateRoutine)(EdUiWindow* window, EdUiItem* item, float frameTime, const ZePad* pad);
typedef int (*EdUiDrawRoutine)(EdUiWindow* window, EdUiItem* item, int x, int y, int width);
typedef void (*EdUiFreeRoutine)(EdUiWindow* window, EdUiItem* item);

// A window or menu: one allocation holding the record and its title text.
struct EdUiWindow {
    EdUiItem* first;
    EdUiItem* last;
    EdUiItem* current;    // the focused item; null means the first
    EdUiItem* top;        // the first item shown
    EdUiItem* lastShown;  // the last item that fitted at the last draw; null until drawn
    int x, y, width, height;
    ZeFont* font;
    EdUiCloseRoutine close;
    const char* title;    // the text stored after the record, or null
    uint32_t flags;       // EDUI_WINDOW_...
    EdUiWindow* child;    // at most one
    EdUiWindow* parent;
};

// The fields every item kind starts with. Each kind extends it with its own fields and its callback.
struct EdUiItem {
    EdUiItem* next;
    EdUiItem* previous;
    int32_t kind;         // EdUiKind
    intptr_t id;          // the caller's value (an index, a code, a window or an item)
    uint8_t flags;        // EDUI_ON, EDUI_INACTIVE
    int8_t alignment;     // EDUI_ALIGN_...; every constructor sets centred
    int32_t group;        // choices of one group in a window go off together
    int x, y;             // where the item was last drawn
    char* label;          // an owned copy, or null
    uint32_t colours[4];  // text, text when on, background, background when on
    EdUiInputRoutine input;
    EdUiUpdateRoutine update;
    EdUiDrawRoutine draw;
    EdUiFreeRoutine free;
};

// Buttons, choices, toggles, labels (and the colour swatches, which extend it).
struct EdUiButton : EdUiItem {
    EdUiCallback callback;
};

// A text field, edited on an on-screen keyboard in a window of its own.
struct EdUiText : EdUiItem {
    char buffer[EDUI_TEXT_BUFFER];  // the text, always terminated
    int32_t column, row;            // the keyboard key (row 0 to 3)
    int32_t cursor;                 // 0 to the text's length
    int16_t editing;                // non-zero on the editing copy
    int16_t maxLength;              // 0 to 255
    EdUiCallback callback;
    char* format;                   // an owned copy; "%s" at creation
    int32_t twoLine;                // label and value on two centred lines
};

// Float and integer sliders.
struct EdUiSlider : EdUiItem {
    float position;  // (value − minimum) / range, 0 to 1
    float value;
    float minimum;
    float range;     // the maximum is minimum + range
    int32_t displayCounter;
    char* format;    // an owned copy: "(%1.03f)" at creation ("%d" for an integer slider)
    float step;      // 0.001 at creation (1.0 for an integer slider)
    EdUiCallback callback;
};

// The standard colours of every editor page: black text, blue text when on, grey background, dark grey
// background when on, all at half alpha.
extern const uint32_t EdUiStandardColours[4];

// ---------------------------------------------------------------------------------------------------
// Checked casts: the item as its kind's record, or null when it is another kind (or null).

EdUiButton* EdUiAsButton(EdUiItem* item);  // kinds 0, 2, 3, 4, 7, 8
EdUiText* EdUiAsText(EdUiItem* item);      // kind 1
EdUiSlider* EdUiAsSlider(EdUiItem* item);  // kinds 6 and 9

// ---------------------------------------------------------------------------------------------------
// Windows.

// A cleared window with the fields given and the title copied (null: no title). Null when out of memory.
EdUiWindow* EdUiWindowNew(int x, int y, int width, int height, ZeFont* font, EdUiCloseRoutine close,
                          const char* title);
// Appends the item (the first item of an empty list), makes the window's top its first item and forgets
// the last shown item, and records it as the last added item; the current item stays. A null item is
// ignored; an item given with no window is freed. Returns the item (null when it was freed or null).
EdUiItem* EdUiAddItem(EdUiWindow* window, EdUiItem* item);
// Attaches child to the innermost window of window's chain. Returns 1, or 0 when the child already has a
// parent (or either is null). Callers place the child at the parent's x + 10, y + 40.
int EdUiOpenChild(EdUiWindow* window, EdUiWindow* child);
// Detaches the window's own child chain first (each detached window's close routine is not called), then
// the window from its parent. Returns 1, or 0 when it has no parent.
int EdUiCloseChild(EdUiWindow* window);
// Calls each item's free routine from the first to the last, then clears the item links.
void EdUiFreeItems(EdUiWindow* window);
// Closes the window's child chain (innermost first, each detached and its close routine called with its
// former parent), detaches the window from its parent, frees its items and the window. Every toolkit
// reference into it is cleared.
void EdUiDelete(EdUiWindow* window);
// Width = margin + the widest of the title and the items, measured in the window's font.
void EdUiWindowFitWidth(EdUiWindow* window, int margin);
// The input step of a window chain: only the innermost window reacts. Returns 0.
int EdUiUpdate(EdUiWindow* window, float frameTime, const ZePad* pad);
// Draws the window chain, parents first, each in its own font: title row, the items from the top item
// down while they start inside the window (the current item focused), and the outline.
void EdUiDraw(EdUiWindow* window);
// Draws an item with its draw routine; focused, with the focus outline. Returns its height.
int EdUiDrawItem(EdUiItem* item, int x, int y, int width, int focused);
// Called after every drawn item; does nothing.
void EdUiDrawItemFinish(EdUiItem* item, int x, int y, int width, int height);

// ---------------------------------------------------------------------------------------------------
// Items. Each constructor returns null when out of memory; callers append whatever they got.

EdUiButton* EdUiItemNew(intptr_t id, const uint32_t colours[4], int on, int group, EdUiCallback callback,
                        const char* label);
EdUiButton* EdUiChoiceItemNew(intptr_t id, const uint32_t colours[4], int on, int group, EdUiCallback callback,
                              const char* label);
EdUiButton* EdUiToggleItemNew(intptr_t id, const uint32_t colours[4], int on, int group, EdUiCallback callback,
                              const char* label);
// A plain row that takes no input.
EdUiButton* EdUiLabelItemNew(intptr_t id, const uint32_t colours[4], const char* label);
EdUiText* EdUiTextItemNew(intptr_t id, const uint32_t colours[4], EdUiCallback callback, const char* label);
// Calls the callback once with (null window, item, 0) when there is one.
EdUiSlider* EdUiFloatItemNew(intptr_t id, const uint32_t colours[4], int group, EdUiCallback callback,
                             float minimum, float range, float value, const char* label);
// A slider of step 1.0 drawn as a whole number; callbacks truncate its value. Calls the callback once
// like the float slider.
EdUiSlider* EdUiIntItemNew(intptr_t id, const uint32_t colours[4], int group, EdUiCallback callback, int minimum,
                           int range, int value, const char* label);
void EdUiFloatItemSetFormat(EdUiItem* item, const char* format);
void EdUiFloatItemSetStep(EdUiItem* item, float step);
// Sets the value and position; show sets the display counter to 60; notify calls the callback with
// (null, item, 0).
void EdUiFloatItemSet(EdUiItem* item, float value, int show, int notify);
// The slider's value truncated to a whole number (within int's range).
int EdUiIntItemValue(const EdUiItem* item);
// Replaces the label with an owned copy; null clears it.
void EdUiItemSetText(EdUiItem* item, const char* text);
// The text field's text (cut to its maximum), maximum (0 to 255) and value format (null: "%s").
void EdUiTextItemSetText(EdUiItem* item, const char* text);
void EdUiTextItemSetMax(EdUiItem* item, int maxLength);
void EdUiTextItemSetFormat(EdUiItem* item, const char* format);
// A toggle flips its on bit; a choice goes on and the other choices of its group in the window go off; a
// button stays as it is.
void EdUiItemSelect(EdUiWindow* window, EdUiItem* item);

// Item callbacks: the item's id is a prepared window, opened as the item's window's child at the item's
// x + 10 and y = min(50, 448 − its height), the item's on bit cleared; and the closing of the item's
// window's child.
void EdUiOpenSubmenu(EdUiWindow* window, EdUiItem* item, int held);
void EdUiCloseSubmenu(EdUiWindow* window, EdUiItem* item, int held);

// The text field's editing window "Edit" (titled with the field's label) as the field's window's child,
// holding one editing copy of the field; its accept (triangle) is EdUiTextEditAccept: the text goes back
// into the field (the copy's id), the field's callback runs with (the field's window, field, held), and the
// editing window is closed and deleted.
EdUiWindow* EdUiTextEditStart(EdUiWindow* window, EdUiItem* item);
void EdUiTextEditAccept(EdUiWindow* window, EdUiItem* item, int held);
// The editing cursor: a line one row high after the part of the text before the cursor (x, y the pen in
// 2D units).
void EdUiTextCursorDraw(const char* text, int cursor, float x, float y, uint32_t colour);

// The common item routines, for the kinds built on them.
int EdUiButtonUpdate(EdUiWindow* window, EdUiItem* item, float frameTime, const ZePad* pad);
int EdUiPlainRowDraw(EdUiWindow* window, EdUiItem* item, int x, int y, int width);
void EdUiItemFree(EdUiWindow* window, EdUiItem* item);
// Clears a record of size bytes from the allocator and fills the common fields: kind, id, colours,
// centred, the common free routine. Null when out of memory.
EdUiItem* EdUiItemAlloc(int size, int32_t kind, intptr_t id, const uint32_t colours[4]);

// ---------------------------------------------------------------------------------------------------
// The message box: one "Message" window at a time, under the innermost window of parent's chain. Kind 1
// (success) writes in green, anything else in red. A second message replaces the first. Returns the
// window, or null when it could not be made or attached.
EdUiWindow* EdUiMessageBox(EdUiWindow* parent, const char* text, int kind);

// ---------------------------------------------------------------------------------------------------
// Metrics, fonts and materials.

// L and T of the current font (0 without one).
int EdUiLineHeight();
int EdUiTextOffset();
// The widest line of a text in the current font, in toolkit units (its 2D width / 16); 0 without a
// font. The widest width and the height (toolkit rows) are also left in EdUiExtentWidth and
// EdUiExtentHeight.
float ZeFontTextExtent(const char* text);
extern float EdUiExtentWidth;
extern float EdUiExtentHeight;
// The editor font "stuff\tamo_font_06": the toolkit's own, loaded at its first use and kept until
// EdUiEditorFontRelease; null when the file is missing (reported once) or bad (no text is printed).
ZeFont* EdUiEditorFont();
// Frees the editor font while the device that holds its page is still up (the editors' shut-down); the
// next use loads it again.
void EdUiEditorFontRelease();

// ---------------------------------------------------------------------------------------------------
// Toolkit state.

// The last item appended to any window (pages make it current).
EdUiItem* EdUiLastAdded();
// The innermost window of the last input step's chain, or null.
EdUiWindow* EdUiInputWindow();
// The open message box, or null.
EdUiWindow* EdUiMessageWindow();
// Forgets every toolkit state (timers, the last added item, the windows it points to) without freeing.
void EdUiReset();
