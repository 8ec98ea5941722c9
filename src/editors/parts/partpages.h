// The PART Editor's pages: the options window with its eight top pages and the pages under them, each a
// window of items bound to the current type's fields (a page opened with no current type opens nothing,
// but for the data, type list and scale pages). Pages open as their caller's child at its x + 10, y + 40
// and close with the toolkit's back action.
#pragma once

#include <cstdint>

struct EdUiWindow;
struct EdUiItem;

// Opens the options window "Options" (built once per open of the mode).
void PartPagesOptionsOpen();
// Closes the pages under the options window; with deleteOptions the options window too.
void PartPagesClose(int deleteOptions = 1);

// The top pages, as item callbacks (tests open them directly with the options window as the caller).
void PartPageDataMenu(EdUiWindow* window, EdUiItem* item, int held);
void PartPageEmitterType(EdUiWindow* window, EdUiItem* item, int held);
void PartPageInstanceSettings(EdUiWindow* window, EdUiItem* item, int held);
void PartPageInstanceSelect(EdUiWindow* window, EdUiItem* item, int held);
void PartPageEmitterSettings(EdUiWindow* window, EdUiItem* item, int held);
void PartPageDebrisSettings(EdUiWindow* window, EdUiItem* item, int held);
void PartPageAttachedSounds(EdUiWindow* window, EdUiItem* item, int held);
void PartPageSuperScale(EdUiWindow* window, EdUiItem* item, int held);

// Adds a type to a list (0 General, 1 Level): the first record not in use, named "New<index>", prepared
// and made current. -> its index, -1 when none is free or the Level list has no slot (reported).
int PartTypeAdd(int list);
// Renames the current type and its emitters (at most 15 characters). -> 1, or 0 for an empty name or one
// another type of its slot has ("Name Duplicate").
int PartTypeRename(const char* name);
// The type's null instance switched on (9999 first, kept off-screen, no count) or off (no instance).
void PartTypeNullInstance(int on);
// Adds (on) or removes an instance of a scene kind (0 the slot's scene, 1 things). -> 1 done, 0 refused
// (eight are set, or it is not held).
int PartTypeInstanceSet(int instance, int sceneKind, int on);
// The message the PART Editor shows: under its options window while it is open, else EditorMessageShow.
void PartEditorMessage(int success, const char* text);
