// The extension library subset: matrices, image loading with its bounds checks, surface copy, mip
// filtering and the debug font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "platform/d3d9.h"
#include "platform/d3dx9.h"
#include "platform/glyphs.h"
#include "support/images.h"

namespace {

void ExpectMatrix(const D3DXMATRIX& m, const float (&expected)[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], expected[i][j], 1e-5f) << "row " << i << " column " << j;
}

TEST(D3DXMath, ProjectionsAndLookAtAreLeftHandedRowVectorMatrices) {
    D3DXMATRIX m;
    D3DXMatrixPerspectiveFovLH(&m, (float)M_PI / 2, 2.0f, 1.0f, 11.0f);
    ExpectMatrix(m, {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.1f, 1}, {0, 0, -1.1f, 0}});

    D3DXMatrixOrthoLH(&m, 4.0f, 4.0f, 0.2f, 20.0f);
    ExpectMatrix(m, {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 1 / 19.8f, 0}, {0, 0, -0.2f / 19.8f, 1}});

    D3DXVECTOR3 eye = {0, 0, -5}, at = {0, 0, 0}, up = {0, 1, 0};
    D3DXMatrixLookAtLH(&m, &eye, &at, &up);
    ExpectMatrix(m, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}});

    // The bloom quad's matrix: scaling, then the view, then the projection.
    D3DXMATRIX scaling, view = m, projection, product;
    D3DXMatrixOrthoLH(&projection, 4.0f, 4.0f, 0.2f, 20.0f);
    D3DXMatrixScaling(&scaling, 2, 2, 1);
    D3DXMatrixMultiply(&product, &view, &projection);
    D3DXMatrixMultiply(&product, &scaling, &product);
    D3DXVECTOR3 corner = {1, 1, 0}, projected;
    D3DXVec3TransformCoord(&projected, &corner, &product);
    EXPECT_NEAR(projected.x, 1.0f, 1e-5f);
    EXPECT_NEAR(projected.y, 1.0f, 1e-5f);

    D3DXMATRIX rotation, inverse, identity;
    D3DXMatrixRotationY(&rotation, 0.7f);
    rotation.m[3][0] = 3.0f;
    ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &rotation), nullptr);
    D3DXMatrixMultiply(&identity, &rotation, &inverse);
    ExpectMatrix(identity, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    D3DXMATRIX singular;
    D3DXMatrixScaling(&singular, 1, 0, 1);
    EXPECT_EQ(D3DXMatrixInverse(&inverse, nullptr, &singular), nullptr);
}

class D3DXImages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlatBackEndSelect(PLAT_D3D, "null"));
        NullD3DResetScript();
        NullD3DRecordDraws(1);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.Windowed = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
    }
    void TearDown() override {
        EXPECT_EQ(device->Release(), 0u);
        d3d->Release();
    }
    // The pixels of level 0 of a texture, read through a system-memory A8R8G8B8 copy.
    uint32_t Pixel(IDirect3DTexture9* texture, int x, int y) {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(0, &desc);
        IDirect3DTexture9* copy = nullptr;
        EXPECT_EQ(
            device->CreateTexture(desc.Width, desc.Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
            D3D_OK);
        IDirect3DSurface9 *from = nullptr, *to = nullptr;
        texture->GetSurfaceLevel(0, &from);
        copy->GetSurfaceLevel(0, &to);
        EXPECT_EQ(D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE, 0),
                  D3D_OK);
        D3DLOCKED_RECT locked;
        to->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        uint32_t value = ((uint32_t*)((uint8_t*)locked.pBits + y * locked.Pitch))[x];
        to->UnlockRect();
        from->Release();
        to->Release();
        copy->Release();
        return value;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

std::string Words(std::initializer_list<uint32_t> words) {
    std::string s(words.size() * 4, '\0');
    size_t i = 0;
    for (uint32_t w : words) memcpy(&s[4 * i++], &w, 4);
    return s;
}

TEST_F(D3DXImages, DdsLevelsLoadAsStoredAndMissingLevelsAreFiltered) {
    // 2x2 A8R8G8B8 with two levels: the second level is one pixel.
    std::string dds =
        BuildDds(2, 2, 2, "A8R8G8B8", false, Words({0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0x12345678}));
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, dds.data(), (UINT)dds.size(), D3DX_DEFAULT, D3DX_DEFAULT,
                                                  D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, &info, nullptr, &texture),
              D3D_OK);
    EXPECT_EQ(info.Format, (D3DFORMAT)D3DFMT_A8R8G8B8);
    EXPECT_EQ(info.MipLevels, 2u);
    EXPECT_EQ(texture->GetLevelCount(), 2u);
    EXPECT_EQ(Pixel(texture, 0, 0), 0x80FF0000u);
    EXPECT_EQ(Pixel(texture, 1, 1), 0xFFFFFFFFu);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(1, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*(uint32_t*)locked.pBits, 0x12345678u);
    texture->UnlockRect(1);

    // Asking for a full chain of a one-level file: the second level is the box average.
    std::string single = BuildDds(2, 2, 1, "X8R8G8B8", false, Words({0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}));
    IDirect3DTexture9* chained = nullptr;
    ASSERT_EQ(
        D3DXCreateTextureFromFileInMemoryEx(device, single.data(), (UINT)single.size(), 0, 0, 0, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &chained),
        D3D_OK);
    ASSERT_EQ(chained->LockRect(1, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*(uint32_t*)locked.pBits, 0xFF808080u);
    chained->UnlockRect(1);
    chained->Release();
    texture->Release();
}

// The pixels of a level of a texture, read through a system-memory A8R8G8B8 copy, rows top first.
std::vector<uint32_t> LevelPixels(IDirect3DDevice9* device, IDirect3DTexture9* texture, UINT level) {
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(level, &desc);
    IDirect3DTexture9* copy = nullptr;
    std::vector<uint32_t> pixels;
    if (device->CreateTexture(desc.Width, desc.Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr) != D3D_OK)
        return pixels;
    IDirect3DSurface9 *from = nullptr, *to = nullptr;
    texture->GetSurfaceLevel(level, &from);
    copy->GetSurfaceLevel(0, &to);
    if (D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE, 0) == D3D_OK) {
        D3DLOCKED_RECT locked;
        to->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x) pixels.push_back(((uint32_t*)((uint8_t*)locked.pBits + y * locked.Pitch))[x]);
        to->UnlockRect();
    }
    from->Release();
    to->Release();
    copy->Release();
    return pixels;
}

// A 16 x 16 DXT1 picture without mip levels, loaded with its whole chain as a DXT1 texture and as a 32-bit
// one: its left half black and white columns, its right half red above and transparent below. Each level
// the loader makes is the 2 x 2 average of the one above: grey on the left, red and transparent on the
// right, down to 2 x 2 (as DXT1 again the first level made, whose blocks each hold one of them, within
// what a 5:6:5 colour holds).
TEST_F(D3DXImages, MissingLevelsOfADxt1PictureAverageTheLevelAbove) {
    const int stripes[16] = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    const int solid[16] = {};
    int clear[16];
    for (int& index : clear) index = 3;
    const std::string striped = BuildDxt1Block(0xFFFF, 0x0000, stripes);
    const std::string red = BuildDxt1Block(0xF800, 0xF800, solid);
    const std::string transparent = BuildDxt1Block(0x0000, 0xFFFF, clear);  // three colours and transparent
    std::string blocks;
    for (int row = 0; row < 4; ++row) blocks += striped + striped + (row < 2 ? red + red : transparent + transparent);
    const std::string dds = BuildDds(16, 16, 1, "DXT1", false, blocks);
    struct Case {
        const char* what;
        D3DFORMAT format;
        int tolerance;
        UINT deepest;  // the last level checked
    } cases[] = {{"as DXT1", D3DFMT_DXT1, 4, 1}, {"as 32 bits", D3DFMT_A8R8G8B8, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, dds.data(), (UINT)dds.size(), 0, 0, 0, 0, c.format,
                                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                      &texture),
                  D3D_OK);
        ASSERT_EQ(texture->GetLevelCount(), 5u);
        auto near = [&](uint32_t pixel, uint32_t wanted) {
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int(pixel >> shift & 0xFF) - int(wanted >> shift & 0xFF)) > c.tolerance) return false;
            return true;
        };
        for (UINT level = 1; level <= c.deepest; ++level) {
            const std::vector<uint32_t> pixels = LevelPixels(device, texture, level);
            const int side = 16 >> level;
            ASSERT_EQ(pixels.size(), size_t(side * side)) << "level " << level;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const uint32_t pixel = pixels[size_t(y * side + x)];
                    const uint32_t wanted = x < side / 2 ? 0xFF808080u : (y < side / 2 ? 0xFFFF0000u : 0u);
                    if (wanted == 0u) {
                        EXPECT_EQ(pixel >> 24, 0u) << "level " << level << " at " << x << "," << y;
                    } else {
                        EXPECT_TRUE(near(pixel, wanted)) << "level " << level << " at " << x << "," << y << ": "
                                                         << std::hex << pixel;
                    }
                }
        }
        texture->Release();
    }
}

// Pictures taller than wide and wider than tall, loaded from their top level alone with their whole chain:
// once a side is down to one pixel it stays one while the other goes on halving, and every level the
// loader makes is the average of the picture's pixels under each of its own (for the picture's rows, not
// its columns, down a tall one; from its one row alone across a wide one). Each row of the picture has its
// own red and each column its own blue, in steps that every such average keeps whole.
TEST_F(D3DXImages, MadeLevelsOfTallAndWidePicturesAverageThePixelsUnderThem) {
    struct Size {
        int width, height;
    } sizes[] = {{2, 8}, {4, 16}, {1, 4}, {8, 2}, {16, 4}, {8, 1}};
    for (const Size& size : sizes) {
        const std::string what = std::to_string(size.width) + " x " + std::to_string(size.height);
        SCOPED_TRACE(what);
        const auto picture = [&](int x, int y) {
            return 0xFF000000u | uint32_t(y * 256 / size.height) << 16 | uint32_t(x * 256 / size.width);
        };
        std::string top;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) top += Words({picture(x, y)});
        const std::string dds = BuildDds(size.width, size.height, 1, "A8R8G8B8", false, top);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, dds.data(), (UINT)dds.size(), 0, 0, 0, 0, D3DFMT_A8R8G8B8,
                                                      D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                      &texture),
                  D3D_OK);
        int levels = 1;
        while ((std::max(size.width, size.height) >> (levels - 1)) > 1) ++levels;
        ASSERT_EQ(texture->GetLevelCount(), UINT(levels));
        for (int level = 1; level < levels; ++level) {
            const int width = std::max(1, size.width >> level), height = std::max(1, size.height >> level);
            const int across = size.width / width, down = size.height / height;  // the picture's pixels under one
            const std::vector<uint32_t> pixels = LevelPixels(device, texture, UINT(level));
            ASSERT_EQ(pixels.size(), size_t(width * height)) << "level " << level;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    uint32_t red = 0, blue = 0;
                    for (int v = y * down; v < (y + 1) * down; ++v)
                        for (int u = x * across; u < (x + 1) * across; ++u)
                            red += picture(u, v) >> 16 & 0xFF, blue += picture(u, v) & 0xFF;
                    const uint32_t wanted =
                        0xFF000000u | red / uint32_t(across * down) << 16 | blue / uint32_t(across * down);
                    EXPECT_EQ(pixels[size_t(y * width + x)], wanted)
                        << "level " << level << " at " << x << "," << y << ": " << std::hex
                        << pixels[size_t(y * width + x)] << ", not " << wanted;
                }
        }
        texture->Release();
    }
}

TEST_F(D3DXImages, CompressedBlocksDecodeAndCubeMapsLoadEveryFace) {
    // One DXT1 block: end colours red and blue; the second texel takes the second colour.
    std::string block = Words({0x001FF800, 0x00000004});
    std::string dds = BuildDds(4, 4, 1, "DXT1", false, block);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device, dds.data(), (UINT)dds.size(), &texture), D3D_OK);
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, (D3DFORMAT)D3DFMT_DXT1);
    EXPECT_EQ(Pixel(texture, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(texture, 1, 0), 0xFF0000FFu);
    texture->Release();

    std::string faces;
    for (uint32_t face = 0; face < 6; ++face) faces += Words({0xFF000000 | face});
    std::string cubeFile = BuildDds(1, 1, 1, "X8R8G8B8", true, faces);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemory(device, cubeFile.data(), (UINT)cubeFile.size(), &cube), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*(uint32_t*)locked.pBits, 0xFF000005u);
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
    cube->Release();
    EXPECT_EQ(D3DXCreateCubeTextureFromFileInMemory(device, dds.data(), (UINT)dds.size(), &cube), D3DXERR_INVALIDDATA);
}

TEST_F(D3DXImages, BitmapsLoadTopRowFirst) {
    const uint32_t pixels[6] = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
    std::string bmp = BuildBmp(3, 2, 24, pixels);
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, bmp.data(), (UINT)bmp.size(), 0, 0, 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0, &info, nullptr,
                                                  &texture),
              D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, (DWORD)D3DXIFF_BMP);
    EXPECT_EQ(Pixel(texture, 0, 0), 0xFF010203u);
    EXPECT_EQ(Pixel(texture, 2, 1), 0xFF101112u);
    texture->Release();
}

// A 64 x 64 32-bit bitmap with a version-5 header and an alpha mask, as common image tools write it, keeps
// its transparency: it loads as A8R8G8B8 with the alpha of every pixel.
TEST_F(D3DXImages, BitmapsWithAnAlphaMaskKeepTheirAlpha) {
    BitmapSpec spec;
    spec.width = spec.height = 64;
    spec.bits = 32;
    spec.version5Alpha = true;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) spec.pixels.push_back(uint32_t(x * 4) << 24 | 0x00336699u);
    const std::string bmp = BuildBitmap(spec);
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bmp.data(), (UINT)bmp.size(), &info), D3D_OK);
    EXPECT_EQ(info.Format, (D3DFORMAT)D3DFMT_A8R8G8B8);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device, bmp.data(), (UINT)bmp.size(), &texture), D3D_OK);
    EXPECT_EQ(Pixel(texture, 0, 0), 0x00336699u);
    EXPECT_EQ(Pixel(texture, 63, 10), 0xFC336699u);
    texture->Release();
    // A mask of all 32 bits scales its channel without overflowing: full red stays full red.
    BitmapSpec wide;
    wide.bits = 32;
    wide.version5Alpha = true;
    wide.pixels = {0xFFFFFFFFu};
    std::string wideBmp = BuildBitmap(wide);
    const uint32_t masks[4] = {0xFFFFFFFFu, 0, 0, 0};
    memcpy(&wideBmp[54], masks, sizeof masks);
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device, wideBmp.data(), (UINT)wideBmp.size(), &texture), D3D_OK);
    EXPECT_EQ(Pixel(texture, 0, 0), 0xFFFF0000u);  // no alpha mask here: opaque
    texture->Release();
    // Without the alpha mask (a 40-byte header) the picture is opaque.
    const uint32_t pixels[1] = {0x12345678};
    std::string plain = BuildBmp(1, 1, 32, pixels);
    ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(plain.data(), (UINT)plain.size(), &info), D3D_OK);
    EXPECT_EQ(info.Format, (D3DFORMAT)D3DFMT_X8R8G8B8);
}

TEST_F(D3DXImages, TruncatedOrInconsistentImagesFailWithoutReadingPastTheirEnd) {
    std::string dds = BuildDds(8, 8, 4, "DXT5", false, std::string(64 + 16 + 16 + 16, '\x11'));
    const uint32_t pixels[4] = {};
    std::string bmp = BuildBmp(2, 2, 32, pixels);
    BitmapSpec withAlpha;
    withAlpha.width = 2;
    withAlpha.bits = 32;
    withAlpha.version5Alpha = true;
    withAlpha.pixels = {0x80FFFFFFu, 0x40000000u};
    std::string alpha = BuildBitmap(withAlpha);  // its header alone runs to byte 138
    for (const std::string* image : {&dds, &bmp, &alpha}) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device, image->data(), (UINT)image->size(), &texture), D3D_OK);
        texture->Release();
        for (size_t cut = 0; cut < image->size(); ++cut) {
            // A copy of exactly `cut` bytes, so that any read past it is caught by the address checker.
            std::string shorter = image->substr(0, cut);
            std::unique_ptr<char[]> exact(new char[cut ? cut : 1]);
            memcpy(exact.get(), shorter.data(), cut);
            EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, exact.get(), (UINT)cut, &texture), D3DXERR_INVALIDDATA)
                << "cut at " << cut;
            EXPECT_EQ(texture, nullptr);
        }
    }
    std::string huge = dds;
    const uint32_t side = 1u << 30;
    memcpy(&huge[12], &side, 4);
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, huge.data(), (UINT)huge.size(), &texture), D3DXERR_INVALIDDATA);
    std::string tooManyLevels = dds;
    const uint32_t levels = 9;
    memcpy(&tooManyLevels[28], &levels, 4);
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, tooManyLevels.data(), (UINT)tooManyLevels.size(), &texture),
              D3DXERR_INVALIDDATA);
}

TEST_F(D3DXImages, FilterTextureAveragesEachLevelFromTheOneAbove) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    ((uint32_t*)locked.pBits)[0] = 0xFF400000;
    ((uint32_t*)locked.pBits)[1] = 0xFF400000;
    ((uint32_t*)((uint8_t*)locked.pBits + locked.Pitch))[0] = 0xFF000040;
    ((uint32_t*)((uint8_t*)locked.pBits + locked.Pitch))[1] = 0xFF000040;
    texture->UnlockRect(0);
    ASSERT_EQ(D3DXFilterTexture(texture, nullptr, 0, D3DX_DEFAULT), D3D_OK);
    texture->LockRect(1, &locked, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(*(uint32_t*)locked.pBits, 0xFF200020u);
    texture->UnlockRect(1);
    texture->Release();
}

TEST_F(D3DXImages, DebugFontMeasuresScaledGlyphsAndDrawsWithoutDisturbingStates) {
    // The built-in glyphs, for fixed metrics.
    PlatGlyphForceBuiltin(1);
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontA(device, 16, 0, 0, 0, 0, 0, 0, 0, 0, "Arial", &font), D3D_OK);
    PlatGlyphForceBuiltin(0);
    RECT rect = {10, 20, 10, 20};
    EXPECT_EQ(font->DrawTextA(nullptr, "abc\nde", -1, &rect, DT_CALCRECT, 0xFFFFFFFF), 32);
    EXPECT_EQ(rect.right, 10 + 3 * 12);
    EXPECT_EQ(rect.bottom, 20 + 32);

    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    NullD3DClearLog();
    device->BeginScene();
    EXPECT_EQ(font->DrawTextA(nullptr, "a b", -1, &rect, DT_LEFT, 0xFFFFFFFF), 16);
    device->EndScene();
    ASSERT_EQ(NullD3DDrawCount(), 1);
    EXPECT_EQ(NullD3DDrawAt(0)->primitiveCount, 4u);  // two glyphs, the space draws nothing
    EXPECT_EQ(NullD3DDrawAt(0)->stride, 28u);
    DWORD z = 0;
    device->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, (DWORD)D3DZB_TRUE);
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    font->Release();

    // The named face, rasterised: its glyphs are as wide as the face makes them.
    ASSERT_EQ(D3DXCreateFontA(device, 16, 0, 0, 0, 0, 0, 0, 0, 0, "Arial", &font), D3D_OK);
    RECT narrow = {0, 0, 0, 0}, wide = {0, 0, 0, 0};
    font->DrawTextA(nullptr, "iiii", -1, &narrow, DT_CALCRECT, 0xFFFFFFFF);
    font->DrawTextA(nullptr, "WWWW", -1, &wide, DT_CALCRECT, 0xFFFFFFFF);
    EXPECT_GT(narrow.right, 0);
    EXPECT_GT(wide.right, 2 * narrow.right);
    font->Release();
}

// A font makes its glyph atlas when text is first measured or drawn, not when it is made: a run that
// shows no text never finds or rasterises a face. Its glyphs are the ones chosen when it was made.
TEST_F(D3DXImages, DebugFontMakesItsGlyphsWhenTextIsFirstMeasured) {
    const int before = NullD3DLiveObjects(device);
    PlatGlyphForceBuiltin(1);
    ID3DXFont* font = nullptr;
    ASSERT_EQ(D3DXCreateFontA(device, 16, 0, 0, 0, 0, 0, 0, 0, 0, "Arial", &font), D3D_OK);
    PlatGlyphForceBuiltin(0);
    EXPECT_EQ(NullD3DLiveObjects(device), before + 1) << "only the vertex declaration";
    RECT rect = {0, 0, 0, 0};
    EXPECT_EQ(font->DrawTextA(nullptr, "ab", -1, &rect, DT_CALCRECT, 0xFFFFFFFF), 16);
    EXPECT_EQ(rect.right, 2 * 12) << "the built-in glyphs, chosen when the font was made";
    EXPECT_EQ(NullD3DLiveObjects(device), before + 2) << "and now the atlas";
    font->DrawTextA(nullptr, "cd", -1, &rect, DT_CALCRECT, 0xFFFFFFFF);
    EXPECT_EQ(NullD3DLiveObjects(device), before + 2) << "made once";
    font->Release();
    EXPECT_EQ(NullD3DLiveObjects(device), before);

    // An atlas that cannot be made fails the drawing, not the font's creation.
    ASSERT_EQ(D3DXCreateFontA(device, 16, 0, 0, 0, 0, 0, 0, 0, 0, "", &font), D3D_OK);
    NullD3DFailCall(NULLD3D_CREATETEXTURE, D3DERR_OUTOFVIDEOMEMORY, 1);
    EXPECT_EQ(font->DrawTextA(nullptr, "ab", -1, &rect, DT_CALCRECT, 0xFFFFFFFF), 0);
    EXPECT_EQ(font->DrawTextA(nullptr, "ab", -1, &rect, DT_CALCRECT, 0xFFFFFFFF), 0) << "and is not tried again";
    font->Release();
}

}  // namespace
