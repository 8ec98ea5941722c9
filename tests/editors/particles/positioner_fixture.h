// The Particle Positioner tests' set-up: a General list ("spark", "smoke") and the played world's Level
// list ("fount", placed at x 0; a "spark" placed at x 10), restarted by the editor, with the mode opened
// and entered; and
// the helpers that press, slide and close page items as the toolkit does.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editors/particles/particlepages.h"
#include "editors/particles/particlepositioner.h"
#include "editors/toolkit/edui.h"
#include "engine/pc/zepad.h"
#include "particles_fixture.h"

namespace positioner {

struct Pad {
    ZePad pad{};
    const ZePad* Frame(int held) {
        pad.previous = pad.buttons;
        pad.buttons = held;
        pad.pressed = held & ~pad.previous;
        return &pad;
    }
};

inline EdUiItem* Item(EdUiWindow* window, const std::string& label) {
    for (EdUiItem* item = window ? window->first : nullptr; item; item = item->next)
        if (item->label && label == item->label) return item;
    return nullptr;
}

inline std::vector<std::string> Labels(EdUiWindow* window) {
    std::vector<std::string> labels;
    for (EdUiItem* item = window ? window->first : nullptr; item; item = item->next)
        labels.push_back(item->label ? item->label : "");
    return labels;
}

// Presses an item as the toolkit does (toggles flip, choices go on), then calls it.
inline void Press(EdUiWindow* window, const std::string& label) {
    EdUiItem* item = Item(window, label);
    ASSERT_NE(item, nullptr) << label;
    EdUiItemSelect(window, item);
    const EdUiButton* button = EdUiAsButton(item);
    ASSERT_NE(button, nullptr) << label;
    if (button->callback) button->callback(window, item, 0);
}

// Moves a slider to the value as its window's input does: the store is given the slider's window.
inline void Slide(EdUiWindow* window, const std::string& label, float value) {
    EdUiItem* item = Item(window, label);
    ASSERT_NE(item, nullptr) << label;
    EdUiFloatItemSet(item, value, 0, 0);
    EdUiAsSlider(item)->callback(window, item, 0);
}

inline EdUiWindow* Innermost(EdUiWindow* window) {
    while (window && window->child) window = window->child;
    return window;
}

// Closes the innermost window of the chain as triangle does.
inline void CloseInnermost(EdUiWindow* window) {
    EdUiWindow* page = Innermost(window);
    EdUiWindow* parent = page->parent;
    EdUiCloseChild(page);
    if (page->close) page->close(page, parent);
}

inline std::string Name(const DebrisType* t) { return t ? std::string(t->name, strnlen(t->name, 16)) : "(none)"; }

inline PtlDescription Types(std::initializer_list<const char*> names) {
    PtlDescription d;
    for (const char* name : names) d.types.push_back(PtlSparkType(name));
    return d;
}

}  // namespace positioner
using namespace positioner;

class PositionerTest : public ParticlesTest {
protected:
    void SetUp() override {
        ParticlesTest::SetUp();
        EdUiReset();
        ASSERT_EQ(Load(Types({"spark", "smoke"}), PARTICLE_LIST_GENERAL), 0);
        PtlDescription level = Types({"fount"});
        level.withPlacements = true;
        for (float x : {0.0f, 10.0f}) {
            PtlPlacement p;
            p.position[0] = x;
            p.type = x == 0.0f ? "fount" : "spark";
            level.placements.push_back(p);
        }
        ASSERT_EQ(LoadPlayed(level), 2);
        // The load leaves the "spark" placement an orphan (its type is the General list's); the editor's
        // restart, as after its "Load all", binds it by name and starts the played list.
        ParticlePlacementsRestart();
        ParticlePositionerDef.open();
        ParticlePositionerDef.enter();
        options = ParticlePositioner.options;
        ASSERT_NE(options, nullptr);
        ParticlePositioner.cursor = ZeVec3{0, 0, 0};
    }
    void TearDown() override {
        ParticlePositionerDef.closeWindow();
        EdUiReset();
        ParticlesTest::TearDown();
    }
    int Run(int held) { return ParticlePositionerDef.update(1.0f / 60.0f, pad.Frame(held)); }
    void Tap(int held) {
        Run(held);
        Run(held & (ZE_PAD_SELECT | ZE_PAD_L2));
    }
    EdUiWindow* Open(EdUiWindow* from, const std::string& label) {
        Press(from, label);
        return from->child;
    }
    void CloseAll() {
        while (options->child) CloseInnermost(options);
    }
    static int Current() { return ParticlePositioner.currentType; }
    // The type choices a page offers (its items after any plain ones).
    static std::vector<std::string> Choices(EdUiWindow* page) {
        std::vector<std::string> names;
        for (EdUiItem* item = page ? page->first : nullptr; item; item = item->next)
            if (item->kind == EDUI_KIND_CHOICE) names.push_back(item->label);
        return names;
    }

    EdUiWindow* options = nullptr;
    Pad pad;
};

