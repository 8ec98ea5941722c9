// The texture table on the null device: set-up, entries, bitmaps, ".pnt" materials, binding, the
// back-buffer texture across a device reset and the texture stack.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zemem.h"
#include "support/images.h"
#include "support/render_fixture.h"

namespace {

// Runs each test on the null device with the texture table set up, and adds two ways to look at
// results: the pixels of a device texture, read back through a lock, and the raw bytes of a loaded
// bitmap's description.
class Textures : public RenderTest {
protected:
    // The pixel bytes of a level-0 surface, row by row.
    static std::vector<uint32_t> Pixels(IDirect3DTexture9* texture) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        D3DLOCKED_RECT locked{};
        std::vector<uint32_t> pixels;
        // A failed lock gives an empty list, which no expected picture matches, so the comparison
        // in the test reports it.
        if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return pixels;
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x) {
                uint32_t p;
                // Steps by the surface's pitch, which may be larger than the visible row. Four
                // bytes are read per pixel, so this suits 32-bit formats and no others.
                memcpy(&p, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
                pixels.push_back(p);
            }
        texture->UnlockRect(0);
        return pixels;
    }
    static std::string Bytes(const ZeTexDesc& desc, int count) {
        // The count is passed on, so zero bytes in the pixel data are kept instead of ending the
        // string.
        return std::string(reinterpret_cast<const char*>(desc.pixels.get()), count);
    }
};

TEST_F(Textures, InitMakesTheBackBufferFirstAndStandsInForMissingReferences) {
    EXPECT_EQ(ZeTexBackBufferTid(), 1);
    EXPECT_EQ(ZeTexGetType(1), 28);
    EXPECT_EQ(ZeTexGetWidth(1), 1024);
    EXPECT_EQ(ZeTexGetHeight(1), 768);
    ASSERT_NE(ZeTexBackBufferSurface(), nullptr);
    D3DSURFACE_DESC level{};
    ZeTexGetD3DTexture(1)->GetLevelDesc(0, &level);
    // Render targets have to live in the default pool, which is why this texture must be released
    // and made again around a device reset.
    EXPECT_EQ(level.Pool, static_cast<D3DPOOL>(D3DPOOL_DEFAULT));
    EXPECT_EQ(level.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));

    // No data: the white stand-in binds for id 0, and it is white.
    ZeTexSetStageTexture(0, 0);
    IDirect3DTexture9* white = static_cast<IDirect3DTexture9*>(BoundTexture(0));
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(Pixels(white), (std::vector<uint32_t>{0xFFFFFFFFu}));

    // The first texture loaded is id 2; the missing references are not reported a second time.
    dir.Write("pic.dds", BuildDds(1, 1, 1, "A8R8G8B8", false, std::string("\x10\x20\x30\x40", 4)));
    // Id 1 belongs to the back buffer, so the first load gets 2.
    EXPECT_EQ(ZeTexLoadDDS("pic.dds"), 2);
    reports.Clear();
    // A second set-up keeps what is in the table: "pic" is still found as 2, and the two live
    // entries are the back buffer and that picture.
    ZeTexInit();
    EXPECT_EQ(reports.Count("a 1 x 1"), 0);
    EXPECT_EQ(ZeTexLoadNamed("pic"), 2);
    EXPECT_EQ(ZeTexLiveCount(), 2);

    // References found in the data are loaded in their formats.
    dir.Write("pc/stuff/ref_white.dds", BuildDds(1, 1, 1, "A8R8G8B8", false, std::string("\xFF\xFF\xFF\xFF", 4)));
    ZeTexInit();
    ZeTexSetStageWhite(0);
    D3DSURFACE_DESC reference{};
    static_cast<IDirect3DTexture9*>(BoundTexture(0))->GetLevelDesc(0, &reference);
    // The file holds 32-bit pixels, yet the reference is made as R5G6B5: its format is chosen by
    // the set-up, not taken from the file.
    EXPECT_EQ(reference.Format, static_cast<D3DFORMAT>(D3DFMT_R5G6B5));
}

TEST_F(Textures, NoIdIsHandedOutTwice) {
    ZeTexDesc desc{};
    desc.type = 4;  // no device texture: the entry is still taken
    const int a = ZeTexCreate(&desc);
    const int b = ZeTexCreate(&desc);
    EXPECT_GT(a, 1);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(ZeTexGetD3DTexture(a), nullptr);

    // Type 2 cannot be made and uses no slot; a load that fails returns 0 and uses no slot.
    desc.type = 2;
    // A failed creation gives back its place. The proof comes below, where the next successful
    // entry is b + 1 in spite of three failures in between.
    EXPECT_EQ(ZeTexCreate(&desc), 0);
    EXPECT_EQ(reports.Count("ZedxTx_CreateTextureFromRGBA24(tex, &tinfo[tid].dds);"), 1);
    EXPECT_EQ(ZeTexLoadDDS("missing.dds"), 0);
    EXPECT_EQ(reports.Count("ZeTexLoadDDS - cannot open \"missing.dds\""), 1);
    dir.Write("bad.dds", "DDS not really");
    EXPECT_EQ(ZeTexLoadDDS("bad.dds"), 0);
    IDirect3DTexture9* made = nullptr;
    ASSERT_EQ(d3dCreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr), D3D_OK);
    desc.type = 3;
    // Enters a texture made elsewhere; the table then returns the same pointer for the new id.
    const int c = ZeTexAddD3D(&desc, made);
    EXPECT_EQ(c, b + 1);
    EXPECT_EQ(ZeTexGetD3DTexture(c), made);

    // Deleting a free entry does nothing; a deleted entry is handed out again.
    const int live = ZeTexLiveCount();
    ZeTexDelete(b);
    // The second delete of the same id must not lower the count again, or live entries would be
    // miscounted.
    ZeTexDelete(b);
    EXPECT_EQ(ZeTexLiveCount(), live - 1);
    desc.type = 5;
    // The lowest free place is taken first, so the deleted id comes back before the table grows
    // any further.
    EXPECT_EQ(ZeTexCreate(&desc), b);

    // A full table gives 0, not id 3,000 a second time.
    desc.type = 4;
    int last = 0;
    while (ZeTexFindFree() < ZE_TEX_TABLE_SIZE) last = ZeTexCreate(&desc);
    // Ids start at 1, so the last valid one is the table size itself and not one less.
    EXPECT_EQ(last, ZE_TEX_TABLE_SIZE);
    reports.Clear();
    EXPECT_EQ(ZeTexCreate(&desc), 0);
    EXPECT_EQ(reports.Count("assert"), 1);
    EXPECT_EQ(ZeTexGetType(ZE_TEX_TABLE_SIZE + 1), 0);
    EXPECT_EQ(reports.Count("assert"), 2);
}

TEST_F(Textures, BitmapsReadRowsAtTheirStrideTopRowFirst) {
    // 3 x 2, 24 bits: 9-byte rows, the file's 12-byte stride.
    BitmapSpec rgb;
    rgb.width = 3;
    rgb.height = 2;
    rgb.pixels = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
    dir.Write("rgb.bmp", BuildBitmap(rgb));
    ZeTexDesc desc{};
    ASSERT_EQ(ZeTexLoadBitmap("rgb.bmp", 0, &desc), 1);
    EXPECT_EQ(desc.type, 2);
    EXPECT_EQ(desc.width, 3);
    EXPECT_EQ(desc.height, 2);
    // Pixels are stored blue, green, red, so 0x010203 becomes 03 02 01. The rows are packed to 9
    // bytes: the 3 filling bytes of each file row are left out, and the first row is the top one
    // although the file stores it last.
    EXPECT_EQ(Bytes(desc, 18),
              std::string("\x03\x02\x01\x06\x05\x04\x09\x08\x07\x0C\x0B\x0A\x0F\x0E\x0D\x12\x11\x10", 18));
    // The memory belongs to the caller. It has to be freed here, before the description is filled
    // again by the next load.
    ZE_FREE(desc.pixels.get());

    // Odd width at 4 bits: rows of 2 bytes; a palette of three colours in red-green-blue order, the
    // missing entries zero; mip levels get their memory (levels 0 to 2 of 3 x 3: 6 + 1 + 0 bytes).
    BitmapSpec nibbles;
    nibbles.width = 3;
    nibbles.height = 3;
    nibbles.bits = 4;
    nibbles.pixels = {1, 2, 0, 2, 1, 0, 0, 0, 2};
    nibbles.palette = {0x112233, 0x445566, 0x778899};
    dir.Write("nibbles.bmp", BuildBitmap(nibbles));
    ASSERT_EQ(ZeTexLoadBitmap("nibbles.bmp", 2, &desc), 1);
    EXPECT_EQ(desc.type, 4);
    EXPECT_EQ(desc.mipLevels, 2);
    // Two pixels share a byte, the left one in the high half. The row 1, 2, 0 becomes 12 00, its
    // last half byte being unused, and three such rows make 6 bytes.
    EXPECT_EQ(Bytes(desc, 6), std::string("\x12\x00\x21\x00\x00\x20", 6));
    const uint8_t* palette = desc.palette.get();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(palette), 12),
              std::string("\x11\x22\x33\x00\x44\x55\x66\x00\x77\x88\x99\x00", 12));
    EXPECT_EQ(palette[12], 0);
    // A 4-bit palette has 16 entries of 4 bytes, so byte 63 is its last. The file gives three
    // colours, and everything from byte 12 on has to be zero.
    EXPECT_EQ(palette[63], 0);
    ZE_FREE(desc.pixels.get());
    ZE_FREE(desc.palette.get());

    // 8 bits, 5 wide (stride 8, rows of 5), written top-down: not flipped.
    BitmapSpec indexed;
    indexed.width = 5;
    indexed.height = 2;
    indexed.bits = 8;
    indexed.topDown = true;
    indexed.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Pixel values go up to 10, so eleven colours are needed for each index to have one.
    indexed.palette = std::vector<uint32_t>(11, 0x808080);
    dir.Write("indexed.bmp", BuildBitmap(indexed));
    ASSERT_EQ(ZeTexLoadBitmap("indexed.bmp", 0, &desc), 1);
    EXPECT_EQ(desc.type, 5);
    EXPECT_EQ(Bytes(desc, 10), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 10));
    ZE_FREE(desc.pixels.get());
    ZE_FREE(desc.palette.get());

    // A 32-bit bitmap with a version-5 header and an alpha mask keeps its alpha.
    BitmapSpec alpha;
    alpha.width = 2;
    alpha.bits = 32;
    alpha.version5Alpha = true;
    alpha.pixels = {0x80102030, 0xFF405060};
    dir.Write("alpha.bmp", BuildBitmap(alpha));
    ASSERT_EQ(ZeTexLoadBitmap("alpha.bmp", 0, &desc), 1);
    EXPECT_EQ(desc.type, 3);
    // The alpha byte comes last: 0x80102030 is stored as 30 20 10 80.
    EXPECT_EQ(Bytes(desc, 8), std::string("\x30\x20\x10\x80\x60\x50\x40\xFF", 8));
    ZE_FREE(desc.pixels.get());

    // The memory twin: one block, the palette behind the pixels as stored.
    const std::string image = BuildBitmap(nibbles);
    ZeTexDesc* memory = ZeTexLoadBitmapMemory(image.data(), static_cast<int>(image.size()));
    ASSERT_NE(memory, nullptr);
    // Three rows of 2 bytes come first, so the palette starts at byte 6 of the same block. Its
    // colours keep the file's order, blue first: 0x112233 begins with 0x33 here, but with 0x11
    // after the load from a file above.
    EXPECT_EQ(memory->palette.get(), memory->pixels.get() + 6);
    EXPECT_EQ(memory->palette.get()[0], 0x33);
    // Pixels, palette and description are released together by this call; freeing the palette on
    // its own would hand back a pointer into the middle of a block.
    ZeTexFreeBitmapDesc(memory);
    ZeTexDesc* fromFile = ZeTexLoadBitmapNew("nibbles.bmp");
    ASSERT_NE(fromFile, nullptr);
    ZeTexFreeBitmapDesc(fromFile);
}

TEST_F(Textures, BadBitmapsAreReportedAndFailTheLoad) {
    BitmapSpec spec;
    spec.width = 4;
    spec.height = 4;
    spec.pixels = std::vector<uint32_t>(16, 0x123456);
    const std::string good = BuildBitmap(spec);
    spec.bits = 16;
    const std::string sixteen = BuildBitmap(spec);
    std::string bigPalette = good;
    // Changes header bytes in place: offset 28 is the bit count, 46 and 47 the number of colours
    // used. 1 + 1 * 256 gives 257, one more than 8 bits can address.
    bigPalette[28] = 8;
    bigPalette[46] = 1;  // 257 colours used
    bigPalette[47] = 1;
    std::string huge = good;
    // The second byte of the width at offset 18. The width was 4, so it becomes 0x7F04, which is
    // 32,516.
    huge[19] = 0x7F;  // 32,516 pixels wide
    struct Case {
        const char* what;
        std::string bytes;
        const char* report;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 1), "is truncated"},
        {"headers cut", good.substr(0, 30), "is not a bitmap"},
        {"bad bit count", sixteen, "ZeTexLoadBitmap:Bad BitCount <16> on loading bitmap <case.bmp>"},
        {"palette larger than its bits", bigPalette, "does not fit the file"},
        {"wider than any texture", huge, "a bitmap is 1 to 16384 pixels each way"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.Clear();
        dir.Write("case.bmp", c.bytes);
        ZeTexDesc desc;
        // Filled with rubbish first, so the null pointer checked below must have been written by
        // the failing load and can't be left over from a cleared variable.
        memset(&desc, 0xAB, sizeof desc);
        EXPECT_EQ(ZeTexLoadBitmap("case.bmp", 0, &desc), 0);
        EXPECT_EQ(desc.pixels.get(), nullptr);
        EXPECT_EQ(reports.Count(c.report), 1) << reports.All();
        // The loader from memory must refuse the same bytes. It comes after the count of reports,
        // so that its own messages don't disturb the check for exactly one.
        EXPECT_EQ(ZeTexLoadBitmapMemory(c.bytes.data(), static_cast<int>(c.bytes.size())), nullptr);
    }
    EXPECT_EQ(ZeTexLoadBitmap("absent.bmp", 0, nullptr), 0);
    EXPECT_STREQ(ZeTexMessage(), "Cannot open file: absent.bmp");
    dir.Write("there.bmp", good);
    // A null description is allowed: the load then just tells whether the file is a good bitmap.
    EXPECT_EQ(ZeTexLoadBitmap("there.bmp", 0, nullptr), 1);
    ZeTexDesc into;
    memset(&into, 0xAB, sizeof into);
    EXPECT_EQ(ZeTexLoadBitmapInto("absent.bmp", &into), 0);
    // The description was filled with 0xAB, so a width of 0 shows that this form clears it even
    // when the file can't be opened.
    EXPECT_EQ(into.width, 0);
}

TEST_F(Textures, PointSpriteNamesLoadTheirDdsWithAMaterial) {
    dir.Write("stuff/particle.dds", BuildDds(4, 4, 1, "DXT3", false, std::string(16, '\0')));
    // The ".pnt" name stands for a ".dds" of the same name, and the backslash path finds the file
    // written with a forward slash. The last argument is the flag that ends up as bit 2 of the
    // material's second attribute word.
    ZeMtl* material = ZeTexLoadPntMaterial(0, "stuff\\particle.pnt", 0, 0x12, 300, 6, 25, 1);
    ASSERT_NE(material, nullptr);
    const int tid = material->tid;
    EXPECT_EQ(tid, 2);
    D3DSURFACE_DESC level{};
    ZeTexGetD3DTexture(tid)->GetLevelDesc(0, &level);
    EXPECT_EQ(level.Format, static_cast<D3DFORMAT>(D3DFMT_DXT3));
    EXPECT_EQ(ZeTexGetType(tid), 25);
    // The entry's width of 256 and its cell value of 255 don't come from the picture, which is 4 x
    // 4.
    EXPECT_EQ(ZeTexGetWidth(tid), 256);
    EXPECT_EQ(ZeTexGetCells(tid), 255);
    uint32_t alphaBits;
    memcpy(&alphaBits, &material->alpha, 4);
    // Compares the bits and not the value, so a neighbouring float fails. The pattern is the float
    // nearest to 0.999.
    EXPECT_EQ(alphaBits, 0x3F7FBE77u);
    EXPECT_EQ(material->attrib.cull(), 2u);
    EXPECT_EQ(material->attrib.alpha(), 2u);
    EXPECT_EQ(material->attrib.zmode(), 2u);
    EXPECT_EQ(material->attrib.word2 & 0x4u, 0x4u);
    EXPECT_EQ(material->sortId, 300);
    EXPECT_EQ(material->diffuse[1], 1.0f);
    // Moved to its key's place.
    EXPECT_EQ(ZeMtlGetLastInPlane(0), material);

    // The other subsystems' six-argument form: flag 0; another type loads as A8R8G8B8.
    ZeMtl* plain = ZeTexLoadPntMaterial("stuff\\particle.pnt", 1, 2, 256, 0, 3);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->attrib.word2 & 0x4u, 0u);
    ZeTexGetD3DTexture(plain->tid)->GetLevelDesc(0, &level);
    // The same DXT3 file gives another device format here, because the format follows the
    // requested type: 25 gave DXT3 above, and 3 gives A8R8G8B8.
    EXPECT_EQ(level.Format, static_cast<D3DFORMAT>(D3DFMT_A8R8G8B8));
    EXPECT_EQ(ZeTexLoadPntMaterial(0, "stuff\\none.pnt", 0, 0, 0, 0, 25, 0), nullptr);
}

TEST_F(Textures, BindRulesOfMaterialsAndStages) {
    ZeTexDesc desc{};
    desc.type = 3;
    desc.width = desc.height = 2;
    const int tid = ZeTexCreate(&desc);
    ZeMtl* material = ZeMtlCreate(1, 0);
    int32_t* scene = static_cast<int32_t*>(ZE_ALLOC(4 * sizeof(int32_t)));
    scene[0] = scene[1] = scene[2] = 0;
    // The id sits at index 3 with zeros before it, so the value 0x8003 in the table below can
    // reach this texture only by taking its low bits as the index.
    scene[3] = tid;
    material->sceneTextures = scene;

    ZeTexSetStageWhite(1);
    IDirect3DBaseTexture9* white = BoundTexture(1);
    // A material's texture id has special values: 0 binds the white texture, -1 the back buffer's,
    // and another value with the top bit set picks from the scene's list. As 16 bits, -1 is 0xFFFF
    // and has the top bit too, so it must be told apart from a list index first.
    struct Case {
        int16_t tid;
        IDirect3DBaseTexture9* bound;
    } cases[] = {
        {0, white},
        {static_cast<int16_t>(tid), ZeTexGetD3DTexture(tid)},
        {-1, ZeTexGetD3DTexture(1)},
        {static_cast<int16_t>(0x8003), ZeTexGetD3DTexture(tid)},
    };
    for (const Case& c : cases) {
        // Empties the stage, so a binding left over from the previous case can't make this one
        // pass.
        d3dSetTexture(0, nullptr);
        material->tid = c.tid;
        ZeTexSetMtlTexture(material);
        EXPECT_EQ(BoundTexture(0), c.bound) << c.tid;
    }
    // Stage binds: 0 the white texture, ids 1 to 3,000, nothing else.
    d3dSetTexture(2, nullptr);
    // An id within the table is accepted even if no texture was made for it, so the largest one
    // brings no report.
    ZeTexSetStageTexture(2, ZE_TEX_TABLE_SIZE);
    EXPECT_EQ(reports.Count("Should not be in here"), 0);
    for (int bad : {-1, ZE_TEX_TABLE_SIZE + 1}) ZeTexSetStageTexture(2, bad);
    EXPECT_EQ(reports.Count("Should not be in here. Throw something at Ferro"), 2);
    ZeTexSetStageTexture(2, 0);
    EXPECT_EQ(BoundTexture(2), white);
    // Taken off the material before the array is freed; otherwise the material would keep a
    // pointer to released memory.
    material->sceneTextures = nullptr;
    ZE_FREE(scene);
}

TEST_F(Textures, ReqSizeTypesAndCells) {
    ZeTexDesc desc{};
    desc.type = 3;
    desc.width = desc.height = 8;
    const int tid = ZeTexCreate(&desc);
    EXPECT_EQ(ZeTexGetReqSize(tid, 0), 0x40000);
    EXPECT_EQ(ZeTexGetReqSize(0), 0);
    EXPECT_EQ(ZeTexGetReqSize(1), 0);
    EXPECT_EQ(reports.Count("Unknown tex type in get req size."), 1);
    EXPECT_EQ(ZeTexHasAlpha(tid), 1);
    ZeTexSetCells(tid, 3, 5);
    // The first value goes into the low 16 bits and the second into the high 16: 3 and 5 give
    // 0x50003.
    EXPECT_EQ(ZeTexGetCells(tid), 3 | 5 << 16);
    EXPECT_EQ(ZeTexTypeBitsPerPixel(4), 4);
    EXPECT_EQ(ZeTexTypePaletteBytes(5), 1024);
    EXPECT_EQ(ZeTexTypeAlphaBits(1), 4);
    // Type 3 uses 4 bytes a pixel, and the last argument counts the levels below the first: 8 x 8,
    // 4 x 4 and 2 x 2 give 256, 64 and 16.
    EXPECT_EQ(ZeTexTypeByteSize(3, 8, 8, 2), 256 + 64 + 16);
    EXPECT_EQ(ZeTexInfoSize(3), 144);
    EXPECT_EQ(ZeTexLoadCubeMap(), 0);
}

TEST_F(Textures, DdsBytesInMemoryBecomeEntries) {
    const int indices[16] = {0, 1, 0, 0, 2, 3};
    const std::string dds = BuildDds(2, 2, 1, "DXT1", false, BuildDxt1Block(0xF800, 0x001F, indices));
    const int tid = ZeTexLoadDDSMemory(dds.data(), static_cast<int>(dds.size()), D3DFMT_DXT1);
    ASSERT_GT(tid, 1);
    EXPECT_EQ(ZeTexGetWidth(tid), 2);
    // A DDS file starts with 128 bytes of mark and header, so 100 bytes end inside the header and
    // no entry is made.
    EXPECT_EQ(ZeTexLoadDDSMemory(dds.data(), 100, D3DFMT_DXT1), 0);
}

// A reset with render targets in the table: every default-pool texture is let go before the device's
// Reset (which fails while any is held) and made again afterwards at the new back-buffer size.
TEST_F(Textures, AResetRemakesTheRenderTargetTextures) {
    ZeTexDesc desc{};
    desc.type = 28;
    desc.width = 64;
    desc.height = 32;
    // Type 28 is also the type of entry 1, so this gives a second render target, one with a size
    // of its own.
    const int target = ZeTexCreate(&desc);
    IDirect3DTexture9* before = ZeTexGetD3DTexture(target);
    ASSERT_NE(before, nullptr);
    // The last release step sees what is still held when the device is reset.
    static int s_heldAtReset;
    // Not 0, so the check for 0 below also fails if the hook was never called.
    s_heldAtReset = -1;
    // The function is passed as a plain pointer, which a lambda can become only if it captures
    // nothing; hence the static variable.
    ZeD3DRegisterDeviceHooks(
        ZED3D_HOOK_SCENES, [] { s_heldAtReset = NullD3DDefaultPoolHeld(ZeD3DDevice, nullptr, 0); }, nullptr);
    NullD3DSetCooperativeLevel(D3DERR_DEVICENOTRESET);
    // The counts below start here, and the log isn't cleared again: the second reset is expected
    // to bring the count to 2.
    NullD3DClearLog();
    ZeWin32CheckDevice();
    EXPECT_EQ(NullD3DCallCount(NULLD3D_RESET), 1);
    EXPECT_EQ(s_heldAtReset, 0);
    EXPECT_NE(ZeTexGetD3DTexture(target), nullptr);
    // A new size resets too, and the back-buffer texture follows it.
    NullD3DSetWindowSize(800, 600);
    ZeD3DSetResolution(800, 600, 0, 1);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_RESET), 2);
    EXPECT_EQ(reports.Count("D3DERR_INVALIDCALL"), 0) << reports.All();
    EXPECT_EQ(ZeD3DDevice->TestCooperativeLevel(), D3D_OK);
    // Fetched again, because the reset replaced the texture and the pointer taken before it is no
    // longer valid.
    IDirect3DTexture9* after = ZeTexGetD3DTexture(target);
    ASSERT_NE(after, nullptr);
    D3DSURFACE_DESC level{};
    after->GetLevelDesc(0, &level);
    // The entry keeps its own 64 pixels through the change of resolution, whereas entry 1 takes
    // the new size of the back buffer.
    EXPECT_EQ(level.Width, 64u);
    EXPECT_EQ(ZeTexGetWidth(1), 800);
    ZeTexGetD3DTexture(1)->GetLevelDesc(0, &level);
    EXPECT_EQ(level.Height, 600u);
    ASSERT_NE(ZeTexBackBufferSurface(), nullptr);
    ZeTexBackBufferSurface()->GetDesc(&level);
    EXPECT_EQ(level.Width, 800u);
}

TEST_F(Textures, TheStackHoldsSixteenValues) {
    EXPECT_EQ(ZeTexStackTop(), 0);
    ZeTexStackPop();  // empty: nothing happens
    for (int i = 1; i <= 17; ++i) ZeTexStackPush(i);
    // Push 17 is reported and dropped. The top stays 16, and the pop after it uncovers 15, so
    // nothing below was overwritten.
    EXPECT_EQ(reports.Count("the texture stack holds 16 values"), 1);
    EXPECT_EQ(ZeTexStackTop(), 16);
    ZeTexStackPop();
    EXPECT_EQ(ZeTexStackTop(), 15);
}

TEST_F(Textures, DebugFillMakesAnEntryMagenta) {
    ZeTexDesc desc{};
    desc.type = 3;
    desc.width = 2;
    desc.height = 2;
    const int tid = ZeTexCreate(&desc);
    ZeTexDebugFillMagenta(tid);
    // Four pixels of full alpha, red 255, green 0 and blue 255. The entry is 32-bit, which the
    // pixel helper needs.
    EXPECT_EQ(Pixels(ZeTexGetD3DTexture(tid)), (std::vector<uint32_t>(4, 0xFFFF00FFu)));
}

}  // namespace
