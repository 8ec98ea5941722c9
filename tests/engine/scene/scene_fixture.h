// Scene and model loads on the null device: the render tier's modules set up, a scene buffer, and the
// fixture writers' files in the data folder.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/zemem.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/scene/zeghg.h"
#include "engine/scene/zegscn.h"
#include "support/render_fixture.h"
#include "support/scene_files.h"

class SceneTest : public RenderTest {
protected:
    static constexpr int BUFFER_BYTES = 2 << 20;

    void SetUp() override {
        RenderTest::SetUp();
        buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
        ASSERT_NE(buffer, nullptr);
        top = buffer;
        end = buffer + BUFFER_BYTES;
        ZeGScnModuleReset(0);
        ZeGScnBufferSetTempArea(nullptr, nullptr);
        baseObjects = ZeGeomDeviceObjectCount();
    }
    void TearDown() override {
        ZeGScnFreeAll();
        ZE_FREE(buffer);
        RenderTest::TearDown();
    }

    ZeGScn* LoadGsc(const std::string& bytes, const char* name = "scene.gsc") {
        dir.Write(name, bytes);
        return ZeGScnLoad(&top, end, name);
    }
    ZeHGobj* LoadGhg(const std::string& bytes, const char* name = "model.ghg") {
        dir.Write(name, bytes);
        return ZeGHGLoad(name, &top, end);
    }
    static void Put32(std::string& bytes, size_t at, int32_t value) { memcpy(&bytes[at], &value, 4); }
    static int32_t Get32(const std::string& bytes, size_t at) {
        int32_t value;
        memcpy(&value, &bytes[at], 4);
        return value;
    }
    // A bound of a loader's checks: bytes(0) is a file with the bounded value at its last valid value,
    // bytes(1) the same file with the value one past it.
    struct LoaderEdge {
        std::string what;
        std::function<std::string(int past)> bytes;
    };
    // The edge of one recorded field of a written file: its last valid value, then the next one (a step on:
    // 1 for a count or an index, a record's size for a reference to a record).
    static LoaderEdge FieldEdge(const FixtureFile& file, const std::string& field, int32_t last, int32_t step = 1) {
        return {field, [file, field, last, step](int past) {
                    std::string bytes = file.bytes;
                    Put32(bytes, file.fields.at(field), last + past * step);
                    return bytes;
                }};
    }
    // Each edge's last valid value loads; one past it is refused with a report, leaving nothing behind.
    template <class Load, class Free>
    void ExpectEdges(const std::vector<LoaderEdge>& edges, Load load, Free free) {
        for (const LoaderEdge& edge : edges) {
            SCOPED_TRACE(edge.what);
            reports.Clear();
            auto* loaded = load(edge.bytes(0));
            EXPECT_NE(loaded, nullptr) << "the last valid value is refused: " << reports.All();
            if (loaded) free(loaded);
            reports.Clear();
            auto* past = load(edge.bytes(1));
            EXPECT_EQ(past, nullptr) << "one past the last valid value loads";
            if (past) free(past);
            EXPECT_FALSE(reports.Lines().empty());
            EXPECT_EQ(ZeGeomDeviceObjectCount(), baseObjects);
        }
    }

    // True when any render plane holds the material.
    static bool Linked(const ZeMtl* material) {
        ZeMtl* const* heads = ZeMtlGetPlaneHeads();
        for (int p = 0; p < ZE_MTL_PLANES; ++p)
            for (const ZeMtl* m = heads[p]; m; m = m->next.get())
                if (m == material) return true;
        return false;
    }

    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;
    uint8_t* end = nullptr;
    int baseObjects = 0;
};
