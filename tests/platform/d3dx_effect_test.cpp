// The effect framework on the null device: where parameters land in the constant registers and what the
// shader code is told of them, value round trips, shared parameters, pass states kept after End, and
// descriptors that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "platform/d3d9.h"
#include "platform/d3dx9.h"
#include "platform/report.h"

namespace {

// The framework's reports, collected while a test runs.
std::string s_reports;
// Serves as the report hook that SetUp installs. It keeps the message alone and drops the other
// three arguments. Text piles up in s_reports until someone clears it, so a test that checks for
// one particular report has to clear the string first.
void Collect(int, const char*, int, const char* message) {
    s_reports += message;
    s_reports += '\n';
}

// Start value of tint, the one parameter in kParams that has one. The tests expect parameters with
// a null start to read as zero, which is why scale is compared with 0.0f before it is set.
const float kTintStart[4] = {0.25f, 0.5f, 0.75f, 1.0f};

// The order here fixes the register numbers written out in the tests, so inserting or moving an
// entry shifts them. The numeric entries take registers in turn, diffuse takes none (scale is r1
// and world still starts at r2), and the array is moved behind the others. The length 7 is
// repeated by hand in the descriptors that use this table.
const PlatEffectParam kParams[] = {
    {"tint", "TINT", PLAT_FX_FLOAT, 1, 4, 0, 0, kTintStart},
    {"palette", nullptr, PLAT_FX_FLOAT, 3, 4, 2, 0, nullptr},  // an array: placed after the rest
    {"scale", nullptr, PLAT_FX_FLOAT, 1, 1, 0, 0, nullptr},
    {"diffuse", "TEXTUREDIFFUSE", PLAT_FX_TEXTURE, 1, 1, 0, 0, nullptr},
    {"world", "MTXWORLD", PLAT_FX_FLOAT, 4, 4, 0, 0, nullptr},
    {"count", nullptr, PLAT_FX_INT, 1, 1, 0, 0, nullptr},
    {"light", "LIGHT", PLAT_FX_FLOAT, 1, 4, 0, 1, nullptr},
};
// One state of each kind the tests look for: a fixed cull mode, and a texture stage that gives the
// name of a parameter instead of a value. The name has to match an entry in the parameter table,
// or creation is refused. kPass repeats the length 2.
const PlatEffectState kStates[] = {
    {PLAT_FX_RENDERSTATE, 0, D3DRS_CULLMODE, D3DCULL_CW, nullptr},
    {PLAT_FX_TEXTURESTAGE, 0, 0, 0, "diffuse"},
};
// The vector stands left of the matrix, so each output component is the dot product with one
// column of world. As the registers hold columns, an x translation of 3 in m[3][0] arrives as the
// w of the first world register and adds 3 to x.
const char* const kVertex = "void main() { gl_Position = vec4(ze_position.xyz, 1.0) * world; }\n";
// Uses tint and scale by their plain names, which resolve only through the defines the framework
// puts in front of the code. diffuse is not used here, yet its sampler is still expected in the
// finished source.
const char* const kPixel = "void main() { ze_out0 = tint * scale; }\n";
// The third field is text for the top of the shader source; the first test looks for its SWITCH
// define in the vertex shader.
const PlatEffectPass kPass = {kStates, 2, "#define SWITCH\n", kVertex, kPixel};
const PlatEffectTechnique kTechniques[] = {{"Shaded", &kPass, 1}};
// The well-formed descriptor. Tests that need a variation copy it or build another around the same
// parameter table, so a change here reaches nearly all of them.
const PlatEffectDesc kDesc = {PLAT_EFFECT_MAGIC, PLAT_EFFECT_VERSION, "test", kParams, 7, kTechniques, 1};

// Gives each test its own null device, effect pool and empty report text. The tests drive an
// effect through the D3DX interface and then read back what the null device recorded: constant
// registers, shader source, call counts and bindings.
class EffectFramework : public ::testing::Test {
protected:
    // The null back end has to be selected before Direct3DCreate9, because the tests read
    // registers and call counts that only its device records. The script is reset first so that
    // settings from an earlier test do not carry over.
    void SetUp() override {
        ASSERT_TRUE(PlatBackEndSelect(PLAT_D3D, "null"));
        NullD3DResetScript();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        p.Windowed = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
        ASSERT_EQ(D3DXCreateEffectPool(&pool), D3D_OK);
        s_reports.clear();
        PlatReportHookSet(Collect);
    }
    // The hook comes off first, so that reports made during the releases no longer reach
    // s_reports. The pool goes before the device, whose count must then drop to 0: a test that
    // forgets to release something holding the device fails here and not in its own body.
    void TearDown() override {
        PlatReportHookSet(nullptr);
        if (pool) pool->Release();
        EXPECT_EQ(device->Release(), 0u);
        d3d->Release();
    }
    // Passes the descriptor where D3DX takes effect source, with the structure's size as the data
    // length. Returns null on failure, and the reason is then in s_reports, which is why callers
    // print it. On success the caller owns the effect and must release it before TearDown.
    ID3DXEffect* Create(const PlatEffectDesc& desc, ID3DXEffectPool* in) {
        ID3DXEffect* effect = nullptr;
        if (FAILED(D3DXCreateEffect(device, &desc, sizeof desc, nullptr, nullptr, 0, in, &effect, nullptr)))
            return nullptr;
        return effect;
    }
    // A bank is a flat run of floats, four to a register: register 7 starts at float 28.
    static const float* Register(const float* bank, int index) { return bank + 4 * index; }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    ID3DXEffectPool* pool = nullptr;
};

TEST_F(EffectFramework, ParametersTakeRegistersInOrderWithArraysLastAndTheCodeNamesThem) {
    ID3DXEffect* effect = Create(kDesc, pool);
    ASSERT_NE(effect, nullptr) << s_reports;
    D3DXMATRIX m;
    // The entries run from 1 to 16 by rows, all different, so a transposed upload cannot pass:
    // m[0][1] is 2 and m[1][0] is 5.
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(i + 1);
    // Looks the matrix up by semantic in lower case, while the table spells it in capitals.
    ASSERT_EQ(effect->SetMatrix(effect->GetParameterBySemantic(nullptr, "mtxworld"), &m), D3D_OK);
    ASSERT_EQ(effect->SetFloat(effect->GetParameterByName(nullptr, "scale"), 3.0f), D3D_OK);
    // 24 floats fill both elements of three by four. Starting at 100 keeps them apart from the
    // matrix entries, so a register that received the wrong parameter shows.
    float palette[24];
    for (int i = 0; i < 24; ++i) palette[i] = 100.0f + static_cast<float>(i);
    ASSERT_EQ(effect->SetFloatArray(effect->GetParameterByName(nullptr, "palette"), palette, 24), D3D_OK);
    ASSERT_EQ(effect->SetTechnique(effect->GetTechniqueByName("Shaded")), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
    ASSERT_EQ(passes, 1u);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);

    // tint r0, scale r1, world r2-r5 (a column a register), count r6, light r7, then the palette from r8.
    const float* vc = NullD3DShaderConstants(device, 0);
    // tint was never set in this test, so these values can only come from the descriptor.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Register(vc, 0)[i], kTintStart[i]) << "initial value";
    EXPECT_EQ(Register(vc, 1)[0], 3.0f);
    // Each register holds one column: m[1][0], which is 5, is the y of r2, and m[0][1], which is
    // 2, is the x of r3.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) EXPECT_EQ(Register(vc, 2 + column)[row], m.m[row][column]);
    // Three floats go into each register and its w is not checked. For i = 13 the index is (13 /
    // 3) * 4 + 1 = 17, the y of r12, which must hold 113. r12 is also where the second element
    // starts, matching the 8 + (i) * 4 in the generated define.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(Register(vc, 8)[(i / 3) * 4 + i % 3], palette[i]) << i;
    const float* pc = NullD3DShaderConstants(device, 1);
    EXPECT_EQ(Register(pc, 1)[0], 3.0f) << "the pixel registers hold the same values";

    // These are the shaders BeginPass left bound on the device, so the text is the final source
    // with the generated lines in it, not the strings of the descriptor.
    const std::string vertex = NullD3DShaderSource(NullD3DVertexShader(device));
    const std::string pixel = NullD3DShaderSource(NullD3DPixelShader(device));
    // Each entry is searched for as a substring, so the palette line can stop after its first
    // column. An integer parameter still sits in a float register, and its define converts it
    // where it is used.
    for (const char* line : {"#define SWITCH", "#define tint (ze_vc[0])", "#define scale (ze_vc[1].x)",
                             "#define world mat4x4(ze_vc[2], ze_vc[3], ze_vc[4], ze_vc[5])",
                             "#define palette(i) mat4x3(ze_vc[8 + (i) * 4].xyz", "#define count int(ze_vc[6].x)"})
        EXPECT_NE(vertex.find(line), std::string::npos) << line << "\n" << vertex;
    // The search spans both lines, so the sampler declaration must come directly before the define
    // that gives it the parameter's name.
    EXPECT_NE(pixel.find("uniform sampler2D ze_s0;\n#define diffuse ze_s0"), std::string::npos) << pixel;
    EXPECT_NE(pixel.find("#define tint (ze_pc[0])"), std::string::npos) << pixel;

    // SetMatrixTranspose sends the transpose: the registers then hold the rows.
    ASSERT_EQ(effect->SetMatrixTranspose(effect->GetParameterByName(nullptr, "world"), &m), D3D_OK);
    // A set made inside an open pass only changes the effect's own value; the commit is what
    // carries it to the device.
    ASSERT_EQ(effect->CommitChanges(), D3D_OK);
    // The index pair is swapped against the earlier loop: the y of r2 now holds m[0][1], which is
    // 2.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) EXPECT_EQ(Register(vc, 2 + column)[row], m.m[column][row]);
    effect->EndPass();
    effect->End();
    effect->Release();
}

// Each kind of value is set and read back through the matching pair of calls, then calls with the
// wrong type of parameter or with another effect's handle must fail. No pass is opened, so nothing
// here depends on the device's registers.
TEST_F(EffectFramework, ValuesComeBackAsTheyWereSetAndForeignHandlesAreRefused) {
    ID3DXEffect* effect = Create(kDesc, pool);
    ASSERT_NE(effect, nullptr) << s_reports;
    D3DXHANDLE tint = effect->GetParameterByName(nullptr, "tint");
    D3DXHANDLE world = effect->GetParameterByName(nullptr, "world");
    D3DXHANDLE count = effect->GetParameterByName(nullptr, "count");
    D3DXHANDLE diffuse = effect->GetParameterBySemantic(nullptr, "TEXTUREDIFFUSE");
    ASSERT_TRUE(tint && world && count && diffuse);

    const D3DXVECTOR4 v = {1, 2, 3, 4};
    D3DXVECTOR4 vOut{};
    EXPECT_EQ(effect->SetVector(tint, &v), D3D_OK);
    EXPECT_EQ(effect->GetVector(tint, &vOut), D3D_OK);
    EXPECT_EQ(std::memcmp(&v, &vOut, sizeof v), 0);

    D3DXMATRIX m, mOut, tOut;
    // Steps of one half are exact in a float, so the byte comparison below is fair. The entries
    // also differ from each other, so a wrong transpose cannot go unnoticed.
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(i) * 0.5f;
    EXPECT_EQ(effect->SetMatrix(world, &m), D3D_OK);
    EXPECT_EQ(effect->GetMatrix(world, &mOut), D3D_OK);
    EXPECT_EQ(std::memcmp(&m, &mOut, sizeof m), 0);
    EXPECT_EQ(effect->GetMatrixTranspose(world, &tOut), D3D_OK);
    EXPECT_EQ(tOut.m[1][0], m.m[0][1]);
    // Setting and getting through the transposing calls cancels out, so the result must equal m
    // itself and not its transpose.
    EXPECT_EQ(effect->SetMatrixTranspose(world, &m), D3D_OK);
    EXPECT_EQ(effect->GetMatrixTranspose(world, &mOut), D3D_OK);
    EXPECT_EQ(std::memcmp(&m, &mOut, sizeof m), 0);

    INT n = 0;
    EXPECT_EQ(effect->SetInt(count, 7), D3D_OK);
    EXPECT_EQ(effect->GetInt(count, &n), D3D_OK);
    EXPECT_EQ(n, 7);

    float value[4] = {9, 8, 7, 6}, valueOut[4] = {};
    // The size counts bytes, 16 here, which is the whole of tint.
    EXPECT_EQ(effect->SetValue(tint, value, sizeof value), D3D_OK);
    EXPECT_EQ(effect->GetValue(tint, valueOut, sizeof valueOut), D3D_OK);
    EXPECT_EQ(std::memcmp(value, valueOut, sizeof value), 0);

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    IDirect3DBaseTexture9* textureOut = nullptr;
    EXPECT_EQ(effect->SetTexture(diffuse, texture), D3D_OK);
    EXPECT_EQ(effect->GetTexture(diffuse, &textureOut), D3D_OK);
    EXPECT_EQ(textureOut, texture);
    // GetTexture hands out a reference of its own. Without this release the texture would outlive
    // the test's last Release.
    if (textureOut) textureOut->Release();
    EXPECT_EQ(effect->SetTexture(tint, texture), D3DERR_INVALIDCALL) << "not a texture parameter";
    EXPECT_EQ(effect->SetFloat(diffuse, 1.0f), D3DERR_INVALIDCALL) << "not a number";

    // A handle of another effect is not this one's.
    ID3DXEffect* other = Create(kDesc, pool);
    // Made from the same descriptor in the same pool, so the parameter names and layout are
    // identical. The refusal below therefore depends on which effect owns the handle, not on its
    // name or on the pool.
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(effect->SetVector(other->GetParameterByName(nullptr, "tint"), &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->GetParameterByName(nullptr, "absent"), nullptr);
    EXPECT_EQ(effect->GetTechniqueByName("absent"), nullptr);
    other->Release();
    effect->Release();
    texture->Release();
}

// Lookup by semantic must compare the full length and ignore case for letters alone. Each result
// is compared with the handle found by name, so the test shows which parameter was found and not
// merely that one was.
TEST_F(EffectFramework, SemanticsMatchWhateverTheLettersCaseAndNothingElse) {
    // Long semantics that share their first words, beside the short ones of kParams.
    std::vector<PlatEffectParam> params(std::begin(kParams), std::end(kParams));
    // Each name differs from its semantic, so a lookup that searched the names instead would find
    // nothing for these.
    params.push_back({"light0", "SEMANTIC_LIGHT0_COLOR", PLAT_FX_FLOAT, 1, 4, 0, 0, nullptr});
    params.push_back({"light1", "SEMANTIC_LIGHT1_COLOR", PLAT_FX_FLOAT, 1, 4, 0, 0, nullptr});
    params.push_back({"prefix", "SEMANTIC_", PLAT_FX_FLOAT, 1, 4, 0, 0, nullptr});
    PlatEffectDesc desc = kDesc;
    // Taken only after the last push_back, since growing the vector can move its storage and leave
    // an earlier pointer dangling.
    desc.parameters = params.data();
    desc.parameterCount = static_cast<int>(params.size());
    ID3DXEffect* effect = Create(desc, pool);
    ASSERT_NE(effect, nullptr) << s_reports;
    // The misses are one letter short, one character long, and a last byte of 0x7F. That byte
    // differs from the underscore, 0x5F, only in the bit that separates capitals from small
    // letters, so folding case by setting that bit on every character would wrongly match
    // SEMANTIC_. The empty string must not find the parameters whose semantic is null.
    const struct {
        const char* semantic;
        const char* name;  // the parameter found, null for none
    } cases[] = {
        {"semantic_light0_color", "light0"}, {"Semantic_Light1_COLOR", "light1"}, {"SEMANTIC_LIGHT0_COLO", nullptr},
        {"SEMANTIC_LIGHT0_COLOR_", nullptr}, {"semantic_", "prefix"},         {"SEMANTIC\x7f", nullptr},
        {"Tint", "tint"},                    {"", nullptr},
    };
    for (const auto& c : cases) {
        const D3DXHANDLE expected = c.name ? effect->GetParameterByName(nullptr, c.name) : nullptr;
        EXPECT_EQ(effect->GetParameterBySemantic(nullptr, c.semantic), expected) << c.semantic;
    }
    effect->Release();
}

// light is the one entry of kParams marked as shared. Two effects in one pool and a third in
// another show how far its value reaches, and scale shows that the unmarked parameters stay
// separate.
TEST_F(EffectFramework, SharedParametersHoldOneValueAcrossThePool) {
    ID3DXEffect* first = Create(kDesc, pool);
    ID3DXEffect* second = Create(kDesc, pool);
    ID3DXEffectPool* otherPool = nullptr;
    ASSERT_EQ(D3DXCreateEffectPool(&otherPool), D3D_OK);
    ID3DXEffect* elsewhere = Create(kDesc, otherPool);
    ASSERT_TRUE(first && second && elsewhere) << s_reports;
    const D3DXVECTOR4 light = {0.5f, -1, 0.25f, 1};
    ASSERT_EQ(first->SetVector(first->GetParameterByName(nullptr, "light"), &light), D3D_OK);
    D3DXVECTOR4 got{};
    EXPECT_EQ(second->GetVector(second->GetParameterBySemantic(nullptr, "LIGHT"), &got), D3D_OK);
    EXPECT_EQ(std::memcmp(&got, &light, sizeof got), 0) << "the same pool shares it";
    // Overwrites the value read just before, so the 0 expected next is the start value held by the
    // other pool and not a leftover.
    EXPECT_EQ(elsewhere->GetVector(elsewhere->GetParameterByName(nullptr, "light"), &got), D3D_OK);
    EXPECT_EQ(got.x, 0.0f) << "another pool does not";
    // An unshared parameter is each effect's own.
    first->SetFloat(first->GetParameterByName(nullptr, "scale"), 2.0f);
    // Starts at -1 so that reading 0 proves GetFloat wrote the value.
    float scale = -1;
    second->GetFloat(second->GetParameterByName(nullptr, "scale"), &scale);
    EXPECT_EQ(scale, 0.0f);

    // The second effect's pass sends the shared value it did not set itself.
    second->SetTechnique(second->GetTechniqueByName("Shaded"));
    UINT passes = 0;
    second->Begin(&passes, 0);
    second->BeginPass(0);
    // light is r7, so its x is float 28 of the bank. Only the first effect set it, and the second
    // one's pass must still bring 0.5.
    EXPECT_EQ(NullD3DShaderConstants(device, 0)[4 * 7], 0.5f);
    second->EndPass();
    second->End();
    first->Release();
    second->Release();
    elsewhere->Release();
    otherPool->Release();
}

// A commit sends what changed; when another effect's registers went to the device meanwhile it sends all
// of its own again, and a texture set binds the pass's textures again over stages set directly.
TEST_F(EffectFramework, ACommitAfterAnotherEffectsUploadSendsEveryRegisterAgain) {
    // The two effects lay out their registers identically, so whatever one uploads lands on top of
    // the other's values.
    ID3DXEffect* first = Create(kDesc, pool);
    ID3DXEffect* second = Create(kDesc, pool);
    ASSERT_TRUE(first && second) << s_reports;
    const D3DXVECTOR4 otherTint = {9, 9, 9, 9};
    second->SetVector(second->GetParameterByName(nullptr, "tint"), &otherTint);
    UINT passes = 0;
    // No technique is chosen in this test; Begin falls back on the one the descriptor has. Both
    // passes are then open together, and the second one's start overwrites the registers the first
    // has just sent.
    first->Begin(&passes, 0);
    first->BeginPass(0);
    second->Begin(&passes, 0);
    second->BeginPass(0);
    // The pointer is fetched once and read again after later uploads, because it shows the
    // device's current registers and not a copy.
    const float* vc = NullD3DShaderConstants(device, 0);
    EXPECT_EQ(Register(vc, 0)[0], 9.0f);

    // Only scale changes, yet r0 holds 9 from the other effect. Sending r1 alone would leave the
    // first effect drawing with the wrong tint.
    ASSERT_EQ(first->SetFloat(first->GetParameterByName(nullptr, "scale"), 4.0f), D3D_OK);
    ASSERT_EQ(first->CommitChanges(), D3D_OK);
    EXPECT_EQ(Register(vc, 1)[0], 4.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Register(vc, 0)[i], kTintStart[i]) << "the unchanged tint is sent again";
    ASSERT_EQ(first->SetFloat(first->GetParameterByName(nullptr, "scale"), 5.0f), D3D_OK);
    ASSERT_EQ(first->CommitChanges(), D3D_OK);
    EXPECT_EQ(Register(vc, 1)[0], 5.0f);

    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DXHANDLE diffuse = first->GetParameterByName(nullptr, "diffuse");
    first->SetTexture(diffuse, texture);
    first->CommitChanges();
    // Empties the stage behind the effect's back. The parameter already holds this texture, so if
    // an equal texture were skipped as no change, the stage would stay empty.
    device->SetTexture(0, nullptr);
    first->SetTexture(diffuse, texture);
    first->CommitChanges();
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture) << "the same texture set again is bound again";
    if (bound) bound->Release();

    second->EndPass();
    second->End();
    first->EndPass();
    first->End();
    // The stage is emptied before the texture is released, so that no binding is left over when
    // the fixture checks the device's count.
    device->SetTexture(0, nullptr);
    first->Release();
    second->Release();
    texture->Release();
}

// A pass start sends each stage only the registers changed since that stage last received the effect's
// values: nothing when nothing changed (an equal value set again is no change), the changed registers
// after a set, what a vertex-only pass left out once a pass with pixel code follows, and everything
// after a set made straight on the device or another effect's upload.
TEST_F(EffectFramework, APassStartSendsEachStageOnlyTheRegistersItLacks) {
    // Neither pass lists any states, so the two techniques differ only in whether they have pixel
    // code.
    const PlatEffectPass vertexOnly = {nullptr, 0, nullptr, kVertex, nullptr};
    const PlatEffectPass both = {nullptr, 0, nullptr, kVertex, kPixel};
    const PlatEffectTechnique techniques[] = {{"Both", &both, 1}, {"VertexOnly", &vertexOnly, 1}};
    const PlatEffectDesc desc = {PLAT_EFFECT_MAGIC, PLAT_EFFECT_VERSION, "test", kParams, 7, techniques, 2};
    ID3DXEffect* effect = Create(desc, pool);
    ID3DXEffect* other = Create(desc, pool);
    ASSERT_TRUE(effect && other) << s_reports;
    D3DXHANDLE scale = effect->GetParameterByName(nullptr, "scale");
    D3DXHANDLE tint = effect->GetParameterByName(nullptr, "tint");
    const float* vc = NullD3DShaderConstants(device, 0);
    const float* pc = NullD3DShaderConstants(device, 1);
    // Runs one complete pass without drawing. No parameter is set between its Begin and End, so
    // the uploads it causes are those of the pass start alone.
    auto pass = [](ID3DXEffect* e, const char* technique) {
        UINT passes = 0;
        e->SetTechnique(e->GetTechniqueByName(technique));
        e->Begin(&passes, 0);
        e->BeginPass(0);
        e->EndPass();
        e->End();
    };
    // Counts calls since the log was cleared, vertex stage first. It counts uploads and not
    // registers, so the register checks beside it are needed to show what was sent.
    auto sets = [] {
        return std::pair{NullD3DCallCount(NULLD3D_SETVERTEXSHADERCONSTANTF),
                         NullD3DCallCount(NULLD3D_SETPIXELSHADERCONSTANTF)};
    };
    using Sets = std::pair<int, int>;

    // Cleared after both effects exist, so the counts start from zero at the first pass.
    NullD3DClearLog();
    pass(effect, "Both");
    EXPECT_EQ(sets(), (Sets{1, 1})) << "the first pass sends both stages everything";
    pass(effect, "Both");
    // Equal to the value tint already has. Setting it must not mark the register as changed, so
    // the counts stay at one and one.
    const D3DXVECTOR4 sameTint = {kTintStart[0], kTintStart[1], kTintStart[2], kTintStart[3]};
    effect->SetVector(tint, &sameTint);
    pass(effect, "Both");
    EXPECT_EQ(sets(), (Sets{1, 1})) << "nothing changed, nothing sent";

    effect->SetFloat(scale, 3.0f);
    // The new scale goes to the vertex stage only. The effect has to remember for each stage what
    // it still lacks, as one common changed mark would be cleared here and the pixel stage would
    // keep the old scale.
    pass(effect, "VertexOnly");
    EXPECT_EQ(sets(), (Sets{2, 1}));
    EXPECT_EQ(Register(vc, 1)[0], 3.0f);
    EXPECT_EQ(Register(pc, 1)[0], 0.0f) << "a pass without pixel code leaves the pixel stage alone";
    pass(effect, "Both");
    EXPECT_EQ(sets(), (Sets{2, 2})) << "only the pixel stage lacked the new scale";
    EXPECT_EQ(Register(pc, 1)[0], 3.0f);

    // A set made straight on the device, on one stage, between two passes: that stage gets everything
    // again (the set register among them), the other nothing.
    const float garbage[4] = {-1, -1, -1, -1};
    // Register 3 is the second column of world, which this test never sets, so the effect's own
    // value there is 0. That makes the -1 written from outside easy to tell from a proper upload.
    for (const bool pixel : {false, true}) {
        SCOPED_TRACE(pixel ? "pixel stage" : "vertex stage");
        if (pixel)
            device->SetPixelShaderConstantF(3, garbage, 1);
        else
            device->SetVertexShaderConstantF(3, garbage, 1);
        // Read after the outside set, because that set goes through the same device call and is
        // counted too.
        const Sets before = sets();
        pass(effect, "Both");
        // The flag serves as a number: with pixel false the expected pair grows by 1 and 0, with
        // pixel true by 0 and 1.
        EXPECT_EQ(sets(), (Sets{before.first + !pixel, before.second + pixel}));
        const float* stage = pixel ? pc : vc;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Register(stage, 0)[i], kTintStart[i]) << "after an outside set everything is sent";
            EXPECT_EQ(Register(stage, 3)[i], 0.0f) << "the outside set's register is the effect's again";
        }
        pass(effect, "Both");
        EXPECT_EQ(sets(), (Sets{before.first + !pixel, before.second + pixel})) << "and then nothing";
    }

    const D3DXVECTOR4 otherTint = {9, 9, 9, 9};
    other->SetVector(other->GetParameterByName(nullptr, "tint"), &otherTint);
    pass(other, "Both");
    EXPECT_EQ(Register(vc, 0)[0], 9.0f);
    pass(effect, "Both");
    EXPECT_EQ(Register(vc, 0)[0], kTintStart[0]) << "after another effect's upload everything is sent";
    EXPECT_EQ(Register(pc, 0)[0], kTintStart[0]);
    effect->Release();
    other->Release();
}

// An item's set and commit in one call: the world it sets reaches both stages, and whatever changed
// since the previous item (another parameter, a set straight on the device, another effect's upload, a
// shared value, a texture, a refused set) reaches the device with it, as SetMatrix and CommitChanges
// would bring it.
TEST_F(EffectFramework, AnItemsSetAndCommitBringsTheDeviceUpToTheEffect) {
    // One pass stays open through all the cases below, because PlatEffectSetAndCommit works only
    // inside an open pass. Changes made by one case, such as the new scale, remain in force for
    // the next.
    ID3DXEffect* effect = Create(kDesc, pool);
    ID3DXEffect* other = Create(kDesc, pool);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_TRUE(effect && other) << s_reports;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DXHANDLE world = effect->GetParameterByName(nullptr, "world");
    const float* vc = NullD3DShaderConstants(device, 0);
    const float* pc = NullD3DShaderConstants(device, 1);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    // Counts the items so that each one gets a world of its own. The first fills it with 16 to 31,
    // the second with 32 to 47, so a register left over from an earlier item never matches.
    float at = 0;
    D3DXMATRIX m{};
    // An item at a new place; the world lands a column per register from register 2.
    auto item = [&] {
        at += 1;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m.m[r][c] = at * 16 + float(r * 4 + c);
        // The two nulls mean that no vector goes with the matrix. D3D_OK is expected even from the
        // item whose pixel upload the device refuses: the failure does not reach the caller and is
        // made good by the next item.
        EXPECT_EQ(PlatEffectSetAndCommit(effect, world, &m, nullptr, nullptr), D3D_OK);
    };
    // Compares both stages with the latest matrix, so an item that updated only one of them fails.
    auto expectWorld = [&] {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                EXPECT_EQ(Register(vc, 2 + c)[r], m.m[r][c]);
                EXPECT_EQ(Register(pc, 2 + c)[r], m.m[r][c]);
            }
    };
    const float garbage[4] = {-1, -1, -1, -1};
    const D3DXVECTOR4 nines = {9, 9, 9, 9};
    // act disturbs the device or the effect between two items, and check looks at the one thing
    // that the following items must have put right besides the world.
    struct Case {
        const char* between;
        std::function<void()> act;
        std::function<void()> check;
    };
    // The lambdas capture the test's locals by reference and run only in the loop below, so they
    // see the effects, registers and texture as they are at that moment.
    const Case cases[] = {
        {"nothing", [] {}, [] {}},
        {"another parameter set", [&] { effect->SetFloat(effect->GetParameterByName(nullptr, "scale"), 7.0f); },
         [&] { EXPECT_EQ(Register(pc, 1)[0], 7.0f); }},
        {"a set straight on the device", [&] { device->SetVertexShaderConstantF(0, garbage, 1); },
         [&] { EXPECT_EQ(Register(vc, 0)[0], kTintStart[0]); }},
        {"another effect's upload",
         [&] {
             other->SetVector(other->GetParameterByName(nullptr, "tint"), &nines);
             other->Begin(&passes, 0);
             other->BeginPass(0);
             other->EndPass();
             other->End();
         },
         [&] {
             EXPECT_EQ(Register(vc, 0)[0], kTintStart[0]);
             EXPECT_EQ(Register(pc, 0)[0], kTintStart[0]);
         }},
        {"a shared value set through another effect",
         [&] { other->SetVector(other->GetParameterByName(nullptr, "light"), &nines); },
         [&] { EXPECT_EQ(Register(pc, 7)[0], 9.0f); }},
        {"a texture set",
         [&] {
             // The parameter is set first and the stage emptied after it, so the texture can be
             // found there only if the item's commit binds it.
             effect->SetTexture(effect->GetParameterByName(nullptr, "diffuse"), texture);
             device->SetTexture(0, nullptr);
         },
         [&] {
             IDirect3DBaseTexture9* bound = nullptr;
             device->GetTexture(0, &bound);
             EXPECT_EQ(bound, texture);
             if (bound) bound->Release();
         }},
        {"a refused pixel set", [] { NullD3DFailCall(NULLD3D_SETPIXELSHADERCONSTANTF, D3DERR_INVALIDCALL, 1); }, [] {}},
    };
    // The first item brings the device up to date before the disturbance, so that what check finds
    // wrong can be blamed on act alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        item();
        expectWorld();
        c.act();
        item();
        item();  // the one after a refused set makes it again
        expectWorld();
        c.check();
    }

    // The general path: a vector with the matrix, a foreign handle, no effect.
    D3DXHANDLE tint = effect->GetParameterByName(nullptr, "tint");
    EXPECT_EQ(PlatEffectSetAndCommit(effect, world, &m, tint, &nines), D3D_OK);
    EXPECT_EQ(Register(pc, 0)[0], 9.0f);
    // Kept because expectWorld compares the registers with m. The refused call gets a changed
    // matrix, and m is put back afterwards to show that the 1234 never reached the device.
    const D3DXMATRIX before = m;
    m.m[0][0] = 1234;
    EXPECT_EQ(PlatEffectSetAndCommit(effect, other->GetParameterByName(nullptr, "world"), &m, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    m = before;
    expectWorld();
    EXPECT_EQ(PlatEffectSetAndCommit(nullptr, world, &m, nullptr, nullptr), D3DERR_INVALIDCALL);

    effect->EndPass();
    effect->End();
    // The same arguments succeeded while the pass was open, so the refusal comes from the pass
    // having ended.
    EXPECT_EQ(PlatEffectSetAndCommit(effect, world, &m, nullptr, nullptr), D3DERR_INVALIDCALL) << "no open pass";
    device->SetTexture(0, nullptr);
    texture->Release();
    effect->Release();
    other->Release();
}

// Nothing is restored at the end of a pass: the cull mode and the texture it set are still on the
// device after End. Code that draws next must set the states it depends on itself.
TEST_F(EffectFramework, PassStatesStayAfterEndAndTheTextureIsBound) {
    ID3DXEffect* effect = Create(kDesc, pool);
    ASSERT_NE(effect, nullptr);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    effect->SetTexture(effect->GetParameterByName(nullptr, "diffuse"), texture);
    // Set to something other than the pass's value, so finding D3DCULL_CW afterwards proves the
    // pass wrote it and End did not put this one back.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    UINT passes = 0;
    effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    effect->BeginPass(0);
    effect->EndPass();
    effect->End();
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CW));
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture);
    if (bound) bound->Release();
    device->SetTexture(0, nullptr);
    effect->Release();
    texture->Release();
}

// A pass taken up again leaves the device's bindings alone only while they are still the pass's: a
// texture bound anywhere since, a texture parameter set, or states of the pass's own bring it in again.
TEST_F(EffectFramework, APassTakenUpAgainBindsItsTexturesAndStatesWhenTheDeviceMayLackThem) {
    // Without a state list the pass can be resumed with nothing to set again, which the first case
    // needs. The texture parameter still reaches stage 0 through its sampler.
    const PlatEffectPass stateless = {nullptr, 0, "", kVertex, kPixel};
    const PlatEffectTechnique statelessTechnique[] = {{"Plain", &stateless, 1}};
    const PlatEffectDesc statelessDesc = {
        PLAT_EFFECT_MAGIC, PLAT_EFFECT_VERSION, "plain", kParams, 7, statelessTechnique, 1};
    IDirect3DTexture9* textures[2] = {};
    for (IDirect3DTexture9*& texture : textures)
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // since is what happens between the pass start and its resumption, bound is the texture stage
    // 0 must hold afterwards, and rebinds says whether the resumption has to set textures at all.
    struct Case {
        const char* what;
        const PlatEffectDesc* desc;
        std::function<void(ID3DXEffect*)> since;
        IDirect3DTexture9* bound;
        bool rebinds;
    } cases[] = {
        {"nothing", &statelessDesc, [](ID3DXEffect*) {}, textures[0], false},
        {"another texture on the stage", &statelessDesc, [&](ID3DXEffect*) { device->SetTexture(0, textures[1]); },
         textures[0], true},
        {"a texture on another stage", &statelessDesc, [&](ID3DXEffect*) { device->SetTexture(3, textures[1]); },
         textures[0], true},
        {"the texture parameter", &statelessDesc,
         [&](ID3DXEffect* e) { e->SetTexture(e->GetParameterByName(nullptr, "diffuse"), textures[1]); }, textures[1],
         true},
        {"a state of the pass's own", &kDesc,
         [&](ID3DXEffect*) { device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE); }, textures[0], true},
    };
    for (const Case& c : cases) {
        ID3DXEffect* effect = Create(*c.desc, pool);
        ASSERT_NE(effect, nullptr) << c.what;
        effect->SetTexture(effect->GetParameterByName(nullptr, "diffuse"), textures[0]);
        UINT passes = 0;
        effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
        effect->BeginPass(0);
        c.since(effect);
        // Read after since has run, because two of the cases call SetTexture on the device
        // themselves and would otherwise be taken for a rebind.
        const int textureSets = NullD3DCallCount(NULLD3D_SETTEXTURE);
        EXPECT_EQ(PlatEffectResumePass(effect), D3D_OK) << c.what;
        // Compares two truth values: the number of calls does not matter, only whether there were
        // any. A needless rebind in the first case fails just as a missing one does in the others.
        EXPECT_EQ(NullD3DCallCount(NULLD3D_SETTEXTURE) > textureSets, c.rebinds) << c.what;
        IDirect3DBaseTexture9* bound = nullptr;
        device->GetTexture(0, &bound);
        EXPECT_EQ(bound, c.bound) << c.what;
        if (bound) bound->Release();
        DWORD cull = 0;
        device->GetRenderState(D3DRS_CULLMODE, &cull);
        // The stateless pass sets no cull mode, so the device's value means nothing for those
        // cases.
        if (c.desc == &kDesc) {
            EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CW)) << c.what;
        }
        effect->EndPass();
        effect->End();
        // Both stages the cases touch are emptied, so the next case starts without a binding left
        // by this one.
        device->SetTexture(0, nullptr);
        device->SetTexture(3, nullptr);
        effect->Release();
    }
    EXPECT_EQ(PlatEffectResumePass(nullptr), D3DERR_INVALIDCALL);
    for (IDirect3DTexture9* texture : textures) texture->Release();
}

// Each case breaks one rule in an otherwise plausible descriptor. Creation must return
// D3DERR_INVALIDCALL, set the caller's pointer to null and leave a report.
TEST_F(EffectFramework, BadDescriptorsAreReportedAndCreateNothing) {
    const PlatEffectParam twice[] = {{"a", nullptr, PLAT_FX_FLOAT, 1, 4, 0, 0, nullptr},
                                     {"a", nullptr, PLAT_FX_FLOAT, 1, 1, 0, 0, nullptr}};
    // 257 elements of one register each, one more than the 256 allowed.
    const PlatEffectParam tooMany[] = {{"big", nullptr, PLAT_FX_FLOAT, 1, 4, 257, 0, nullptr}};
    const PlatEffectParam badShape[] = {{"m", nullptr, PLAT_FX_FLOAT, 5, 4, 0, 0, nullptr}};
    // The case that uses this state has an empty parameter table, so the name cannot be resolved.
    const PlatEffectState missing[] = {{PLAT_FX_TEXTURESTAGE, 0, 0, 0, "nothing"}};
    const PlatEffectPass missingPass = {missing, 1, nullptr, nullptr, nullptr};
    const PlatEffectTechnique missingTechnique[] = {{"T", &missingPass, 1}};
    const PlatEffectTechnique sameNames[] = {{"T", &kPass, 1}, {"T", &kPass, 1}};
    // The pass pointer is good and only the count is 0, so it is the count that must be checked.
    const PlatEffectTechnique noPasses[] = {{"T", &kPass, 0}};
    struct Case {
        const char* name;
        PlatEffectDesc desc;
        // Passed as the data length, separately from the descriptor, so the wrong size case can
        // give 8 bytes for a descriptor that is otherwise correct.
        UINT size;
    } cases[] = {
        {"wrong magic", {0x12345678u, PLAT_EFFECT_VERSION, "t", kParams, 7, kTechniques, 1}, sizeof(PlatEffectDesc)},
        {"wrong version", {PLAT_EFFECT_MAGIC, 99, "t", kParams, 7, kTechniques, 1}, sizeof(PlatEffectDesc)},
        {"wrong size", kDesc, 8},
        {"two parameters of one name",
         {PLAT_EFFECT_MAGIC, PLAT_EFFECT_VERSION, "t", twice, 2, nullptr, 0},
         sizeof(PlatEffectDesc)},
        {"more than 256 registers",
         {PLAT_EFFECT_MAGIC, PLAT_EFFECT_VERSION, "t", tooMany, 1, nullptr, 0},
         sizeof(PlatEffectDesc)},
        {"a five-row matrix",
         {PLAT_EFFECT_MAGIC, PLAT_EFFECT_VERSION, "t", badShape, 1, nullptr, 0},
         sizeof(PlatEffectDesc)},
        {"a state naming no parameter",
         {PLAT_EFFECT_MAGIC, PLAT_EFFECT_VERSION, "t", nullptr, 0, missingTechnique, 1},
         sizeof(PlatEffectDesc)},
        {"two techniques of one name",
         {PLAT_EFFECT_MAGIC, PLAT_EFFECT_VERSION, "t", kParams, 7, sameNames, 2},
         sizeof(PlatEffectDesc)},
        {"a technique without passes",
         {PLAT_EFFECT_MAGIC, PLAT_EFFECT_VERSION, "t", kParams, 7, noPasses, 1},
         sizeof(PlatEffectDesc)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or a report from the previous one would satisfy the check below.
        s_reports.clear();
        // A made-up pointer that is never followed. It starts out not null, so the null found
        // after the call shows that the failure wrote it.
        ID3DXEffect* effect = reinterpret_cast<ID3DXEffect*>(1);
        EXPECT_EQ(D3DXCreateEffect(device, &c.desc, c.size, nullptr, nullptr, 0, pool, &effect, nullptr),
                  D3DERR_INVALIDCALL);
        EXPECT_EQ(effect, nullptr);
        EXPECT_NE(s_reports.find("D3DXCreateEffect - "), std::string::npos) << "reported";
    }
    // With no descriptor and nowhere to store an effect, the call must still return its error, so
    // the output pointer has to be tested before the failure path writes to it.
    EXPECT_EQ(D3DXCreateEffect(device, nullptr, sizeof(PlatEffectDesc), nullptr, nullptr, 0, pool, nullptr, nullptr),
              D3DERR_INVALIDCALL);
}

}  // namespace
