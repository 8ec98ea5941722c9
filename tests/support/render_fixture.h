// The render tier's material, texture and texture-animation modules over a device core on the null back
// end (made once for the suite's cases, support/shared_d3d_device.h), with the data and user folders in a
// throw-away folder. The plane passes draw through a recorder (the item drawing is the render queue's);
// an item's depth is the z of its matrix's translation row.
#pragma once

#include <vector>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"
#include "engine/render/zecamera.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zetexanim.h"
#include "platform/paths.h"
#include "support/d3d_fixture.h"

class RenderTest : public SharedD3DCoreTest {
protected:
    void SetUp() override {
        D3DCoreTest::SetUp();
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.Path().c_str());
        ASSERT_TRUE(SharedD3DDeviceTake());
        ZeMtlInit();
        ZeTexInit();
        ZeTexAnimInit();
        ZeCameraModuleReset();  // each case starts from the first camera, whatever the last case set
        static const ZeMtlItemCalls calls = {RecordDraw, MatrixDepth};
        ZeMtlSetItemCalls(&calls);
        Drawn().clear();
        NullD3DClearLog();
        reports.Clear();
    }
    void TearDown() override {
        ZeMtlSetItemCalls(nullptr);
        ZeMtlSetZTestOverride(0, 1);
        ZeMtlSetZWriteOverride(0, 1);
        ZeMtlSetZFuncOverride(0, D3DCMP_LESSEQUAL);
        ZeMtlClearBuckets();
        ZeTexReleaseAll();
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
        SharedD3DCoreTest::TearDown();
    }

    // The items the passes drew since the set-up, in order.
    static std::vector<ZeRndrGeomItem*>& Drawn() {
        static std::vector<ZeRndrGeomItem*> drawn;
        return drawn;
    }
    static int RecordDraw(ZeRndrGeomItem* item) {
        Drawn().push_back(item);
        return 0;
    }
    static float MatrixDepth(const ZeRndrGeomItem* item) { return item->matrix ? item->matrix->m[3][2] : 0.0f; }

    static DWORD RenderState(D3DRENDERSTATETYPE state) {
        DWORD value = 0;
        ZeD3DDevice->GetRenderState(state, &value);
        return value;
    }
    static DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
        DWORD value = 0;
        ZeD3DDevice->GetTextureStageState(stage, type, &value);
        return value;
    }
    static DWORD SamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) {
        DWORD value = 0;
        ZeD3DDevice->GetSamplerState(sampler, type, &value);
        return value;
    }
    // The texture bound to a stage (no reference kept).
    static IDirect3DBaseTexture9* BoundTexture(DWORD stage) {
        IDirect3DBaseTexture9* texture = nullptr;
        ZeD3DDevice->GetTexture(stage, &texture);
        if (texture) texture->Release();
        return texture;
    }

    TempDir dir;
};
