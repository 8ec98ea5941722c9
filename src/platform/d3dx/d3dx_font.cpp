// The extension library's debug text font: the face the font names, rasterised by the glyph source at the height
// asked for into a small texture (or, without that face, the built-in 5 x 7 bitmap face scaled to the height), drawn
// as pre-transformed textured quads through the device.
#include <cstdio>
#include <cstring>

#include "platform/d3d/d3d_objects.h"
#include "platform/d3dx9.h"
#include "platform/glyphs.h"
#include "platform/report.h"

using platd3d::StateDevice;

namespace {

// The 5 x 7 glyph sits in the top left of its cell, leaving three empty columns and one empty row
// before the next glyphs.
constexpr int kCell = 8;     // glyph cell in the atlas, in texels
constexpr int kAdvance = 6;  // texels a character advances (five and a gap)
constexpr int kColumns = 16;
constexpr int kAtlasWidth = kColumns * kCell;  // 128; six rows of cells fit in a height of 64
// Sizes the vertex array on DrawTextA's stack: 128 characters of 6 vertices at 28 bytes are 21504
// bytes.
constexpr int kBatch = 128;                    // characters drawn per call
constexpr int kFaceAtlas = 512;                // the atlas of a rasterised face, in texels
constexpr int kMaxFaceHeight = 64;             // rasterised faces are at most this many pixels high

// A rasterised glyph of the printable codes: its atlas cell and metrics in pixels.
struct FaceGlyph {
    // Set only for glyphs that found room in the atlas; a metrics width of 0 marks a glyph without
    // pixels, whose cell is not read.
    int x, y;
    PlatGlyphMetrics metrics;
};

// The field order must match the offsets 0, 16 and 20 in the vertex declaration that Create makes.
struct FontVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(FontVertex) == 28, "a pre-transformed textured vertex is 28 bytes");

// The device states the font changes, saved and put back around each draw.
struct SavedStates {
    // Save and Restore walk these lists by index, so states[i] belongs to kStates[i]. A render
    // state added to kFontStates in Save must be added here too, or the font's value would stay on
    // the device after the draw.
    static constexpr D3DRENDERSTATETYPE kStates[] = {
        D3DRS_ZENABLE,         D3DRS_ZWRITEENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,      D3DRS_DESTBLEND,
        D3DRS_ALPHATESTENABLE, D3DRS_CULLMODE,     D3DRS_FOGENABLE,        D3DRS_STENCILENABLE, D3DRS_COLORWRITEENABLE};
    static constexpr D3DTEXTURESTAGESTATETYPE kStage[] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                                          D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2};
    DWORD states[sizeof kStates / sizeof kStates[0]];
    DWORD stage[sizeof kStage / sizeof kStage[0]];
    DWORD stage1ColourOp;
    DWORD minFilter, magFilter, mipFilter;
    // These four may be null. Save takes a reference on each one that is not, and Restore gives it
    // back.
    IDirect3DBaseTexture9* texture;
    IDirect3DVertexDeclaration9* declaration;
    IDirect3DVertexShader9* vertexShader;
    IDirect3DPixelShader9* pixelShader;
};

// A reference-counted font. Create must succeed before any text is drawn; the first DrawTextA then
// builds the atlas through Glyphs, as either scaled bitmap cells or a rasterised face. hasFace_
// records which, and LineHeight, Advance and GlyphQuad all branch on it, so measuring and drawing
// agree.
class BitmapFont final : public ID3DXFont {
public:
    BitmapFont(IDirect3DDevice9* device, int height, UINT width) : device_(device) {
        device_->AddRef();
        scaleY_ = height > 0 ? (float)height / kCell : 1.0f;
        scaleX_ = width > 0 ? (float)width / kAdvance : scaleY_;
    }
    ~BitmapFont() override {
        // Null when no text was ever shown; the declaration is null when Create failed.
        if (texture_) texture_->Release();
        if (declaration_) declaration_->Release();
        device_->Release();
    }
    // Makes what drawing needs besides the glyphs; the glyphs wait for the first text (see Glyphs).
    HRESULT Create(const char* faceName, int height) {
        // The built-in glyphs, when forced now, stay the font's glyphs (an empty name chooses them).
        snprintf(faceName_, sizeof faceName_, "%s", faceName && !PlatGlyphBuiltinForced() ? faceName : "");
        height_ = height;
        static const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
            {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
            {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END()};
        return device_->CreateVertexDeclaration(elements, &declaration_);
    }

    // The face and its atlas, made when text is first measured or drawn: finding and rasterising a face
    // (the system's font configuration, the font file) costs more than the rest of the device's
    // start-up, and a run that shows no text never needs it. 1 when the glyphs are ready.
    int Glyphs() {
        // The texture doubles as the ready mark, and glyphsFailed_ makes a failure final, so a
        // font that cannot be built does not repeat the costly work on each draw.
        if (texture_) return 1;
        if (glyphsFailed_) return 0;
        PlatGlyphFace* face = PlatGlyphFaceOpen(faceName_);
        // A height of 100 is rasterised at 64, and a height of 0 at 16.
        const int pixels = height_ > 0 ? (height_ > kMaxFaceHeight ? kMaxFaceHeight : height_) : 16;
        HRESULT hr = PlatGlyphFaceIsBuiltin(face) ? BuildBuiltin() : BuildFace(face, pixels);
        PlatGlyphFaceClose(face);
        if (FAILED(hr)) {
            // The builders set texture_ before they lock it, so a failed lock leaves one behind.
            // It must go back to null, or the next call would report the glyphs as ready.
            if (texture_) texture_->Release();
            texture_ = nullptr;
            hasFace_ = false;
            glyphsFailed_ = true;
            return 0;
        }
        return 1;
    }

    // Leaves hasFace_ false, which keeps the font on the scaled cell metrics.
    HRESULT BuildBuiltin() {
        HRESULT hr =
            device_->CreateTexture(kAtlasWidth, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr);
        if (FAILED(hr)) return hr;
        D3DLOCKED_RECT locked;
        hr = texture_->LockRect(0, &locked, nullptr, 0);
        if (FAILED(hr)) return hr;
        // Rows are reached through Pitch, which may exceed the texel width. Clearing makes each
        // texel no glyph covers fully transparent.
        for (int y = 0; y < 64; ++y) memset((uint8_t*)locked.pBits + y * locked.Pitch, 0, kAtlasWidth * 4);
        // Index c stands for code c + 32. 'A' is 65, so c is 33, which lands in column 1, row 2:
        // texel (8, 16).
        for (int c = 0; c < 95; ++c) {
            int cellX = (c % kColumns) * kCell, cellY = (c / kColumns) * kCell;
            // Bit 0x10 of a row is its leftmost pixel and bit 0x01 its fifth.
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (PlatGlyphBuiltinRows(uint32_t(c + 32))[row] & (0x10 >> col))
                        ((uint32_t*)((uint8_t*)locked.pBits + (cellY + row) * locked.Pitch))[cellX + col] = 0xFFFFFFFF;
        }
        texture_->UnlockRect(0);
        return D3D_OK;
    }

    // The printable codes rasterised at the pixel height, packed in shelves (white, coverage in alpha).
    HRESULT BuildFace(PlatGlyphFace* face, int pixels) {
        HRESULT hr =
            device_->CreateTexture(kFaceAtlas, kFaceAtlas, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr);
        if (FAILED(hr)) return hr;
        D3DLOCKED_RECT locked;
        hr = texture_->LockRect(0, &locked, nullptr, 0);
        if (FAILED(hr)) return hr;
        for (int y = 0; y < kFaceAtlas; ++y) memset((uint8_t*)locked.pBits + y * locked.Pitch, 0, kFaceAtlas * 4);
        // 256 x 256 bytes, static to keep 64 KB off the stack. Each glyph overwrites the last one,
        // so it is copied to the atlas before the next is rendered.
        static uint8_t coverage[4 * kMaxFaceHeight * 4 * kMaxFaceHeight];
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
        for (int c = 0; c < 95; ++c) {
            FaceGlyph& glyph = faceGlyphs_[c];
            glyph = FaceGlyph{};
            // The result is judged by the metrics alone. They were zeroed just before, so a glyph
            // the renderer leaves untouched counts as empty.
            PlatGlyphRender(face, uint32_t(c + 32), pixels, &glyph.metrics, coverage, int(sizeof coverage));
            const int w = glyph.metrics.width, h = glyph.metrics.height;
            if (w <= 0 || h <= 0 || w * h > int(sizeof coverage)) {
                // Only the size is cleared. The advance stays, so a space or a dropped glyph still
                // moves the pen.
                glyph.metrics.width = glyph.metrics.height = 0;
                continue;
            }
            // Each glyph needs its width and one texel of gap. At shelfX 500 a width of 11 ends
            // exactly at 512 and fits; a width of 12 starts a new shelf below the tallest glyph of
            // this one.
            if (shelfX + w + 1 > kFaceAtlas) {
                shelfX = 0;
                shelfY += shelfHeight + 1;
                shelfHeight = 0;
            }
            // A glyph that does not fit is left blank and the loop goes on, since a lower one may
            // still fit.
            if (shelfY + h + 1 > kFaceAtlas) {
                glyph.metrics.width = glyph.metrics.height = 0;
                continue;
            }
            // The offset of one keeps an empty texel to the left of and above each glyph, apart
            // from its neighbours.
            glyph.x = shelfX + 1;
            glyph.y = shelfY + 1;
            shelfX += w + 1;
            if (h > shelfHeight) shelfHeight = h;
            for (int y = 0; y < h; ++y) {
                uint32_t* row = (uint32_t*)((uint8_t*)locked.pBits + (glyph.y + y) * locked.Pitch) + glyph.x;
                // The coverage rows are packed w bytes apart without padding. Coverage 0x80
                // becomes 0x80FFFFFF, so the vertex colour alone decides the hue.
                for (int x = 0; x < w; ++x) row[x] = uint32_t(coverage[y * w + x]) << 24 | 0x00FFFFFFu;
            }
        }
        texture_->UnlockRect(0);
        faceLineHeight_ = PlatGlyphLineHeight(face, pixels);
        // Set last, once the glyph metrics and the line height it makes the other methods read are
        // filled in.
        hasFace_ = true;
        return D3D_OK;
    }

    ULONG AddRef() override { return (ULONG)++refs_; }
    // The count is copied to a local because no member may be read after the delete.
    ULONG Release() override {
        int left = --refs_;
        if (left == 0) delete this;
        return (ULONG)(left < 0 ? 0 : left);
    }
    // The atlas is in the managed pool, which Direct3D 9 keeps across a device reset, so there is
    // nothing to free or rebuild here.
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

    // Works in two passes: the first counts lines and finds the widest, the second places and
    // queues the glyphs. Text breaks only at newlines and is neither wrapped nor clipped to the
    // rectangle. Returns the text height in pixels, or 0 when nothing could be done.
    INT DrawTextA(ID3DXSprite* sprite, const char* text, INT count, RECT* rect, DWORD format,
                  D3DCOLOR colour) override {
        // Glyphs comes last in the test, so a call with bad arguments or a sprite does not trigger
        // the costly atlas build.
        if (!text || !rect || sprite || !Glyphs()) return 0;
        // A negative count means the text ends at its NUL; otherwise exactly count characters are
        // read.
        int length = count < 0 ? (int)strlen(text) : count;
        // Starts at one, so empty text still measures one line, and "a\n" measures two.
        int lines = 1;
        float longest = 0.0f, current = 0.0f;
        for (int i = 0; i < length; ++i) {
            if (text[i] == '\n' && !(format & DT_SINGLELINE)) {
                ++lines;
                current = 0.0f;
            } else if ((current += Advance((unsigned char)text[i])) > longest) {
                longest = current;
            }
        }
        float lineHeight = LineHeight();
        int height = (int)(lines * lineHeight + 0.5f);
        // Measuring returns before any device state is touched, and moves only the right and
        // bottom edges.
        if (format & DT_CALCRECT) {
            rect->right = rect->left + (LONG)(longest + 0.5f);
            rect->bottom = rect->top + height;
            return height;
        }
        float top = (float)rect->top;
        // DT_BOTTOM wins when both flags are set. Centred, a height of 20 between top 100 and
        // bottom 200 starts at 140.
        if (format & DT_BOTTOM)
            top = (float)rect->bottom - height;
        else if (format & DT_VCENTER)
            top = (float)(rect->top + rect->bottom - height) * 0.5f;

        SavedStates saved;
        Save(&saved);
        FontVertex vertices[kBatch * 6];
        int queued = 0;
        // The test is <= so that an empty last line is visited too. For "a\nb", length 3, start
        // runs 0, 2, 4 and then stops.
        for (int start = 0, line = 0; start <= length; ++line) {
            int end = start;
            while (end < length && !(text[end] == '\n' && !(format & DT_SINGLELINE))) ++end;
            float lineWidth = 0.0f;
            for (int i = start; i < end; ++i) lineWidth += Advance((unsigned char)text[i]);
            float x = (float)rect->left;
            if (format & DT_RIGHT)
                x = (float)rect->right - lineWidth;
            else if (format & DT_CENTER)
                x = (float)(rect->left + rect->right - lineWidth) * 0.5f;
            float y = top + line * lineHeight;
            for (int i = start; i < end; ++i) {
                unsigned char c = (unsigned char)text[i];
                const float advance = Advance(c);
                // queued rises only after GlyphQuad has written a quad, so spaces and empty glyphs
                // take no slot. The full batch is drawn at once, before the next index would run
                // past the array.
                if (c != ' ' && GlyphQuad(&vertices[6 * queued], c, x, y, advance, lineHeight, colour) &&
                    ++queued == kBatch) {
                    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2 * queued, vertices, sizeof(FontVertex));
                    queued = 0;
                }
                x += advance;
            }
            start = end + 1;
        }
        if (queued) device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2 * queued, vertices, sizeof(FontVertex));
        Restore(saved);
        return height;
    }

private:
    // Codes outside 32 to 126 show as '?', index 31, so the result always lies within the 95
    // glyphs.
    static int GlyphIndex(unsigned char c) { return (c >= 32 && c <= 126) ? c - 32 : '?' - 32; }
    float LineHeight() const { return hasFace_ ? (float)faceLineHeight_ : kCell * scaleY_; }
    float Advance(unsigned char c) const {
        return hasFace_ ? (float)faceGlyphs_[GlyphIndex(c)].metrics.advance : kAdvance * scaleX_;
    }

    // The glyph's two triangles at the pen (x, line top y); false when it has no pixels.
    bool GlyphQuad(FontVertex* v, unsigned char c, float x, float y, float w, float h, D3DCOLOR colour) const {
        // Direct3D 9 puts pixel centres at whole coordinates, so the shift by half a pixel lines
        // texels up with pixels.
        float u0, v0, u1, v1, x0 = x - 0.5f, y0 = y - 0.5f, x1, y1;
        if (hasFace_) {
            const FaceGlyph& glyph = faceGlyphs_[GlyphIndex(c)];
            if (glyph.metrics.width <= 0 || glyph.metrics.height <= 0) return false;
            u0 = (float)glyph.x / kFaceAtlas;
            v0 = (float)glyph.y / kFaceAtlas;
            u1 = (float)(glyph.x + glyph.metrics.width) / kFaceAtlas;
            v1 = (float)(glyph.y + glyph.metrics.height) / kFaceAtlas;
            // A rasterised glyph is placed by its own offsets and drawn at its own size, one texel
            // to a pixel; w and h serve only the bitmap face.
            x0 += glyph.metrics.left;
            y0 += glyph.metrics.top;
            x1 = x0 + glyph.metrics.width;
            y1 = y0 + glyph.metrics.height;
        } else {
            // Takes 6 x 8 texels of the cell, gap included, and stretches them over the advance
            // and line height. For 'A', index 33, u runs from 8/128 to 14/128 and v from 16/64 to
            // 24/64.
            int glyph = GlyphIndex(c);
            u0 = (float)((glyph % kColumns) * kCell) / kAtlasWidth;
            v0 = (float)((glyph / kColumns) * kCell) / 64.0f;
            u1 = u0 + (float)kAdvance / kAtlasWidth;
            v1 = v0 + (float)kCell / 64.0f;
            x1 = x0 + w;
            y1 = y0 + h;
        }
        v[0] = FontVertex{x0, y0, 0.0f, 1.0f, colour, u0, v0};
        v[1] = FontVertex{x1, y0, 0.0f, 1.0f, colour, u1, v0};
        v[2] = FontVertex{x0, y1, 0.0f, 1.0f, colour, u0, v1};
        v[3] = FontVertex{x1, y0, 0.0f, 1.0f, colour, u1, v0};
        v[4] = FontVertex{x1, y1, 0.0f, 1.0f, colour, u1, v1};
        v[5] = FontVertex{x0, y1, 0.0f, 1.0f, colour, u0, v1};
        return true;
    }

    // Reads the current values straight from the device object's fields, so device_ must really be
    // a StateDevice; the cast does not check. All reads come before the first set call, and each
    // Save needs one Restore to drop the references it takes.
    void Save(SavedStates* s) {
        StateDevice* d = static_cast<StateDevice*>(device_);
        for (size_t i = 0; i < sizeof s->states / sizeof s->states[0]; ++i)
            s->states[i] = d->renderStates[SavedStates::kStates[i]];
        for (size_t i = 0; i < sizeof s->stage / sizeof s->stage[0]; ++i)
            s->stage[i] = d->stageStates[0][SavedStates::kStage[i]];
        s->stage1ColourOp = d->stageStates[1][D3DTSS_COLOROP];
        s->minFilter = d->samplerStates[0][D3DSAMP_MINFILTER];
        s->magFilter = d->samplerStates[0][D3DSAMP_MAGFILTER];
        s->mipFilter = d->samplerStates[0][D3DSAMP_MIPFILTER];
        s->texture = d->textureInterfaces[0];
        s->declaration = d->declaration;
        s->vertexShader = d->vertexShader;
        s->pixelShader = d->pixelShader;
        // Hold what was bound while the font binds its own.
        if (s->texture) s->texture->AddRef();
        if (s->declaration) s->declaration->AddRef();
        if (s->vertexShader) s->vertexShader->AddRef();
        if (s->pixelShader) s->pixelShader->AddRef();

        static const DWORD kFontStates[][2] = {{D3DRS_ZENABLE, D3DZB_FALSE},
                                               {D3DRS_ZWRITEENABLE, 0},
                                               {D3DRS_ALPHABLENDENABLE, 1},
                                               {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                               {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                               {D3DRS_ALPHATESTENABLE, 0},
                                               {D3DRS_CULLMODE, D3DCULL_NONE},
                                               {D3DRS_FOGENABLE, 0},
                                               {D3DRS_STENCILENABLE, 0},
                                               {D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALL}};
        for (const auto& state : kFontStates) device_->SetRenderState(state[0], state[1]);
        // Texture times vertex colour: the white texels yield the text colour, and the coverage
        // scales its alpha for the blend set above.
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        // Ends the stage chain after stage 0, so a texture the caller left on stage 1 cannot tint
        // the text.
        device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        // Point sampling keeps neighbouring atlas glyphs from bleeding in, and the atlas has a
        // single level, so no mip filter is needed.
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        device_->SetTexture(0, texture_);
        device_->SetVertexDeclaration(declaration_);
        // With both shaders null the fixed-function pipeline runs, which is what makes the stage
        // states above take effect.
        device_->SetVertexShader(nullptr);
        device_->SetPixelShader(nullptr);
    }

    void Restore(const SavedStates& s) {
        for (size_t i = 0; i < sizeof s.states / sizeof s.states[0]; ++i)
            device_->SetRenderState(SavedStates::kStates[i], s.states[i]);
        for (size_t i = 0; i < sizeof s.stage / sizeof s.stage[0]; ++i)
            device_->SetTextureStageState(0, SavedStates::kStage[i], s.stage[i]);
        device_->SetTextureStageState(1, D3DTSS_COLOROP, s.stage1ColourOp);
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, s.minFilter);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, s.magFilter);
        device_->SetSamplerState(0, D3DSAMP_MIPFILTER, s.mipFilter);
        device_->SetTexture(0, s.texture);
        device_->SetVertexDeclaration(s.declaration);
        device_->SetVertexShader(s.vertexShader);
        device_->SetPixelShader(s.pixelShader);
        // Released only after the device has them bound again, since until then the reference from
        // Save may be the last one.
        if (s.texture) s.texture->Release();
        if (s.declaration) s.declaration->Release();
        if (s.vertexShader) s.vertexShader->Release();
        if (s.pixelShader) s.pixelShader->Release();
    }

    IDirect3DDevice9* device_;
    IDirect3DTexture9* texture_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    bool hasFace_ = false;
    bool glyphsFailed_ = false;
    char faceName_[128] = {};
    int height_ = 0;
    int faceLineHeight_ = 0;
    // Filled by BuildFace and read only while hasFace_ is set; indexed by GlyphIndex.
    FaceGlyph faceGlyphs_[95] = {};
    // The first reference belongs to the creator, and D3DXCreateFontA hands it to its caller.
    int refs_ = 1;
};

}  // namespace

// Only the height, width and face name shape the font; the unnamed parameters are ignored.
HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT, UINT, BOOL, DWORD, DWORD, DWORD, DWORD,
                        const char* faceName, ID3DXFont** font) {
    if (!device || !font) return D3DERR_INVALIDCALL;
    *font = nullptr;
    BitmapFont* made = new BitmapFont(device, height, width);
    HRESULT hr = made->Create(faceName, height);
    // Dropping the sole reference deletes the font and with it the device reference its
    // constructor took; the caller's pointer stays null.
    if (FAILED(hr)) {
        made->Release();
        return hr;
    }
    *font = made;
    return D3D_OK;
}
