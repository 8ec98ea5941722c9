// The PART editor tests' set-up: emptied PART tables, world A played with no PART slot, the data and user
// folders in throw-away folders, and helpers that read ParWrite files into the tables.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "actors/parts/partfile.h"
#include "actors/parts/parttypes.h"
#include "editors/editor_world_fixture.h"
#include "editors/parts/partfilewrite.h"
#include "engine/core/zefile_pc.h"
#include "support/capture.h"
#include "support/par_file.h"

class PartEditorTest : public EditorWorldTest {
protected:
    void SetUp() override {
        EditorWorldTest::SetUp();
        PartTypesReset();
    }
    void TearDown() override {
        ZePcFileFailSet(ZE_PC_FAIL_READ | ZE_PC_FAIL_SEEK | ZE_PC_FAIL_CLOSE | ZE_PC_FAIL_WRITE, 0);
        PartTypesReset();
    }

    // Reads a description's file into the tables as a list (0 General, 1 Level). -> the slot.
    static int Read(const ParDescription& description, int level) {
        const ExactBlock exact = ExactBytes(ParWrite(description).bytes);
        return PartFileReadImage(exact.data(), int(exact.size()), "test.par", level, nullptr);
    }
    // The slot's records as the writer encodes them.
    static std::string Encoded(int slot) {
        const int size = PartFileEncode(slot, nullptr, 0);
        std::string bytes(size_t(size > 0 ? size : 0), '\0');
        EXPECT_EQ(PartFileEncode(slot, reinterpret_cast<uint8_t*>(bytes.data()), size), size);
        return bytes;
    }
    // n types named prefix0, prefix1, ... of the null instance.
    static ParDescription Types(int n, const std::string& prefix) {
        ParDescription d;
        for (int i = 0; i < n; ++i) d.types.push_back(ParBoxType(prefix + std::to_string(i), 9999));
        return d;
    }

    ReportCapture reports;
};
