// The extension library's effect framework over the device interface: effects described by
// PlatEffectDesc descriptors, their parameters in constant registers and texture stages, GLSL shaders
// made with declarations that name the parameters, techniques of passes with state assignments, and
// pools that share parameters between effects (see d3dx9.h).
#include <emmintrin.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/d3dx9.h"
#include "platform/report.h"

struct PlatEffectHandle {
    int kind;  // kParameter or kTechnique
};

namespace {

enum { kParameter = 1, kTechnique = 2 };
enum { kVertexRegisters = 256, kPixelRegisters = 224, kMaxTextureParams = 16 };

int IsTexture(int type) {
    return type == PLAT_FX_TEXTURE || type == PLAT_FX_TEXTURECUBE || type == PLAT_FX_TEXTURESHADOW;
}

int EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? (char)(*a + 32) : *a;
        char y = *b >= 'A' && *b <= 'Z' ? (char)(*b + 32) : *b;
        if (x != y) return 0;
    }
    return *a == *b;
}

// A key for a semantic that ignores letter case (FNV-1a over the lower-case bytes): the semantics all
// begin "SEMANTIC_", so comparing the strings themselves would read at least nine letters each.
uint32_t SemanticKey(const char* semantic) {
    uint32_t key = 2166136261u;
    for (; *semantic; ++semantic) {
        const char c = *semantic >= 'A' && *semantic <= 'Z' ? (char)(*semantic + 32) : *semantic;
        key = (key ^ (uint8_t)c) * 16777619u;
    }
    return key;
}

// The shape of a numeric parameter in registers.
struct Shape {
    int perRegister;  // components a register holds: the rows of a matrix, else the columns
    int registers;    // in all
    int values;       // rows x columns x elements
};

Shape ShapeOf(const PlatEffectParam& p) {
    const int elements = p.elements > 0 ? p.elements : 1;
    Shape s;
    if (p.rows > 1) {
        s.perRegister = p.rows;
        s.registers = p.columns * elements;
    } else {
        s.perRegister = p.columns;
        s.registers = elements;
    }
    s.values = p.rows * p.columns * elements;
    return s;
}

// Initial values (row by row) into register form.
void InitialToRegisters(const PlatEffectParam& p, float* regs) {
    if (!p.initial) return;
    const int elements = p.elements > 0 ? p.elements : 1;
    for (int e = 0; e < elements; ++e) {
        const float* in = p.initial + e * p.rows * p.columns;
        if (p.rows > 1) {
            for (int c = 0; c < p.columns; ++c)
                for (int r = 0; r < p.rows; ++r) regs[(e * p.columns + c) * 4 + r] = in[r * p.columns + c];
        } else {
            for (int c = 0; c < p.columns; ++c) regs[e * 4 + c] = in[c];
        }
    }
}

// One parameter shared by the effects of a pool.
struct SharedSlot {
    std::string name;
    int type, rows, columns, elements;
    std::vector<float> regs;
    IDirect3DBaseTexture9* texture = nullptr;
};

class EffectPool final : public ID3DXEffectPool {
public:
    ULONG AddRef() override { return (ULONG)++refs_; }
    ULONG Release() override {
        int left = --refs_;
        if (left == 0) delete this;
        return (ULONG)left;
    }

    // The slot of a shared parameter, made at its first declaration; null (reported) when an earlier
    // effect declared the name with another type or shape.
    SharedSlot* Join(const PlatEffectParam& p) {
        for (auto& slot : slots_) {
            if (slot->name != p.name) continue;
            if (slot->type != p.type || slot->rows != p.rows || slot->columns != p.columns ||
                slot->elements != p.elements) {
                PLAT_ERROR("D3DXCreateEffect - shared parameter \"%s\" is declared with another type or shape", p.name);
                return nullptr;
            }
            return slot.get();
        }
        auto slot = std::make_unique<SharedSlot>();
        slot->name = p.name;
        slot->type = p.type;
        slot->rows = p.rows;
        slot->columns = p.columns;
        slot->elements = p.elements;
        if (!IsTexture(p.type)) {
            slot->regs.assign((size_t)ShapeOf(p).registers * 4, 0.0f);
            InitialToRegisters(p, slot->regs.data());
        }
        slots_.push_back(std::move(slot));
        return slots_.back().get();
    }
    void DropTextures() {
        for (auto& slot : slots_)
            if (slot->texture) slot->texture->Release(), slot->texture = nullptr;
    }
    // Bumped by every change of a shared value, so effects know to copy them again.
    uint32_t generation = 1;

private:
    ~EffectPool() override { DropTextures(); }
    std::atomic<int> refs_{1};
    std::vector<std::unique_ptr<SharedSlot>> slots_;
};

struct Param : PlatEffectHandle {
    const PlatEffectParam* desc;
    Shape shape{};
    int firstRegister = -1;         // numeric parameters
    int stage = -1;                 // texture parameters
    int texture4x4 = 0;             // kept apart from desc so the sets read one record: 1 texture, 2 a 4x4 matrix
    bool bothStagesMatrix = false;  // an unshared 4x4 matrix below the pixel stage's limit (an item's world)
    float* regs = nullptr;          // the effect's image, or the shared slot's registers
    SharedSlot* shared = nullptr;
    IDirect3DBaseTexture9* texture = nullptr;  // when not shared

    IDirect3DBaseTexture9*& TextureSlot() { return shared ? shared->texture : texture; }
};

struct State {
    const PlatEffectState* desc;
    Param* param;  // texture and transform assignments
};

struct Pass {
    const PlatEffectPass* desc;
    std::vector<State> states;
    std::vector<State> paramStates;  // the states bound to a parameter (textures, transforms)
    bool hasTransforms = false;      // a paramState is a transform, applied at every commit
    bool bothStages = false;         // the pass has code for both stages
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
};

struct Technique : PlatEffectHandle {
    const PlatEffectTechnique* desc;
    std::vector<Pass> passes;
};

// A range of constant registers, [first, end); empty when end <= first.
struct Range {
    int first = kVertexRegisters, end = 0;
    void Widen(int from, int to) {
        if (from < first) first = from;
        if (to > end) end = to;
    }
};

class Effect;
// The constant registers of the device's two stages (vertex, pixel): the effect whose image a stage last
// received, or null when no effect's is known to be there, and the device's count of sets on the stage
// right after (PlatD3DConstantSetCounts). While a stage holds an effect's image and the count stands
// there, only the registers that effect changed since (its dirty range for the stage) differ from the
// device's; any other set on the stage, by anyone, moves the count and the next upload sends everything.
enum { kVertexStage, kPixelStage, kStages };
const Effect* s_holder[kStages];
uint32_t s_heldSets[kStages];

void ForgetHolder(const Effect* effect) {
    for (const Effect*& holder : s_holder)
        if (holder == effect) holder = nullptr;
}

// Whether the four registers at to already hold these bits (a bitwise compare: -0 and 0 differ, NaN
// equals itself), so an unchanged value leaves its registers clean.
inline bool SameRegister(const float* to, __m128 value) {
    const __m128i equal = _mm_cmpeq_epi32(_mm_castps_si128(_mm_loadu_ps(to)), _mm_castps_si128(value));
    return _mm_movemask_epi8(equal) == 0xFFFF;
}

class Effect final : public ID3DXEffect {
public:
    Effect(IDirect3DDevice9* device, const PlatEffectDesc* desc, EffectPool* pool)
        : device_(device), constantSets_(PlatD3DConstantSetCounts(device)), desc_(desc), pool_(pool) {
        device_->AddRef();
        if (pool_) pool_->AddRef();
    }

    // Checks the descriptor, lays out the parameters and makes the shaders. 0 after a report.
    int Build() {
        if (!CheckParameters() || !LayOut() || !BuildTechniques()) return 0;
        return 1;
    }

    ULONG AddRef() override { return (ULONG)++refs_; }
    ULONG Release() override {
        int left = --refs_;
        if (left == 0) delete this;
        return (ULONG)left;
    }

    HRESULT GetDesc(D3DXEFFECT_DESC* desc) override {
        if (!desc) return D3DERR_INVALIDCALL;
        desc->Creator = desc_->creator;
        desc->Parameters = (UINT)params_.size();
        desc->Techniques = (UINT)techniques_.size();
        desc->Functions = 0;
        return D3D_OK;
    }

    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) override {
        if (parent || !name) return nullptr;
        return FindParam(name);
    }

    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) override {
        if (parent || !semantic) return nullptr;
        const uint32_t key = SemanticKey(semantic);
        for (size_t i = 0; i < semanticKeys_.size(); ++i)
            if (semanticKeys_[i] == key && params_[i].desc->semantic &&
                EqualNoCase(params_[i].desc->semantic, semantic))
                return &params_[i];
        return nullptr;
    }

    D3DXHANDLE GetTechniqueByName(const char* name) override {
        if (!name) return nullptr;
        for (Technique& t : techniques_)
            if (strcmp(t.desc->name, name) == 0) return &t;
        return nullptr;
    }

    HRESULT SetTechnique(D3DXHANDLE handle) override {
        Technique* t = AsTechnique(handle);
        if (!t) return D3DERR_INVALIDCALL;
        current_ = t;
        return D3D_OK;
    }

    D3DXHANDLE GetCurrentTechnique() override { return current_; }

    HRESULT SetMatrix(D3DXHANDLE handle, const D3DXMATRIX* m) override { return SetMatrixOf(AsParam(handle), m); }

    // SetMatrix once the handle is resolved (p null for one that names no parameter).
    [[gnu::always_inline]] HRESULT SetMatrixOf(Param* p, const D3DXMATRIX* m) {
        if (p && m && p->texture4x4 == 2) [[likely]] {
            StoreTransposed(p->regs, m);
            return Changed(p);
        }
        if (!p || !m || p->texture4x4 == 1 || p->desc->rows < 2) return D3DERR_INVALIDCALL;
        const int rows = p->desc->rows, columns = p->desc->columns;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) p->regs[c * 4 + r] = m->m[r][c];
        return Changed(p);
    }

    HRESULT GetMatrix(D3DXHANDLE handle, D3DXMATRIX* m) override {
        Param* p = Numeric(handle);
        if (!p || !m || p->desc->rows < 2) return D3DERR_INVALIDCALL;
        D3DXMatrixIdentity(m);
        for (int c = 0; c < p->desc->columns; ++c)
            for (int r = 0; r < p->desc->rows; ++r) m->m[r][c] = p->regs[c * 4 + r];
        return D3D_OK;
    }

    HRESULT SetMatrixTranspose(D3DXHANDLE handle, const D3DXMATRIX* m) override {
        if (!m) return D3DERR_INVALIDCALL;
        D3DXMATRIX t;
        D3DXMatrixTranspose(&t, m);
        return SetMatrix(handle, &t);
    }

    HRESULT GetMatrixTranspose(D3DXHANDLE handle, D3DXMATRIX* m) override {
        HRESULT hr = GetMatrix(handle, m);
        if (SUCCEEDED(hr)) D3DXMatrixTranspose(m, m);
        return hr;
    }

    HRESULT SetFloatArray(D3DXHANDLE handle, const float* values, UINT count) override {
        Param* p = Numeric(handle);
        if (!p || (!values && count) || count > (UINT)p->shape.values) return D3DERR_INVALIDCALL;
        const int per = p->shape.perRegister;
        for (UINT i = 0; i < count; ++i) p->regs[(i / per) * 4 + i % per] = values[i];
        return Changed(p);
    }

    HRESULT GetFloatArray(D3DXHANDLE handle, float* values, UINT count) override {
        Param* p = Numeric(handle);
        if (!p || (!values && count) || count > (UINT)p->shape.values) return D3DERR_INVALIDCALL;
        const int per = p->shape.perRegister;
        for (UINT i = 0; i < count; ++i) values[i] = p->regs[(i / per) * 4 + i % per];
        return D3D_OK;
    }

    HRESULT SetVector(D3DXHANDLE handle, const D3DXVECTOR4* v) override {
        Param* p = Numeric(handle);
        if (!p || !v || p->desc->rows != 1) return D3DERR_INVALIDCALL;
        const float in[4] = {v->x, v->y, v->z, v->w};
        if (p->desc->columns == 4) {
            const __m128 value = _mm_loadu_ps(in);
            if (SameRegister(p->regs, value)) return D3D_OK;
            _mm_storeu_ps(p->regs, value);
            return Changed(p);
        }
        for (int c = 0; c < p->desc->columns; ++c) p->regs[c] = in[c];
        return Changed(p);
    }

    HRESULT GetVector(D3DXHANDLE handle, D3DXVECTOR4* v) override {
        Param* p = Numeric(handle);
        if (!p || !v || p->desc->rows != 1) return D3DERR_INVALIDCALL;
        float out[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int c = 0; c < p->desc->columns; ++c) out[c] = p->regs[c];
        *v = D3DXVECTOR4{out[0], out[1], out[2], out[3]};
        return D3D_OK;
    }

    HRESULT SetFloat(D3DXHANDLE handle, float value) override {
        Param* p = Numeric(handle);
        if (!p) return D3DERR_INVALIDCALL;
        if (memcmp(&p->regs[0], &value, sizeof value) == 0) return D3D_OK;
        p->regs[0] = value;
        return Changed(p);
    }

    HRESULT GetFloat(D3DXHANDLE handle, float* value) override {
        Param* p = Numeric(handle);
        if (!p || !value) return D3DERR_INVALIDCALL;
        *value = p->regs[0];
        return D3D_OK;
    }

    HRESULT SetInt(D3DXHANDLE handle, INT value) override { return SetFloat(handle, (float)value); }

    HRESULT GetInt(D3DXHANDLE handle, INT* value) override {
        float f = 0.0f;
        HRESULT hr = GetFloat(handle, &f);
        if (SUCCEEDED(hr) && value) *value = (INT)f;
        return value ? hr : D3DERR_INVALIDCALL;
    }

    HRESULT SetValue(D3DXHANDLE handle, const void* data, UINT bytes) override {
        if (bytes % 4) return D3DERR_INVALIDCALL;
        return SetFloatArray(handle, static_cast<const float*>(data), bytes / 4);
    }

    HRESULT GetValue(D3DXHANDLE handle, void* data, UINT bytes) override {
        if (bytes % 4) return D3DERR_INVALIDCALL;
        return GetFloatArray(handle, static_cast<float*>(data), bytes / 4);
    }

    HRESULT SetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9* texture) override {
        Param* p = AsParam(handle);
        if (!p || p->texture4x4 != 1) return D3DERR_INVALIDCALL;
        IDirect3DBaseTexture9*& slot = p->TextureSlot();
        // Even an unchanged texture is bound again at the next commit: the caller may have set the
        // device's stages directly since the pass began.
        texturesSet_ = 1;
        quiet_ = false;
        if (slot == texture) return D3D_OK;
        if (texture) texture->AddRef();
        if (slot) slot->Release();
        slot = texture;
        return D3D_OK;
    }

    HRESULT GetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9** texture) override {
        Param* p = AsParam(handle);
        if (!p || !texture || !IsTexture(p->desc->type)) return D3DERR_INVALIDCALL;
        *texture = p->TextureSlot();
        if (*texture) (*texture)->AddRef();
        return D3D_OK;
    }

    HRESULT Begin(UINT* passes, DWORD) override {
        if (!current_) return D3DERR_INVALIDCALL;
        if (passes) *passes = (UINT)current_->passes.size();
        return D3D_OK;
    }

    HRESULT BeginPass(UINT index) override {
        if (!current_ || index >= current_->passes.size()) return D3DERR_INVALIDCALL;
        pass_ = &current_->passes[index];
        quiet_ = false;
        PlatD3DSetShaders(device_, pass_->vertexShader, pass_->pixelShader);
        for (const State& s : pass_->states) ApplyState(s);
        BindTextures();
        texturesSet_ = 0;
        Upload();
        return D3D_OK;
    }

    HRESULT CommitChanges() override { return Commit(); }

    [[gnu::always_inline]] HRESULT Commit() {
        if (!pass_) [[unlikely]]
            return D3DERR_INVALIDCALL;
        // Transforms follow their parameters. After a texture set, the parameter-bound textures are bound
        // again: the caller may have set the device's stages directly (material set-up), and the pass's
        // bindings win. Only the changed constant registers are sent.
        if (texturesSet_ || pass_->hasTransforms) [[unlikely]] {
            for (const State& s : pass_->paramStates)
                if (texturesSet_ || s.desc->kind == PLAT_FX_TRANSFORM) ApplyState(s);
            if (texturesSet_) BindTextures();
            texturesSet_ = 0;
        }
        Upload();
        return D3D_OK;
    }

    // An item's draw in an open pass: SetMatrix, SetVector (each left out for a null handle), then
    // CommitChanges, made as those calls without their separate dispatch. The first failure is returned;
    // the later steps are made all the same, as separate calls would be.
    HRESULT SetAndCommit(D3DXHANDLE matrixHandle, const D3DXMATRIX* matrix, D3DXHANDLE vectorHandle,
                         const D3DXVECTOR4* vector) {
        Param* const p = AsParam(matrixHandle);
        if (StillQuiet() && p && matrix && !vectorHandle && p->bothStagesMatrix) [[likely]] {
            // What the set and the commit below come to: the matrix's registers to both stages, after
            // which the effect is as quiet as before.
            StoreTransposed(p->regs, matrix);
            if (SendBoth(Range{p->firstRegister, p->firstRegister + 4})) [[likely]]
                quietSets_ = DeviceSets();
            else
                quiet_ = false;
            return D3D_OK;
        }
        return SetAndCommitAny(p, matrixHandle, matrix, vectorHandle, vector);
    }

    [[gnu::noinline]] HRESULT SetAndCommitAny(Param* p, D3DXHANDLE matrixHandle, const D3DXMATRIX* matrix,
                                              D3DXHANDLE vectorHandle, const D3DXVECTOR4* vector) {
        HRESULT result = matrixHandle ? SetMatrixOf(p, matrix) : D3D_OK;
        if (vectorHandle) {
            const HRESULT set = Effect::SetVector(vectorHandle, vector);
            if (SUCCEEDED(result)) result = set;
        }
        const HRESULT committed = Commit();
        return SUCCEEDED(result) ? committed : result;
    }

    HRESULT ResumePass() {
        if (!pass_) return D3DERR_INVALIDCALL;
        if (!pass_->states.empty() || texturesSet_ || sharedTextures_ || !texturesBound_ ||
            PlatD3DTextureBindSerial() != texturesBoundAt_)
            return BeginPass(static_cast<UINT>(pass_ - current_->passes.data()));
        PlatD3DSetShaders(device_, pass_->vertexShader, pass_->pixelShader);
        return D3D_OK;
    }

    DWORD PassTextureStages() const {
        if (!pass_) return 0;
        DWORD stages = 0;
        for (const State& s : pass_->states)
            if (s.desc->kind == PLAT_FX_TEXTURESTAGE && s.desc->index < 32) stages |= 1u << s.desc->index;
        if (pass_->pixelShader)
            for (const Param* p : textureParams_)
                if (p->stage < 32) stages |= 1u << p->stage;
        return stages;
    }

    HRESULT EndPass() override {
        if (!pass_) return D3DERR_INVALIDCALL;
        pass_ = nullptr;
        quiet_ = false;
        return D3D_OK;
    }

    HRESULT End() override { return D3D_OK; }

    HRESULT OnLostDevice() override {
        quiet_ = false;
        for (Param& p : params_)
            if (p.texture) p.texture->Release(), p.texture = nullptr;
        if (pool_) pool_->DropTextures();
        return D3D_OK;
    }

    HRESULT OnResetDevice() override {
        ForgetHolder(this);
        quiet_ = false;
        return D3D_OK;
    }

private:
    ~Effect() override {
        ForgetHolder(this);
        for (Technique& t : techniques_)
            for (Pass& pass : t.passes) {
                if (pass.vertexShader) pass.vertexShader->Release();
                if (pass.pixelShader) pass.pixelShader->Release();
            }
        for (Param& p : params_)
            if (p.texture) p.texture->Release();
        if (pool_) pool_->Release();
        device_->Release();
    }

    Param* AsParam(D3DXHANDLE handle) {
        // One unsigned compare: a null handle, or one before the parameters, wraps past their end.
        const uintptr_t offset = reinterpret_cast<uintptr_t>(handle) - reinterpret_cast<uintptr_t>(params_.data());
        if (offset >= params_.size() * sizeof(Param)) return nullptr;
        return const_cast<Param*>(static_cast<const Param*>(handle));
    }
    Param* Numeric(D3DXHANDLE handle) {
        Param* p = AsParam(handle);
        return p && p->texture4x4 != 1 ? p : nullptr;
    }
    Technique* AsTechnique(D3DXHANDLE handle) {
        if (!handle || techniques_.empty()) return nullptr;
        const Technique* t = static_cast<const Technique*>(handle);
        if (t < techniques_.data() || t >= techniques_.data() + techniques_.size()) return nullptr;
        return const_cast<Technique*>(t);
    }

    // A 4x4 matrix into four registers, a column each (its transpose).
    [[gnu::always_inline]] static void StoreTransposed(float* to, const D3DXMATRIX* m) {
        __m128 r0 = _mm_loadu_ps(m->m[0]), r1 = _mm_loadu_ps(m->m[1]), r2 = _mm_loadu_ps(m->m[2]),
               r3 = _mm_loadu_ps(m->m[3]);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        _mm_storeu_ps(to, r0);
        _mm_storeu_ps(to + 4, r1);
        _mm_storeu_ps(to + 8, r2);
        _mm_storeu_ps(to + 12, r3);
    }

    [[gnu::always_inline]] HRESULT Changed(Param* p) {
        quiet_ = false;
        if (p->shared) {
            ++pool_->generation;
            return D3D_OK;
        }
        dirty_.Widen(p->firstRegister, p->firstRegister + p->shape.registers);
        return D3D_OK;
    }

    // --- Creation ---

    int Fail(const char* what, const char* name) {
        PLAT_ERROR("D3DXCreateEffect - %s%s%s%s", what, name ? " \"" : "", name ? name : "", name ? "\"" : "");
        return 0;
    }

    int CheckParameters() {
        const PlatEffectDesc& d = *desc_;
        if (d.parameterCount < 0 || (d.parameterCount && !d.parameters)) return Fail("bad parameter list", nullptr);
        int textures = 0;
        for (int i = 0; i < d.parameterCount; ++i) {
            const PlatEffectParam& p = d.parameters[i];
            if (!p.name || !*p.name) return Fail("a parameter has no name", nullptr);
            for (int j = 0; j < i; ++j)
                if (strcmp(d.parameters[j].name, p.name) == 0) return Fail("two parameters are named", p.name);
            if (IsTexture(p.type)) {
                if (++textures > kMaxTextureParams) return Fail("more than 16 texture parameters at", p.name);
                continue;
            }
            if (p.type != PLAT_FX_FLOAT && p.type != PLAT_FX_INT) return Fail("unknown type of parameter", p.name);
            const int matrix = p.rows > 1;
            if (p.columns < 1 || p.columns > 4 || p.rows < 1 || p.rows > 4 || (matrix && p.columns < 2) ||
                p.elements < 0 || (matrix && p.type == PLAT_FX_INT))
                return Fail("bad shape of parameter", p.name);
        }
        return 1;
    }

    // Registers for the numeric parameters (arrays last), stages for the textures, shared slots.
    int LayOut() {
        const PlatEffectDesc& d = *desc_;
        params_.resize((size_t)d.parameterCount);
        int next = 0, stage = 0;
        for (int arrays = 0; arrays < 2; ++arrays)
            for (int i = 0; i < d.parameterCount; ++i) {
                Param& p = params_[(size_t)i];
                p.kind = kParameter;
                p.desc = &d.parameters[i];
                if (IsTexture(p.desc->type)) {
                    p.texture4x4 = 1;
                    if (arrays == 0) p.stage = stage++;
                    continue;
                }
                if (p.desc->rows == 4 && p.desc->columns == 4 && p.desc->elements == 0) p.texture4x4 = 2;
                if ((p.desc->elements > 0) != (arrays == 1)) continue;
                p.shape = ShapeOf(*p.desc);
                p.firstRegister = next;
                next += p.shape.registers;
            }
        if (next > kVertexRegisters) return Fail("the parameters need more than 256 constant registers", nullptr);
        semanticKeys_.resize(params_.size());
        for (int i = 0; i < d.parameterCount; ++i) {
            byName_.emplace(std::string_view(d.parameters[i].name), i);
            semanticKeys_[(size_t)i] = d.parameters[i].semantic ? SemanticKey(d.parameters[i].semantic) : 0;
        }
        registers_ = next;
        MarkAllDirty();
        image_.assign((size_t)kVertexRegisters * 4, 0.0f);
        for (size_t i = 0; i < params_.size(); ++i)
            if (params_[i].stage >= 0) {
                textureParams_.push_back(&params_[i]);
                sharedTextures_ |= params_[i].desc->shared != 0;
            }
        for (Param& p : params_) {
            if (p.desc->shared) {
                if (!pool_) return Fail("a shared parameter without a pool:", p.desc->name);
                p.shared = pool_->Join(*p.desc);
                if (!p.shared) return 0;
                if (!IsTexture(p.desc->type)) p.regs = p.shared->regs.data();
                hasShared_ = 1;
            } else if (!IsTexture(p.desc->type)) {
                p.regs = &image_[(size_t)p.firstRegister * 4];
                InitialToRegisters(*p.desc, p.regs);
                p.bothStagesMatrix = p.texture4x4 == 2 && p.firstRegister + 4 <= kPixelRegisters;
            }
        }
        return 1;
    }

    Param* FindParam(const char* name) {
        if (!name) return nullptr;
        const auto found = byName_.find(std::string_view(name));
        return found == byName_.end() ? nullptr : &params_[(size_t)found->second];
    }

    int CheckState(const PlatEffectState& s, Param** param) {
        *param = nullptr;
        switch (s.kind) {
            case PLAT_FX_RENDERSTATE: return s.state < D3D_RENDERSTATE_COUNT;
            case PLAT_FX_SAMPLERSTATE: return s.index < D3D_SAMPLER_COUNT && s.state < D3D_SAMPLERSTATE_COUNT;
            case PLAT_FX_STAGESTATE: return s.index < D3D_TEXTURESTAGE_COUNT && s.state < D3D_TEXTURESTAGESTATE_COUNT;
            case PLAT_FX_TEXTURESTAGE:
                *param = FindParam(s.parameter);
                return *param && IsTexture((*param)->desc->type) && s.index < D3D_SAMPLER_COUNT;
            case PLAT_FX_TRANSFORM:
                *param = FindParam(s.parameter);
                return *param && (*param)->desc->type == PLAT_FX_FLOAT && (*param)->desc->rows == 4 &&
                       (*param)->desc->columns == 4 &&
                       (s.state == D3DTS_WORLD || s.state == D3DTS_VIEW || s.state == D3DTS_PROJECTION);
            default: return 0;
        }
    }

    int BuildTechniques() {
        const PlatEffectDesc& d = *desc_;
        if (d.techniqueCount < 0 || (d.techniqueCount && !d.techniques)) return Fail("bad technique list", nullptr);
        techniques_.resize((size_t)d.techniqueCount);
        for (int i = 0; i < d.techniqueCount; ++i) {
            const PlatEffectTechnique& td = d.techniques[i];
            if (!td.name || !*td.name) return Fail("a technique has no name", nullptr);
            for (int j = 0; j < i; ++j)
                if (strcmp(d.techniques[j].name, td.name) == 0) return Fail("two techniques are named", td.name);
            if (td.passCount < 1 || !td.passes) return Fail("no passes in technique", td.name);
            Technique& t = techniques_[(size_t)i];
            t.kind = kTechnique;
            t.desc = &td;
            t.passes.resize((size_t)td.passCount);
            for (int k = 0; k < td.passCount; ++k) {
                const PlatEffectPass& pd = td.passes[k];
                Pass& pass = t.passes[(size_t)k];
                pass.desc = &pd;
                if (pd.stateCount < 0 || (pd.stateCount && !pd.states)) return Fail("bad state list in", td.name);
                for (int s = 0; s < pd.stateCount; ++s) {
                    Param* param = nullptr;
                    if (!CheckState(pd.states[s], &param))
                        return Fail("a state assignment names no fitting parameter or state in", td.name);
                    pass.states.push_back(State{&pd.states[s], param});
                    if (param) pass.paramStates.push_back(State{&pd.states[s], param});
                    if (pd.states[s].kind == PLAT_FX_TRANSFORM) pass.hasTransforms = true;
                }
                if (pd.vertexShader && !MakeShader(pd, 0, &pass))
                    return Fail("a vertex shader was not made in", td.name);
                if (pd.pixelShader && !MakeShader(pd, 1, &pass)) return Fail("a pixel shader was not made in", td.name);
                pass.bothStages = pass.vertexShader && pass.pixelShader;
            }
        }
        current_ = techniques_.empty() ? nullptr : &techniques_[0];
        return 1;
    }

    // The declarations of the parameters for one stage's code.
    // Appends pieces and numbers to the text: the declarations are plain concatenations, and formatting
    // each line through printf cost more than the rest of the effect's set-up.
    static void Put(std::string& out, const char* text) { out += text; }
    static void Put(std::string& out, int value) {
        char digits[16];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
        out.append(digits, end.ptr);
    }
    template <typename... Pieces>
    static void Append(std::string& out, const Pieces&... pieces) {
        (Put(out, pieces), ...);
    }

    std::string Declarations(int pixel) {
        // Assembled in one buffer per thread, grown once, and copied out at its final size: the
        // declarations are made for every effect at each device start.
        static thread_local std::string out;
        out.clear();
        const char* bank = pixel ? "ze_pc" : "ze_vc";
        static const char* const kSwizzle[5] = {"", ".x", ".xy", ".xyz", ""};
        for (const Param& p : params_) {
            const PlatEffectParam& d = *p.desc;
            if (IsTexture(d.type)) {
                if (!pixel) continue;
                const char* sampler = d.type == PLAT_FX_TEXTURECUBE     ? "samplerCube"
                                      : d.type == PLAT_FX_TEXTURESHADOW ? "sampler2DShadow"
                                                                        : "sampler2D";
                Append(out, "uniform ", sampler, " ze_s", p.stage, ";\n#define ", d.name, " ze_s", p.stage, "\n");
                continue;
            }
            if (pixel && p.firstRegister + p.shape.registers > kPixelRegisters) continue;
            const int r = p.firstRegister;
            const int array = d.elements > 0;
            if (d.rows == 1) {
                const char* cast = d.type == PLAT_FX_INT ? (d.columns == 1   ? "int"
                                                            : d.columns == 2 ? "ivec2"
                                                            : d.columns == 3 ? "ivec3"
                                                                             : "ivec4")
                                                         : "";
                if (array)
                    Append(out, "#define ", d.name, "(i) ", cast, "(", bank, "[", r, " + (i)]", kSwizzle[d.columns],
                           ")\n");
                else
                    Append(out, "#define ", d.name, " ", cast, "(", bank, "[", r, "]", kSwizzle[d.columns], ")\n");
                continue;
            }
            Append(out, "#define ", d.name, array ? "(i)" : "", " mat", d.columns, "x", d.rows, "(");
            for (int c = 0; c < d.columns; ++c) {
                if (array)
                    Append(out, c ? ", " : "", bank, "[", r + c, " + (i) * ", d.columns, "]", kSwizzle[d.rows]);
                else
                    Append(out, c ? ", " : "", bank, "[", r + c, "]", kSwizzle[d.rows]);
            }
            out += ")\n";
        }
        return out;
    }

    int MakeShader(const PlatEffectPass& pd, int pixel, Pass* pass) {
        // The declarations are the same for every pass of the effect: made once per stage.
        std::string& declarations = declarations_[pixel];
        if (declarations.empty()) declarations = Declarations(pixel);
        const char* defines = pd.defines ? pd.defines : "";
        const char* source = pixel ? pd.pixelShader : pd.vertexShader;
        const size_t definesBytes = strlen(defines);
        // The text is made for every pass of every effect at each device start: one buffer per thread,
        // grown to the longest text once, serves them all.
        static thread_local std::string text;
        text.clear();
        text.reserve(definesBytes + 1 + declarations.size() + strlen(source));
        text.append(defines, definesBytes);
        if (definesBytes && defines[definesBytes - 1] != '\n') text += '\n';
        text += declarations;
        text += source;
        HRESULT hr = pixel ? device_->CreatePixelShader(text.c_str(), &pass->pixelShader)
                           : device_->CreateVertexShader(text.c_str(), &pass->vertexShader);
        return SUCCEEDED(hr);
    }

    // --- Drawing ---

    void ApplyState(const State& s) {
        const PlatEffectState& d = *s.desc;
        switch (d.kind) {
            case PLAT_FX_RENDERSTATE: device_->SetRenderState(d.state, d.value); break;
            case PLAT_FX_SAMPLERSTATE: device_->SetSamplerState(d.index, d.state, d.value); break;
            case PLAT_FX_STAGESTATE: device_->SetTextureStageState(d.index, d.state, d.value); break;
            case PLAT_FX_TEXTURESTAGE: device_->SetTexture(d.index, s.param->TextureSlot()); break;
            case PLAT_FX_TRANSFORM: {
                D3DMATRIX m;
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 4; ++r) m.m[r][c] = s.param->regs[c * 4 + r];
                if (d.value) D3DXMatrixTranspose(&m, &m);
                device_->SetTransform(d.state, &m);
                break;
            }
            default: break;
        }
    }

    void BindTextures() {
        texturesBound_ = false;
        if (!pass_ || !pass_->pixelShader) return;
        for (Param* p : textureParams_) device_->SetTexture((DWORD)p->stage, p->TextureSlot());
        texturesBound_ = true;
        texturesBoundAt_ = PlatD3DTextureBindSerial();
    }

    void MarkAllDirty() { dirty_ = Range{0, registers_}; }

    // Brings the constant registers of the pass's stages up to the image: a stage that holds this
    // effect's image gets the registers changed since it last received them, any other all of them (the
    // pixel stage those below its 224).
    [[gnu::always_inline]] void Upload() {
        if (!pass_ || registers_ == 0) return;
        const Range changed = dirty_;
        if (!(hasShared_ && sharedSeen_ != pool_->generation) && pass_->bothStages && HoldsBothStages() &&
            changed.end <= kPixelRegisters) [[likely]] {
            // An item's draw: both stages hold the image but for the changed registers, which lie below
            // the pixel stage's limit, and nothing waits from a pass that left a stage out.
            dirty_ = Range{};
            if (changed.end > changed.first) SendBoth(changed);
        } else {
            UploadAny();
        }
        NoteQuiet();
    }

    [[gnu::noinline]] void UploadAny() {
        if (hasShared_ && sharedSeen_ != pool_->generation) {
            for (const Param& p : params_)
                if (p.shared && p.firstRegister >= 0)
                    memcpy(&image_[(size_t)p.firstRegister * 4], p.regs, sizeof(float) * 4 * (size_t)p.shape.registers);
            sharedSeen_ = pool_->generation;
            MarkAllDirty();
        }
        const Range changed = dirty_;
        dirty_ = Range{};
        const Range vertex = StageRange(kVertexStage, pass_->vertexShader != nullptr, changed, registers_);
        const Range pixel = StageRange(kPixelStage, pass_->pixelShader != nullptr, changed,
                                       registers_ < kPixelRegisters ? registers_ : kPixelRegisters);
        if (vertex.first == pixel.first && vertex.end == pixel.end) {
            // The same registers to both stages: one call.
            if (vertex.end > vertex.first) SendBoth(vertex);
            return;
        }
        Send(kVertexStage, vertex);
        Send(kPixelStage, pixel);
    }

    // The device's constant-set counts of both stages as one value.
    uint64_t DeviceSets() const {
        uint64_t sets;
        memcpy(&sets, constantSets_, sizeof sets);
        return sets;
    }

    // Records after an upload whether the effect is quiet (see quiet_).
    void NoteQuiet() {
        quiet_ = pass_->bothStages && !pass_->hasTransforms && !texturesSet_ && dirty_.end <= dirty_.first &&
                 !(hasShared_ && sharedSeen_ != pool_->generation) && HoldsBothStages();
        quietSets_ = DeviceSets();
    }

    // Whether the effect is still as quiet as its last upload left it: no set on the device since (by
    // anyone: a constant set moves the counts) and no shared value changed by another effect of the pool.
    bool StillQuiet() const {
        return quiet_ && quietSets_ == DeviceSets() && !(hasShared_ && sharedSeen_ != pool_->generation);
    }

    // Whether both stages still hold this effect's image as it was after the last upload, with no
    // changed registers left out of either (what StageRange would then add to an upload: nothing).
    bool HoldsBothStages() const {
        return s_holder[kVertexStage] == this && s_holder[kPixelStage] == this &&
               s_heldSets[kVertexStage] == constantSets_[kVertexStage] &&
               s_heldSets[kPixelStage] == constantSets_[kPixelStage] &&
               (missed_[kVertexStage].end | missed_[kPixelStage].end) == 0;
    }

    // Sends the range to both stages; false when a stage refused it.
    [[gnu::always_inline]] bool SendBoth(Range range) {
        HRESULT results[kStages];
        PlatD3DSetBothShaderConstantsF(device_, (UINT)range.first, &image_[(size_t)range.first * 4],
                                       (UINT)(range.end - range.first), results);
        if (FAILED(results[kVertexStage] | results[kPixelStage])) [[unlikely]] {
            Sent(kVertexStage, results[kVertexStage]);
            Sent(kPixelStage, results[kPixelStage]);
            return false;
        }
        s_heldSets[kVertexStage] = constantSets_[kVertexStage];
        s_heldSets[kPixelStage] = constantSets_[kPixelStage];
        return true;
    }

    // The registers a stage is to receive from an upload: those changed, with what passes without code
    // for the stage left out, or all of them (below limit) when the stage may hold anything else. None
    // for a pass without code there: what it did not receive waits for a pass that has.
    Range StageRange(int stage, bool used, Range range, int limit) {
        Range& missed = missed_[stage];
        if (!used) {
            missed.Widen(range.first, range.end);
            return Range{};
        }
        if (s_holder[stage] != this || s_heldSets[stage] != constantSets_[stage]) [[unlikely]]
            range = Range{0, limit};
        else
            range.Widen(missed.first, missed.end);  // an empty range widens nothing
        if (range.end > limit) range.end = limit;
        missed = Range{};
        s_holder[stage] = this;
        return range;
    }

    void Send(int stage, Range range) {
        if (range.end <= range.first) return;
        const float* from = &image_[(size_t)range.first * 4];
        const UINT count = (UINT)(range.end - range.first);
        Sent(stage, stage == kVertexStage ? device_->SetVertexShaderConstantF((UINT)range.first, from, count)
                                          : device_->SetPixelShaderConstantF((UINT)range.first, from, count));
    }

    // Records a stage's set: the device's count after it, or, when it failed, that what the stage holds is
    // not known.
    void Sent(int stage, HRESULT result) {
        s_heldSets[stage] = constantSets_[stage];
        if (FAILED(result)) s_holder[stage] = nullptr;
    }

    std::atomic<int> refs_{1};
    IDirect3DDevice9* device_;
    const uint32_t* constantSets_;  // the device's, per stage
    const PlatEffectDesc* desc_;
    EffectPool* pool_;
    std::vector<Param> params_;
    std::vector<uint32_t> semanticKeys_;                // each parameter's SemanticKey, 0 for none
    std::vector<Param*> textureParams_;                 // the texture parameters, bound at a pass's start
    std::unordered_map<std::string_view, int> byName_;  // the parameters' indices by name, made with them
    std::vector<Technique> techniques_;
    std::vector<float> image_;
    std::string declarations_[2];  // the parameters' declarations for vertex and pixel code, made once
    int registers_ = 0;
    int hasShared_ = 0;
    uint32_t sharedSeen_ = 0;
    Range dirty_;            // the registers changed since the last upload
    Range missed_[kStages];  // per stage, the changed registers an upload left out (its pass had no code there)
    int texturesSet_ = 0;    // a texture was set since the pass's textures were bound
    // The pass's textures were bound (by a pass with pixel code), with the devices' texture-binding count
    // then: while it stands there, the device binds them still.
    bool texturesBound_ = false;
    uint32_t texturesBoundAt_ = 0;
    bool sharedTextures_ = false;  // a texture parameter is shared through the pool (set by other effects)
    // Quiet: after the last upload a pass with code for both stages and no transform states is open,
    // nothing is changed or waiting (registers, textures, shared values), and both stages hold the image,
    // with the device's counts then in quietSets_. Every change here clears it; a set on the device by
    // anyone moves the counts. While it holds, an item's commit is its matrix's registers alone.
    bool quiet_ = false;
    uint64_t quietSets_ = 0;
    Technique* current_ = nullptr;
    Pass* pass_ = nullptr;
};

}  // namespace

HRESULT PlatEffectSetAndCommit(ID3DXEffect* effect, D3DXHANDLE matrixParameter, const D3DXMATRIX* matrix,
                               D3DXHANDLE vectorParameter, const D3DXVECTOR4* vector) {
    // Every effect is made by D3DXCreateEffect below.
    if (!effect) return D3DERR_INVALIDCALL;
    return static_cast<Effect*>(effect)->SetAndCommit(matrixParameter, matrix, vectorParameter, vector);
}

HRESULT PlatEffectResumePass(ID3DXEffect* effect) {
    return effect ? static_cast<Effect*>(effect)->ResumePass() : D3DERR_INVALIDCALL;
}

DWORD PlatEffectPassTextureStages(ID3DXEffect* effect) {
    return effect ? static_cast<const Effect*>(effect)->PassTextureStages() : 0;
}

HRESULT D3DXCreateEffectPool(ID3DXEffectPool** pool) {
    if (!pool) return D3DERR_INVALIDCALL;
    *pool = new EffectPool();
    return D3D_OK;
}

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT size, const void*, void*, DWORD,
                         ID3DXEffectPool* pool, ID3DXEffect** effect, void** errors) {
    if (errors) *errors = nullptr;
    if (!effect) return D3DERR_INVALIDCALL;
    *effect = nullptr;
    if (!device || !data) return D3DERR_INVALIDCALL;
    const PlatEffectDesc* desc = static_cast<const PlatEffectDesc*>(data);
    if (size != sizeof(PlatEffectDesc) || desc->magic != PLAT_EFFECT_MAGIC) {
        PLAT_ERROR("D3DXCreateEffect - the data is not an effect descriptor");
        return D3DERR_INVALIDCALL;
    }
    if (desc->version != PLAT_EFFECT_VERSION) {
        PLAT_ERROR("D3DXCreateEffect - descriptor version %u, this framework reads %u", desc->version,
                   PLAT_EFFECT_VERSION);
        return D3DERR_INVALIDCALL;
    }
    Effect* made = new Effect(device, desc, static_cast<EffectPool*>(pool));
    if (!made->Build()) {
        made->Release();
        return D3DERR_INVALIDCALL;
    }
    *effect = made;
    return D3D_OK;
}
