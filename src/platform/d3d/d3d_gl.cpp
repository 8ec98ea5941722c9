// The "gl" Direct3D back end: the shared state device drawn with OpenGL 3.3 (core profile) on the SDL
// window of the program.
//
// Images keep the device's row order: row 0 of every texture and render target is the top row, as the
// processor's copy stores it. Drawing flips clip-space y so that a target's top row lands in its first
// GL row, Present flips once more onto the window, and every position is moved by half a pixel so that
// pixel centres sit where the device expects them. Depth runs from 0 to w in clip space, as here.
//
// Every resource keeps its processor copy; its GL object is made or refreshed on the device's thread
// when the resource is next drawn with, so other threads may create and fill resources freely.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/d3d/d3d_backends.h"
#include "platform/d3d/d3d_objects.h"
#include "platform/d3d/gl_functions.h"
#include "platform/d3dx/d3dx_pixels.h"
#include "platform/report.h"
#include "platform/window/sdl_library.h"
#include "platform/window/window_sdl.h"

using namespace platd3d;

namespace {

// Turns the state that StateDevice gathers into OpenGL calls, and provides the adapter object that
// creates such devices. A draw drains queued deletions, attaches the targets, picks a program,
// then sends states, textures, uniforms and vertex streams before the GL draw call. Textures and
// buffers carry a version that is compared with their processor copy, so they are refreshed as
// they are used. Marks such as statesApplied_ and lastProgram_ remember what GL holds, so code
// that changes GL state behind them has to clear them. The device's context must be current for
// its GL calls.
PLAT_GL_FUNCTIONS(PLAT_GL_USE)
const PlatSdl& sdl = PlatSdlFunctions();

// --- Formats ---

struct GlFormat {
    D3DFORMAT d3d;
    // How GL stores the texels. The format and type below describe the bytes of the processor copy
    // instead; compressed entries leave both 0, because glCompressedTexImage2D takes only the
    // internal format.
    GLint internal;
    GLenum format;
    GLenum type;
    int compressed;
    GLint swizzle[4];  // 0: none
};

// Pairs a device format with the GL upload layout that reads the same bytes. The 32-bit formats
// name their channels from the high byte down, so A8R8G8B8 lies in little-endian memory as B, G,
// R, A and uploads as GL_BGRA. The X formats get an internal format without alpha, so sampling
// them gives alpha 1. DXT2 and DXT4 share the block layout of DXT3 and DXT5 and differ only in
// premultiplied colour. A format added here must also be in the table behind PlatD3DFormatFind,
// since uploads use that result unchecked.
const GlFormat kGlFormats[] = {
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 0, {0}},
    {D3DFMT_X8R8G8B8, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 0, {0}},
    {D3DFMT_A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 0, {0}},
    {D3DFMT_X8B8G8R8, GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE, 0, {0}},
    {D3DFMT_R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 0, {0}},
    {D3DFMT_R5G6B5, GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0, {0}},
    {D3DFMT_X1R5G5B5, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 0, {0}},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 0, {0}},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 0, {0}},
    {D3DFMT_X4R4G4B4, GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 0, {0}},
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 0, {GL_RED, GL_RED, GL_RED, GL_ONE}},
    {D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 0, {GL_RED, GL_RED, GL_RED, GL_GREEN}},
    {D3DFMT_A16B16G16R16, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 0, {0}},
    {D3DFMT_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, 0, {0}},
    {D3DFMT_G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, 0, {0}},
    {D3DFMT_A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 0, {0}},
    {D3DFMT_R32F, GL_R32F, GL_RED, GL_FLOAT, 0, {0}},
    {D3DFMT_G32R32F, GL_RG32F, GL_RG, GL_FLOAT, 0, {0}},
    {D3DFMT_A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, 0, {0}},
    {D3DFMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0, {0}},
    {D3DFMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 0, {0}},
    {D3DFMT_D24X8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 0, {0}},
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 1, {0}},
    {D3DFMT_DXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 1, {0}},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 1, {0}},
    {D3DFMT_DXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 1, {0}},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 1, {0}},
};

// Null for a format without a GL counterpart here, such as D3DFMT_P8 or the index formats.
// CheckDeviceFormat then answers that it is not available, and Texture answers 0.
const GlFormat* FindGlFormat(D3DFORMAT format) {
    for (const GlFormat& f : kGlFormats)
        if (f.d3d == format) return &f;
    return nullptr;
}

// The GL side of a child: a texture or a buffer, and the content version it holds.
struct GlObject {
    // 0 until the GL object is made, which happens at its first use on the device's thread.
    GLuint name = 0;
    // Decides how DrainDeletes frees the name: the buffer targets as buffers, kShaderMark not at
    // all, anything else as a texture.
    GLenum target = 0;
    // The child's version at the last upload. When the child's current version differs, the GL
    // copy is stale.
    uint32_t uploaded = 0;
};

// Indexed by the device's comparison number, 1 (never) to 8 (always). The unused 0 maps to
// GL_NEVER and anything above 8 to GL_ALWAYS, so no value reads past the table.
GLenum CompareFunc(DWORD f) {
    static const GLenum kFuncs[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f <= 8 ? kFuncs[f] : GL_ALWAYS;
}

// Unlisted factors fall back to GL_ONE. The two constant-colour cases read the colour that
// ApplyStates sets with glBlendColor from D3DRS_BLENDFACTOR.
GLenum BlendFactor(DWORD b) {
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case 12: return GL_SRC_ALPHA;            // both source alpha
    case 13: return GL_ONE_MINUS_SRC_ALPHA;  // both inverse source alpha
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

// Plain addition and any unknown operation arrive through the default.
GLenum BlendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// Indexed by the device's operation number, 1 to 8. GL_INCR and GL_DECR stop at the ends of the
// range, so they serve the device's saturating pair (4 and 5), and the wrapping pair comes last. A
// number out of range keeps the stencil value.
GLenum StencilOp(DWORD op) {
    static const GLenum kOps[] = {GL_KEEP, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op <= 8 ? kOps[op] : GL_KEEP;
}

GLenum AddressMode(DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
    // GL 3.3 core has no mirror-once mode, so it is taken as a clamp to the edge.
    case D3DTADDRESS_MIRRORONCE: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    // Triangle lists arrive here, as does any unknown type.
    default: return GL_TRIANGLES;
    }
}

// --- Shaders ---

const char* const kVertexPrefix =
    "#version 330 core\n"
    "layout(location = 0) in vec4 ze_position;\n"
    "layout(location = 1) in vec4 ze_blendweight;\n"
    "layout(location = 2) in vec4 ze_blendindices;\n"
    "layout(location = 3) in vec4 ze_normal;\n"
    "layout(location = 4) in vec4 ze_colour0;\n"
    "layout(location = 5) in vec4 ze_colour1;\n"
    "layout(location = 6) in vec4 ze_texcoord0;\n"
    "layout(location = 7) in vec4 ze_texcoord1;\n"
    "layout(location = 8) in vec4 ze_texcoord2;\n"
    "layout(location = 9) in vec4 ze_texcoord3;\n"
    "layout(location = 10) in vec4 ze_texcoord4;\n"
    "layout(location = 11) in vec4 ze_texcoord5;\n"
    "layout(location = 12) in vec4 ze_texcoord6;\n"
    "layout(location = 13) in vec4 ze_texcoord7;\n"
    "layout(location = 14) in vec4 ze_psize;\n"
    "layout(location = 15) in vec4 ze_tangent;\n"
    "uniform vec4 ze_vc[256];\n"
    "uniform vec2 ze_pixel;\n"
    "#define main ze_user_main\n"
    "#line 1\n";

// Device clip space to GL clip space: y flipped, half a pixel over, depth from [0, w] to [-w, w].
const char* const kVertexSuffix =
    "\n#undef main\n"
    "void main() {\n"
    "    ze_user_main();\n"
    "    vec4 c = gl_Position;\n"
    "    gl_Position = vec4(c.x + c.w * ze_pixel.x, -c.y + c.w * ze_pixel.y, 2.0 * c.z - c.w, c.w);\n"
    "}\n";

// Goes before every pixel shader body: two colour outputs, the constant bank, and the alpha test
// and fog helpers. The function numbers are the device's comparison numbers; equality allows half
// an 8-bit step, so a reference of 128/255 matches any alpha between 127.5/255 and 128.5/255. In
// fog mode 3, with start 10 and end 110, a depth of 35 gives f = (110 - 35) / 100 = 0.75, which
// keeps three quarters of the pixel's own colour. The max with 1e-6 avoids dividing by zero when
// start equals end.
const char* const kPixelPrefix =
    "#version 330 core\n"
    "layout(location = 0) out vec4 ze_out0;\n"
    "layout(location = 1) out vec4 ze_out1;\n"
    "uniform vec4 ze_pc[224];\n"
    "uniform int ze_alphaTest;\n"
    "uniform int ze_alphaFunc;\n"
    "uniform float ze_alphaRef;\n"
    "uniform int ze_fogMode;\n"
    "uniform int ze_fogAfter;\n"
    "uniform vec4 ze_fogColour;\n"
    "uniform vec3 ze_fogParams;\n"
    "vec3 ze_fog(vec3 colour, float depth) {\n"
    "    float d = abs(depth), f;\n"
    "    if (ze_fogMode == 3) f = (ze_fogParams.y - d) / max(ze_fogParams.y - ze_fogParams.x, 1e-6);\n"
    "    else if (ze_fogMode == 1) f = exp(-ze_fogParams.z * d);\n"
    "    else f = exp(-(ze_fogParams.z * d) * (ze_fogParams.z * d));\n"
    "    return mix(ze_fogColour.rgb, colour, clamp(f, 0.0, 1.0));\n"
    "}\n"
    "bool ze_alpha_passes(float a) {\n"
    "    if (ze_alphaTest == 0) return true;\n"
    "    if (ze_alphaFunc == 1) return false;\n"
    "    if (ze_alphaFunc == 2) return a < ze_alphaRef;\n"
    "    if (ze_alphaFunc == 3) return abs(a - ze_alphaRef) < 0.5 / 255.0;\n"
    "    if (ze_alphaFunc == 4) return a <= ze_alphaRef + 0.5 / 255.0;\n"
    "    if (ze_alphaFunc == 5) return a > ze_alphaRef + 0.5 / 255.0;\n"
    "    if (ze_alphaFunc == 6) return abs(a - ze_alphaRef) >= 0.5 / 255.0;\n"
    "    if (ze_alphaFunc == 7) return a >= ze_alphaRef - 0.5 / 255.0;\n"
    "    return true;\n"
    "}\n"
    "#define main ze_user_main\n"
    "#line 1\n";

// Wraps the body's renamed main. Output 1 is zeroed first, so a body that writes only output 0
// does not leave the second target undefined. The alpha test comes after the body because it needs
// the final alpha. gl_FragCoord.w holds 1 / w of clip space, so its inverse gives back w as the
// fog depth.
const char* const kPixelSuffix =
    "\n#undef main\n"
    "void main() {\n"
    "    ze_out1 = vec4(0.0);\n"
    "    ze_user_main();\n"
    "    if (!ze_alpha_passes(ze_out0.a)) discard;\n"
    "    if (ze_fogAfter != 0 && ze_fogMode != 0) ze_out0.rgb = ze_fog(ze_out0.rgb, 1.0 / gl_FragCoord.w);\n"
    "}\n";

// The fixed-function subset: transforms or pre-transformed positions, vertex colour, two texture
// stages, fog. A stage whose operation reads a texture it does not have passes the current colour on,
// as the device does (a second stage left selecting its texture by an earlier pass changes nothing).
// Alpha test is the pixel suffix's. After a pixel shader of the program's own, the suffix applies the
// render states' table fog from the eye depth 1 / w, as hardware of that shader model did.
const char* const kFixedVertex =
    "uniform mat4 ze_world;\n"
    "uniform mat4 ze_view;\n"
    "uniform mat4 ze_projection;\n"
    "uniform int ze_pretransformed;\n"
    "uniform vec4 ze_viewport;\n"
    "uniform int ze_hasColour;\n"
    "out vec4 ze_vcolour;\n"
    "out vec2 ze_vtex0;\n"
    "out vec2 ze_vtex1;\n"
    "out float ze_vfogdepth;\n"
    "void main() {\n"
    "    ze_vcolour = ze_hasColour != 0 ? ze_colour0 : vec4(1.0);\n"
    "    ze_vtex0 = ze_texcoord0.xy;\n"
    "    ze_vtex1 = ze_texcoord1.xy;\n"
    "    if (ze_pretransformed != 0) {\n"
    "        float w = ze_position.w != 0.0 ? 1.0 / ze_position.w : 1.0;\n"
    "        float x = (ze_position.x - ze_viewport.x) / ze_viewport.z * 2.0 - 1.0;\n"
    "        float y = 1.0 - (ze_position.y - ze_viewport.y) / ze_viewport.w * 2.0;\n"
    "        gl_Position = vec4(x, y, ze_position.z, 1.0) * w;\n"
    "        ze_vfogdepth = ze_position.z;\n"
    "    } else {\n"
    "        vec4 eye = ze_view * (ze_world * vec4(ze_position.xyz, 1.0));\n"
    "        gl_Position = ze_projection * eye;\n"
    "        ze_vfogdepth = eye.z;\n"
    "    }\n"
    "}\n";

// An argument's low three bits choose its source: 1 current, 2 texture, 3 texture factor, 4 zero,
// anything else diffuse. Then 0x20 spreads alpha over all channels and 0x10 inverts, in that
// order, so 0x32 means 1 - texel.a. An operation of 1 turns a stage off, and turning off stage 0
// skips stage 1 too. ze_readsTexture leaves out the argument that a select operation ignores: with
// op 3 only the second argument counts.
const char* const kFixedPixel =
    "in vec4 ze_vcolour;\n"
    "in vec2 ze_vtex0;\n"
    "in vec2 ze_vtex1;\n"
    "in float ze_vfogdepth;\n"
    "uniform sampler2D ze_s0;\n"
    "uniform sampler2D ze_s1;\n"
    "uniform int ze_hasTexture[2];\n"
    "uniform ivec3 ze_colourOp[2];\n"
    "uniform ivec3 ze_alphaOp[2];\n"
    "uniform vec4 ze_tfactor;\n"
    "vec4 ze_arg(int a, vec4 diffuse, vec4 current, vec4 texel) {\n"
    "    int base = a & 7;\n"
    "    vec4 v = base == 1 ? current : base == 2 ? texel : base == 3 ? ze_tfactor : base == 4 ? vec4(0.0) : diffuse;\n"
    "    if ((a & 0x20) != 0) v = vec4(v.a);\n"
    "    if ((a & 0x10) != 0) v = vec4(1.0) - v;\n"
    "    return v;\n"
    "}\n"
    "vec4 ze_combine(ivec3 op, vec4 diffuse, vec4 current, vec4 texel) {\n"
    "    vec4 a1 = ze_arg(op.y, diffuse, current, texel);\n"
    "    vec4 a2 = ze_arg(op.z, diffuse, current, texel);\n"
    "    if (op.x == 3) return a2;\n"
    "    if (op.x == 4) return a1 * a2;\n"
    "    if (op.x == 5) return clamp(2.0 * a1 * a2, 0.0, 1.0);\n"
    "    if (op.x == 6) return clamp(4.0 * a1 * a2, 0.0, 1.0);\n"
    "    if (op.x == 7) return clamp(a1 + a2, 0.0, 1.0);\n"
    "    if (op.x == 8) return clamp(a1 + a2 - 0.5, 0.0, 1.0);\n"
    "    if (op.x == 10) return clamp(a1 - a2, 0.0, 1.0);\n"
    "    if (op.x == 12) return mix(a2, a1, diffuse.a);\n"
    "    if (op.x == 13) return mix(a2, a1, texel.a);\n"
    "    return a1;\n"
    "}\n"
    "bool ze_readsTexture(ivec3 op) {\n"
    "    return ((op.y & 7) == 2 && op.x != 3) || ((op.z & 7) == 2 && op.x != 2);\n"
    "}\n"
    "vec4 ze_stage(int i, vec4 texel, vec4 current) {\n"
    "    bool bound = ze_hasTexture[i] != 0;\n"
    "    vec4 colour = !bound && ze_readsTexture(ze_colourOp[i])\n"
    "                      ? current\n"
    "                      : ze_combine(ze_colourOp[i], ze_vcolour, current, texel);\n"
    "    float alpha = ze_alphaOp[i].x == 1 || (!bound && ze_readsTexture(ze_alphaOp[i]))\n"
    "                      ? current.a\n"
    "                      : ze_combine(ze_alphaOp[i], ze_vcolour, current, texel).a;\n"
    "    return vec4(colour.rgb, alpha);\n"
    "}\n"
    "void main() {\n"
    "    vec4 current = ze_vcolour;\n"
    "    if (ze_colourOp[0].x != 1) {\n"
    "        current = ze_stage(0, texture(ze_s0, ze_vtex0), current);\n"
    "        if (ze_colourOp[1].x != 1) current = ze_stage(1, texture(ze_s1, ze_vtex1), current);\n"
    "    }\n"
    "    if (ze_fogMode != 0) current.rgb = ze_fog(current.rgb, ze_vfogdepth);\n"
    "    ze_out0 = current;\n"
    "}\n";

// A linked shader pair with its uniform locations, looked up once by Link. A location of -1 means
// the program does not use that uniform, and ApplyUniforms skips the work for it.
struct Program {
    GLuint name = 0;
    // Set when compiling or linking failed. The entry is kept all the same, so that the pair is
    // not compiled again at every draw.
    int failed = 0;
    GLint world = -1, view = -1, projection = -1, pretransformed = -1, viewport = -1, hasColour = -1;
    GLint pixel = -1, vc = -1, pc = -1, alphaTest = -1, alphaFunc = -1, alphaRef = -1;
    GLint hasTexture = -1, colourOp = -1, alphaOp = -1, tfactor = -1, fogMode = -1, fogColour = -1, fogParams = -1;
    GLint fogAfter = -1;
    int ownPixelShader = 0;  // table fog is applied after the program's own pixel shader
    // The active registers of ze_vc and ze_pc when their locations follow one another, so a range of
    // them can be sent alone (0: only whole uploads).
    GLint vcActive = 0, pcActive = 0;
};

// The active size of a uniform array whose element locations are consecutive, or 0.
GLint ConsecutiveArraySize(GLuint program, const char* name, GLint location) {
    // -1 means the linker dropped the array, so there is nothing to size.
    if (location < 0) return 0;
    GLint uniforms = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    const size_t length = strlen(name);
    for (GLint i = 0; i < uniforms; ++i) {
        char found[64];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, (GLuint)i, sizeof found, nullptr, &size, &type, found);
        // GL reports an array as "name" or "name[0]". Checking the character after the match keeps
        // a longer name that begins the same way from being taken for it.
        if (strncmp(found, name, length) != 0 || (found[length] != 0 && found[length] != '[')) continue;
        char last[64];
        snprintf(last, sizeof last, "%s[%d]", name, size - 1);
        // GL 3.3 does not promise that the elements of an array have consecutive locations, so the
        // last one is asked for. With the array at location 5 and 40 active elements, element 39
        // has to be at 44; otherwise the answer is 0 and whole banks are sent.
        return glGetUniformLocation(program, last) == location + size - 1 ? size : 0;
    }
    return 0;
}

// A vertex and pixel shader pair, where null stands for the fixed-function body of that stage.
// Only addresses are kept, so the programs of a destroyed shader must be gone before a new shader
// at the same address is drawn with. DrainDeletes running ahead of ChooseProgram sees to that.
struct ProgramKey {
    const void* vertex;
    const void* pixel;
    bool operator==(const ProgramKey& o) const { return vertex == o.vertex && pixel == o.pixel; }
};
struct ProgramKeyHash {
    // Multiplying one side by 31 makes the order of the pair count in the hash.
    size_t operator()(const ProgramKey& k) const { return std::hash<const void*>()(k.vertex) * 31 ^ std::hash<const void*>()(k.pixel); }
};

GLuint CompileStage(GLenum stage, const char* prefix, const char* body, const char* suffix, const char* what) {
    GLuint shader = glCreateShader(stage);
    const char* parts[3] = {prefix, body, suffix};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        PLAT_ERROR("gl - the %s does not compile:\n%s", what, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds a program from two bodies and looks up its uniforms, so that drawing does no lookups by
// name. On failure the result has failed set and name 0. On success the new program is left in
// use, which the callers' own glUseProgram then settles.
Program Link(const char* vertexBody, const char* pixelBody, int ownPixelShader) {
    Program p;
    p.ownPixelShader = ownPixelShader;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, kVertexPrefix, vertexBody, kVertexSuffix, "vertex shader");
    GLuint ps = CompileStage(GL_FRAGMENT_SHADER, kPixelPrefix, pixelBody, kPixelSuffix, "pixel shader");
    // One stage may have compiled while the other did not, so whichever exists is freed here.
    if (!vs || !ps) {
        if (vs) glDeleteShader(vs);
        if (ps) glDeleteShader(ps);
        p.failed = 1;
        return p;
    }
    p.name = glCreateProgram();
    glAttachShader(p.name, vs);
    glAttachShader(p.name, ps);
    glLinkProgram(p.name);
    // Attached shaders are only marked by this and go when the program does, so nothing else has
    // to remember them.
    glDeleteShader(vs);
    glDeleteShader(ps);
    GLint ok = 0;
    glGetProgramiv(p.name, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = "";
        glGetProgramInfoLog(p.name, sizeof log, nullptr, log);
        PLAT_ERROR("gl - the shaders do not link:\n%s", log);
        glDeleteProgram(p.name);
        p.name = 0;
        p.failed = 1;
        return p;
    }
    GLuint n = p.name;
    p.world = glGetUniformLocation(n, "ze_world");
    p.view = glGetUniformLocation(n, "ze_view");
    p.projection = glGetUniformLocation(n, "ze_projection");
    p.pretransformed = glGetUniformLocation(n, "ze_pretransformed");
    p.viewport = glGetUniformLocation(n, "ze_viewport");
    p.hasColour = glGetUniformLocation(n, "ze_hasColour");
    p.pixel = glGetUniformLocation(n, "ze_pixel");
    p.vc = glGetUniformLocation(n, "ze_vc");
    p.pc = glGetUniformLocation(n, "ze_pc");
    p.alphaTest = glGetUniformLocation(n, "ze_alphaTest");
    p.alphaFunc = glGetUniformLocation(n, "ze_alphaFunc");
    p.alphaRef = glGetUniformLocation(n, "ze_alphaRef");
    p.hasTexture = glGetUniformLocation(n, "ze_hasTexture");
    p.colourOp = glGetUniformLocation(n, "ze_colourOp");
    p.alphaOp = glGetUniformLocation(n, "ze_alphaOp");
    p.tfactor = glGetUniformLocation(n, "ze_tfactor");
    p.fogMode = glGetUniformLocation(n, "ze_fogMode");
    p.fogColour = glGetUniformLocation(n, "ze_fogColour");
    p.fogParams = glGetUniformLocation(n, "ze_fogParams");
    p.fogAfter = glGetUniformLocation(n, "ze_fogAfter");
    p.vcActive = ConsecutiveArraySize(n, "ze_vc", p.vc);
    p.pcActive = ConsecutiveArraySize(n, "ze_pc", p.pc);
    // glUniform1i acts on the program in use, so the program is made current before its samplers
    // are set. Samplers ze_s0 to ze_s15 are tied to units 0 to 15 once and for good, matching the
    // stage numbers that ApplyTextures binds.
    glUseProgram(n);
    for (int i = 0; i < 16; ++i) {
        char sampler[8];
        snprintf(sampler, sizeof sampler, "ze_s%d", i);
        GLint location = glGetUniformLocation(n, sampler);
        if (location >= 0) glUniform1i(location, i);
    }
    return p;
}

// Splits a packed ARGB colour into red, green, blue and alpha from 0 to 1. 0xFF804000 gives about
// 0.502, 0.251, 0 and 1.
void ColourFloats(D3DCOLOR c, float out[4]) {
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = (c >> 24) / 255.0f;
}

// Some render states carry a float in the bits of a DWORD, so the bits are copied and not
// converted: 0x3F800000 gives 1.0. Copying with memcpy avoids breaking the aliasing rules.
float FloatOf(DWORD bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

// --- The device ---

HRESULT GlDisplayMode(SDL_Window* window, const D3DPRESENT_PARAMETERS& p);

// Fills in the drawing hooks of StateDevice with GL. ChildDestroyed may be called from any thread
// and therefore makes no GL calls; the other hooks belong on the thread that holds the context.
// Since GL state is only sent when a mark says it changed, a new hook that touches masks, programs
// or vertex attributes has to reset the mark that covers them.
class GlDevice final : public StateDevice {
public:
    GlDevice(IDirect3D9* creator, const D3DCAPS9& caps, DWORD behaviour, SDL_Window* window, SDL_GLContext context)
        : StateDevice(creator, caps, behaviour), window_(window), context_(context) {
        // The core profile draws nothing without a vertex array object. This one stays bound for
        // the device's whole life, so attributesEnabled_ can follow its enabled attributes.
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenFramebuffers(1, &drawFbo_);
        glGenFramebuffers(1, &blitRead_);
        glGenFramebuffers(1, &blitDraw_);
        glGenBuffers(1, &upBuffer_);
        glGenSamplers(D3D_SAMPLER_COUNT, samplers_);
        // Rows are handed to GL without padding rules. Under the default alignment of 4, a tightly
        // packed row of three 16-bit pixels, 6 bytes, would be read as if it took 8, and the rows
        // after it would shift.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Built at once, with 0 for the last argument because its pixel stage applies fog by
        // itself.
        fixed_ = Link(kFixedVertex, kFixedPixel, 0);
    }

    ~GlDevice() override {
        Shutdown();
        // GL names belong to the context current at the call. A device that its last objects outlive goes
        // when they are released, which may be after the program made its next device: that device's
        // context is current then, and the same names are its own objects. Names are deleted only in this
        // device's context; deleting the context frees everything made in it.
        if (sdl.SDL_GL_GetCurrentContext() == context_) {
            // Frees the names queued so far, since no later call would drain the list.
            DrainDeletes();
            for (auto& entry : programs_)
                if (entry.second.name) glDeleteProgram(entry.second.name);
            if (fixed_.name) glDeleteProgram(fixed_.name);
            glDeleteSamplers(D3D_SAMPLER_COUNT, samplers_);
            glDeleteBuffers(1, &upBuffer_);
            glDeleteFramebuffers(1, &drawFbo_);
            glDeleteFramebuffers(1, &blitRead_);
            glDeleteFramebuffers(1, &blitDraw_);
            glDeleteVertexArrays(1, &vao_);
        }
        // Comes last, because the deletions above need the context.
        sdl.SDL_GL_DeleteContext(context_);
    }

    // Hands the child's GL object over for deletion without touching GL. The name is copied to a
    // locked list that DrainDeletes empties later. A shader has no name, so its address is queued
    // in its place and the programs linked from it can be found.
    void ChildDestroyed(Child* child) override {
        GlObject* object = static_cast<GlObject*>(child->gpu);
        child->gpu = nullptr;
        // A child that was never drawn with has no GL record.
        if (!object) return;
        {
            std::lock_guard<std::mutex> hold(deleteLock_);
            if (object->name) pendingDeletes_.push_back(*object);
            // Programs made with a shader that goes are dropped with it.
            if (object->target == kShaderMark) goneShaders_.push_back(child);
        }
        delete object;
    }

protected:
    // A zero width or height in a windowed request means the size of the window. The drawable size
    // is used because it counts pixels, which can be more than the window's own units on a
    // high-density display. The result is at least 1, so a window reporting no area still gives a
    // valid back buffer.
    void FillPresentation(D3DPRESENT_PARAMETERS* p) override {
        if (p->Windowed && (p->BackBufferWidth == 0 || p->BackBufferHeight == 0)) {
            int w = 0, h = 0;
            sdl.SDL_GL_GetDrawableSize(window_, &w, &h);
            if (p->BackBufferWidth == 0) p->BackBufferWidth = (UINT)(w > 0 ? w : 1);
            if (p->BackBufferHeight == 0) p->BackBufferHeight = (UINT)(h > 0 ? h : 1);
        }
        if (p->BackBufferFormat == D3DFMT_UNKNOWN) p->BackBufferFormat = D3DFMT_X8R8G8B8;
    }

    HRESULT DoBeginScene() override {
        DrainDeletes();
        return D3D_OK;
    }

    // Clears one scissor box per rectangle, each cut to the viewport, because a GL clear covers
    // the whole attachment unless scissored. No rectangles means one piece, the viewport itself.
    // The boxes need no y flip, as row 0 of a target is its top row in GL too.
    HRESULT DoClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) override {
        DrainDeletes();
        if (!ApplyTargets()) return D3DERR_INVALIDCALL;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo_);
        glEnable(GL_SCISSOR_TEST);
        // GL clears obey the write masks, so all of them are opened first. Otherwise an earlier
        // draw with depth writes off would keep the depth buffer from being cleared.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        for (int i = 0; i < kMaxRenderTargets; ++i) glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        float c[4];
        ColourFloats(colour, c);
        DWORD pieces = count ? count : 1;
        for (DWORD p = 0; p < pieces; ++p) {
            LONG x0 = (LONG)viewport.X, y0 = (LONG)viewport.Y;
            LONG x1 = x0 + (LONG)viewport.Width, y1 = y0 + (LONG)viewport.Height;
            if (count) {
                // The box becomes the overlap of rectangle and viewport: a rectangle from x 50 to
                // 200 in a viewport from 0 to 100 leaves 50 to 100.
                x0 = rects[p].x1 > x0 ? rects[p].x1 : x0;
                y0 = rects[p].y1 > y0 ? rects[p].y1 : y0;
                x1 = rects[p].x2 < x1 ? rects[p].x2 : x1;
                y1 = rects[p].y2 < y1 ? rects[p].y2 : y1;
                // Without an overlap the size would be zero or negative, and glScissor refuses a
                // negative size.
                if (x0 >= x1 || y0 >= y1) continue;
            }
            glScissor(x0, y0, x1 - x0, y1 - y0);
            if (flags & D3DCLEAR_TARGET)
                for (int i = 0; i < kMaxRenderTargets; ++i)
                    if (renderTargets[i]) glClearBufferfv(GL_COLOR, i, c);
            int clearDepth = (flags & D3DCLEAR_ZBUFFER) != 0, clearStencil = (flags & D3DCLEAR_STENCIL) != 0;
            // Depth is held to the 0 to 1 range that the device's depth buffer covers.
            float depth = z < 0 ? 0.0f : (z > 1 ? 1.0f : z);
            GLint s = (GLint)(stencil & 0xFF);
            if (clearDepth && clearStencil) glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, s);
            else if (clearDepth) glClearBufferfv(GL_DEPTH, 0, &depth);
            else if (clearStencil) glClearBufferiv(GL_STENCIL, 0, &s);
        }
        glDisable(GL_SCISSOR_TEST);
        statesApplied_ = 0;  // the write masks are put back by the next draw
        return D3D_OK;
    }

    HRESULT DoDraw(const DrawCall& draw) override {
        DrainDeletes();
        if (!ApplyTargets()) return D3DERR_INVALIDCALL;
        // Texture wrap concerns only the triangle types and only u and v. When WrappedTriangles
        // cannot read the vertices it answers 0, and the draw goes ahead as it came, without the
        // wrap.
        if ((renderStates[D3DRS_WRAP0] & (D3DWRAP_U | D3DWRAP_V)) && draw.type >= D3DPT_TRIANGLELIST &&
            draw.type <= D3DPT_TRIANGLEFAN) {
            DrawCall unrolled;
            if (WrappedTriangles(draw, renderStates[D3DRS_WRAP0], &unrolled)) return DrawNow(unrolled);
        }
        return DrawNow(draw);
    }

    // Sends everything GL needs and draws. ChooseProgram has to run before ApplyUniforms, since
    // uniforms go to the program in use. ApplyTargets must have run already, because it may mark
    // the viewport for ApplyStates. An unusable program stops the draw before any state is sent.
    HRESULT DrawNow(const DrawCall& draw) {
        const Program* program = ChooseProgram();
        if (!program) return D3DERR_INVALIDCALL;
        ApplyStates();
        ApplyTextures();
        ApplyUniforms(*program);
        if (!ApplyStreams(draw)) return D3DERR_INVALIDCALL;
        GLenum mode = PrimitiveMode(draw.type);
        if (draw.call == NULLD3D_DRAWINDEXEDPRIMITIVE) {
            int wide = indices->format == D3DFMT_INDEX32;
            // Buffer binds only when it uploads, so the index buffer is bound here in either case.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Buffer(indices, &indices->store, GL_ELEMENT_ARRAY_BUFFER));
            // GL takes the start as a byte offset into the index buffer: start index 6 is byte 12
            // with 16-bit indices and byte 24 with 32-bit ones. The base vertex is added by GL to
            // each index it reads, so the vertex pointers stay as they are.
            glDrawElementsBaseVertex(mode, (GLsizei)draw.vertexCount, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                     (const void*)(uintptr_t)(draw.startIndex * (wide ? 4 : 2)), draw.baseVertex);
        } else if (draw.call == NULLD3D_DRAWPRIMITIVE) {
            glDrawArrays(mode, (GLint)draw.startVertex, (GLsizei)draw.vertexCount);
        } else {
            // Vertices from the caller's memory were copied to the start of upBuffer_ by
            // ApplyStreams, so drawing starts at 0.
            glDrawArrays(mode, 0, (GLsizei)draw.vertexCount);
        }
        return D3D_OK;
    }

    // The device's back buffer is a texture of its own. Presenting copies it into the window's
    // framebuffer 0 and swaps, so its content is still there afterwards for the next frame.
    HRESULT DoPresent() override {
        DrainDeletes();
        GLuint name;
        GLenum target;
        GLint level;
        if (!SurfaceTexture(backBuffer, &name, &target, &level)) return D3DERR_INVALIDCALL;
        int w = 0, h = 0;
        // The window may have been resized since the back buffer was made, so its size is asked
        // for each time and the copy scales to it.
        sdl.SDL_GL_GetDrawableSize(window_, &w, &h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, blitRead_);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, level);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // A blit is cut by the scissor test like any drawing, so the test has to be off.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // When both sizes agree the copy is pixel for pixel. A 640x480 back buffer in a 1280x960
        // window is stretched with linear filtering. Giving the destination's y range as h to 0 is
        // what turns the picture over.
        int bw = (int)backBuffer->desc.Width, bh = (int)backBuffer->desc.Height;
        // The back buffer's first row is its top; the window's first row is its bottom.
        glBlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT, (bw == w && bh == h) ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        sdl.SDL_GL_SwapWindow(window_);
        // glColorMask above opened the masks of all targets, so the next draw sends its states
        // again.
        statesApplied_ = 0;
        return D3D_OK;
    }

    // Copies a rectangle between two surfaces through a pair of framebuffers, scaling when the
    // rectangles differ in size. Both sides keep their top row first, so no flip is needed. Any
    // filter other than linear copies the nearest pixel.
    HRESULT DoStretchRect(MemSurface* from, const RECT& s, MemSurface* to, const RECT& d,
                          D3DTEXTUREFILTERTYPE filter) override {
        DrainDeletes();
        GLuint fromName, toName;
        GLenum fromTarget, toTarget;
        GLint fromLevel, toLevel;
        if (!SurfaceTexture(from, &fromName, &fromTarget, &fromLevel) || !SurfaceTexture(to, &toName, &toTarget, &toLevel))
            return D3DERR_INVALIDCALL;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, blitRead_);
        // The attachment is made anew for each copy, because this framebuffer is shared with
        // DoPresent and DoReadBack.
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, fromTarget, fromName, fromLevel);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitDraw_);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, toTarget, toName, toLevel);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                          filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // The colour masks were opened here too, so the states have to be sent again.
        statesApplied_ = 0;
        return D3D_OK;
    }

    // Reads a whole surface from GL into the processor copy of another. The pixels arrive in the
    // layout of the source's format, so the destination needs the same format and at least the
    // same size. Rows come top first, as GL holds them that way.
    HRESULT DoReadBack(MemSurface* from, MemSurface* to) override {
        DrainDeletes();
        const GlFormat* format = FindGlFormat(from->desc.Format);
        GLuint name;
        GLenum target;
        GLint level;
        // Compressed formats are refused, as glReadPixels delivers pixels and not blocks.
        if (!format || format->compressed || !SurfaceTexture(from, &name, &target, &level)) return D3DERR_INVALIDCALL;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, blitRead_);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, level);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        // A format found in kGlFormats is in the shared format table as well, so this lookup gives
        // a result.
        int bpp = PlatD3DFormatFind(from->desc.Format)->bytesPerPixel;
        // GL counts the row length in pixels: a pitch of 2048 bytes with 4-byte pixels is 512.
        // This lets it write straight into rows that are wider than the picture.
        glPixelStorei(GL_PACK_ROW_LENGTH, (GLint)(to->pitch / bpp));
        GLenum readFormat = format->format, readType = format->type;
        glReadPixels(0, 0, (GLsizei)from->desc.Width, (GLsizei)from->desc.Height, readFormat, readType,
                     to->PixelsToOverwrite());
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // The destination's processor copy has changed, so raising its owner's version makes a GL
        // copy of it refresh at the next use.
        to->Owner()->version.fetch_add(1);
        return D3D_OK;
    }

    HRESULT DoReset() override {
        // Makes the next draw send every group of render states.
        statesApplied_ = 0;
        return D3D_OK;
    }

    HRESULT DoDisplayMode(const D3DPRESENT_PARAMETERS& p) override { return GlDisplayMode(window_, p); }

private:
    // --- Deferred deletion: children may go on any thread; their GL objects go on this one. ---
    void DrainDeletes() {
        std::vector<GlObject> deletes;
        std::vector<const void*> shaders;
        {
            std::lock_guard<std::mutex> hold(deleteLock_);
            // The lists are swapped out under the lock and worked through after it, so another
            // thread destroying a child waits only for a swap and not for GL.
            deletes.swap(pendingDeletes_);
            shaders.swap(goneShaders_);
        }
        for (const GlObject& o : deletes) {
            // The target recorded when the object was made tells a buffer name from a texture
            // name; GL numbers the two kinds separately, so the wrong call would delete some other
            // object.
            if (o.target == GL_ARRAY_BUFFER || o.target == GL_ELEMENT_ARRAY_BUFFER) glDeleteBuffers(1, &o.name);
            else if (o.target != kShaderMark) glDeleteTextures(1, &o.name);
        }
        // A shader can be in several programs, paired with different partners, so the whole map is
        // searched for it in either place.
        for (const void* shader : shaders) {
            for (auto it = programs_.begin(); it != programs_.end();) {
                if (it->first.vertex == shader || it->first.pixel == shader) {
                    if (it->second.name) glDeleteProgram(it->second.name);
                    it = programs_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // lastProgram_ may point at an entry just erased. Forgetting it makes ChooseProgram look
        // its pair up again.
        if (!shaders.empty()) lastProgramKey_ = ProgramKey{nullptr, nullptr}, lastProgram_ = nullptr;
    }

    // --- Textures ---

    GlObject* Object(Child* child, GLenum target) {
        GlObject* object = static_cast<GlObject*>(child->gpu);
        if (!object) {
            object = new GlObject();
            object->target = target;
            child->gpu = object;
        }
        return object;
    }

    // Uploads one level of a surface from its processor copy.
    void UploadLevel(GLenum target, MemSurface* s, const GlFormat* f, int allocateOnly) {
        GLint level = (GLint)s->level;
        GLsizei w = (GLsizei)s->desc.Width, h = (GLsizei)s->desc.Height;
        const PlatD3DFormatInfo* info = PlatD3DFormatFind(s->desc.Format);
        // Storage without pixels is enough for a surface that is about to be drawn into.
        // Compressed formats go on to the pixel upload instead.
        if (allocateOnly && !f->compressed) {
            glTexImage2D(target, level, f->internal, w, h, 0, f->format, f->type, nullptr);
            return;
        }
        const uint8_t* pixels = s->Pixels();
        if (!pixels) return;  // a target whose memory cannot be had (reported)
        if (f->compressed) {
            // GL 3.3 does not apply the unpack row length to compressed data, so the rows of
            // blocks are packed together first. Here s->rows has to count rows of blocks: a DXT1
            // level 16 pixels high has 4.
            UINT rowBytes = PlatD3DRowBytes(s->desc.Format, s->desc.Width);
            scratch_.resize((size_t)rowBytes * s->rows);
            for (UINT r = 0; r < s->rows; ++r) memcpy(&scratch_[(size_t)r * rowBytes], pixels + (size_t)r * s->pitch, rowBytes);
            glCompressedTexImage2D(target, level, (GLenum)f->internal, w, h, 0, (GLsizei)scratch_.size(), scratch_.data());
            return;
        }
        // GL_UNPACK_ROW_LENGTH counts whole pixels, so it serves only a pitch that the pixel size
        // divides. A pitch of 2048 with 4-byte pixels becomes 512, while 3-byte pixels in rows
        // padded to 32 bytes have to be repacked below.
        if (s->pitch % info->bytesPerPixel == 0) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(s->pitch / info->bytesPerPixel));
            glTexImage2D(target, level, f->internal, w, h, 0, f->format, f->type, pixels);
            // Back to 0, because the uploads from scratch_ rely on tightly packed rows.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        } else {
            UINT rowBytes = PlatD3DRowBytes(s->desc.Format, s->desc.Width);
            scratch_.resize((size_t)rowBytes * s->rows);
            for (UINT r = 0; r < s->rows; ++r) memcpy(&scratch_[(size_t)r * rowBytes], pixels + (size_t)r * s->pitch, rowBytes);
            glTexImage2D(target, level, f->internal, w, h, 0, f->format, f->type, scratch_.data());
        }
    }

    // When the only change since the GL copy was made is one rectangle that locks wrote, uploads just
    // that rectangle (a glyph into a text atlas costs its own pixels, not the atlas). 1 when done so.
    int RefreshLockedRect(Child* child, GlObject* object, GLenum target, const GlFormat* f, uint32_t version) {
        const Child::RectChange change = child->RectChangeRecorded();
        // The recorded change must begin at the version GL holds and end at the current one. If GL
        // is further behind, other pixels changed as well and the rectangle alone would leave them
        // stale. Answering 0 sends the caller on to a full upload.
        if (change.from != object->uploaded || change.to != version || !change.surface || f->compressed) return 0;
        MemSurface* s = change.surface;
        const PlatD3DFormatInfo* info = PlatD3DFormatFind(s->desc.Format);
        if (s->pitch % info->bytesPerPixel != 0) return 0;
        const uint8_t* pixels = s->Pixels();
        if (!pixels) return 0;
        const RECT& r = change.rect;
        glActiveTexture(GL_TEXTURE0 + kUploadUnit);
        glBindTexture(target, object->name);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(s->pitch / info->bytesPerPixel));
        // A cube texture is bound as a whole but written face by face, so the face picks the
        // target. The source starts at the rectangle's first pixel: left 16 and top 8 with a pitch
        // of 1024 and 4-byte pixels is 8 * 1024 + 16 * 4 = 8256 bytes in.
        glTexSubImage2D(target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + s->face : target,
                        (GLint)s->level, r.left, r.top, r.right - r.left, r.bottom - r.top, f->format, f->type,
                        pixels + (size_t)r.top * s->pitch + (size_t)r.left * info->bytesPerPixel);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        object->uploaded = version;
        child->copied.store(version);
        return 1;
    }

    // The GL texture of a texture or cube texture, made or refreshed from the processor copy.
    GLuint Texture(Child* child, GLenum* targetOut) {
        // Whatever is not a cube texture is taken to be a MemTexture by an unchecked cast, so only
        // these two kinds may be passed in.
        MemCubeTexture* cubeTexture = dynamic_cast<MemCubeTexture*>(child);
        MemTexture* plain = cubeTexture ? nullptr : static_cast<MemTexture*>(child);
        int cube = cubeTexture != nullptr;
        GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        *targetOut = target;
        GlObject* object = Object(child, target);
        uint32_t version = child->version.load();
        // The name is checked along with the version because a new record's uploaded value of 0
        // could equal a version before anything was sent.
        if (object->name && object->uploaded == version) return object->name;
        D3DFORMAT format = cube ? cubeTexture->format : plain->format;
        UINT levels = cube ? cubeTexture->levelCount : plain->levelCount;
        const GlFormat* f = FindGlFormat(format);
        // 0 is also the name that binds no texture, so a caller that binds the answer anyway gets
        // an empty unit.
        if (!f) return 0;
        // Only an existing texture can take a partial update; a new one has no storage yet.
        if (object->name && RefreshLockedRect(child, object, target, f, version)) return object->name;
        int fresh = object->name == 0;
        if (fresh) glGenTextures(1, &object->name);
        glActiveTexture(GL_TEXTURE0 + kUploadUnit);
        glBindTexture(target, object->name);
        // Parameters that belong to the texture are set once, when it is made. The largest level
        // has to match the levels uploaded: GL expects a full mip chain by default and treats a
        // texture with fewer levels as incomplete.
        if (fresh) {
            glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, (GLint)levels - 1);
            if (f->swizzle[0]) glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, f->swizzle);
        }
        // A render target's pixels are made by drawing: it is given storage once, then refreshed only
        // when the processor wrote into it.
        int drawnInto = (child->usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
        int allocateOnly = drawnInto && fresh;
        for (int face = 0; face < (cube ? 6 : 1); ++face)
            for (UINT level = 0; level < levels; ++level) {
                MemSurface* s = cube ? cubeTexture->faces[face][level] : plain->levels[level];
                UploadLevel(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D, s, f, allocateOnly);
            }
        // The version was read before the pixels, so a write that raises it during the upload
        // makes the next use refresh again.
        object->uploaded = version;
        child->copied.store(version);
        return object->name;
    }

    // The GL texture, target and level a surface is drawn into or read from.
    int SurfaceTexture(MemSurface* s, GLuint* name, GLenum* target, GLint* level) {
        if (!s) return 0;
        // A surface that is a level of a texture is reached through that texture, which is
        // refreshed on the way. A framebuffer attachment needs the single face of a cube and not
        // the whole cube, so the face is worked into the target.
        if (s->container) {
            GLenum textureTarget;
            *name = Texture(s->container, &textureTarget);
            *target = textureTarget == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + s->face : GL_TEXTURE_2D;
            *level = (GLint)s->level;
            return *name != 0;
        }
        const GlFormat* f = FindGlFormat(s->desc.Format);
        if (!f) return 0;
        // A surface without a container gets a one-level texture of its own. It receives storage
        // when first used, with no pixels sent for uncompressed formats.
        GlObject* object = Object(s, GL_TEXTURE_2D);
        if (!object->name) {
            glGenTextures(1, &object->name);
            glActiveTexture(GL_TEXTURE0 + kUploadUnit);
            glBindTexture(GL_TEXTURE_2D, object->name);
            // It has a single level, so GL must not wait for a mip chain.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            UploadLevel(GL_TEXTURE_2D, s, f, 1);
            object->uploaded = s->version.load();
        }
        *name = object->name;
        *target = GL_TEXTURE_2D;
        *level = 0;
        return 1;
    }

    // --- Targets, states, textures, uniforms, streams ---

    int ApplyTargets() {
        // Bound on every call, even with nothing to change, because Present and StretchRect leave
        // another framebuffer bound for drawing.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo_);
        // With the same targets as before, the earlier answer still holds, so a combination that
        // cannot be drawn into keeps failing without being reported again.
        if (!dirtyTargets) return targetsComplete_;
        dirtyTargets = 0;
        GLenum buffers[kMaxRenderTargets];
        for (int i = 0; i < kMaxRenderTargets; ++i) {
            GLuint name = 0;
            GLenum target = GL_TEXTURE_2D;
            GLint level = 0;
            if (renderTargets[i] && SurfaceTexture(renderTargets[i], &name, &target, &level)) {
                glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, target, name, level);
                buffers[i] = GL_COLOR_ATTACHMENT0 + i;
            } else {
                glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
                // A slot without a target is detached and given no draw buffer, so what the shader
                // writes to that output is dropped.
                buffers[i] = GL_NONE;
            }
        }
        glDrawBuffers(kMaxRenderTargets, buffers);
        GLuint depthName = 0;
        GLenum depthTarget = GL_TEXTURE_2D;
        GLint depthLevel = 0;
        // Both halves are detached first. A D16 surface is attached as depth only, and without
        // this step the stencil of the previous surface would stay behind it.
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        if (depthStencil && SurfaceTexture(depthStencil, &depthName, &depthTarget, &depthLevel)) {
            // D24X8 is stored with stencil bits too, so among the depth formats in kGlFormats only
            // D16 lacks them.
            GLenum attachment = depthStencil->desc.Format == D3DFMT_D16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT;
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, depthTarget, depthName, depthLevel);
        }
        GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
        targetsComplete_ = status == GL_FRAMEBUFFER_COMPLETE;
        if (!targetsComplete_) PLAT_ERROR("gl - the render targets cannot be drawn into together (status 0x%x)", status);
        // Has ApplyStates send the viewport again after a change of targets.
        dirtyViewport = 1;
        return targetsComplete_;
    }

    void ApplyStates() {
        if (dirtyViewport) {
            // The device's viewport counts from the top, and since the top row is GL's row 0 its
            // numbers go over unchanged.
            glViewport((GLint)viewport.X, (GLint)viewport.Y, (GLsizei)viewport.Width, (GLsizei)viewport.Height);
            glDepthRange(viewport.MinZ, viewport.MaxZ);
            dirtyViewport = 0;
        }
        // Sends the render states that changed since the last draw. With none changed and the
        // previous states still in place, the method ends early, which is the usual case between
        // similar draws.
        int changed = 0;
        for (uint32_t bits : dirtyRenderStates) changed |= bits != 0;
        if (!changed && statesApplied_) return;
        // Each group of GL state is applied when one of the render states it reads changed (all of them
        // the first time).
        const int all = !statesApplied_;
        // The dirty bits lie 32 to a word: state 40 is bit 8 of word 1. On the first pass, or
        // after a hook disturbed GL's state, each group counts as dirty.
        auto dirty = [this, all](std::initializer_list<D3DRENDERSTATETYPE> states) {
            if (all) return true;
            for (D3DRENDERSTATETYPE state : states)
                if (dirtyRenderStates[state >> 5] & (1u << (state & 31))) return true;
            return false;
        };
        const DWORD* rs = renderStates;
        if (dirty({D3DRS_ZENABLE, D3DRS_ZFUNC, D3DRS_ZWRITEENABLE}) || depthStencil != depthApplied_) {
            // The depth test needs both the render state and a depth surface to test against.
            if (rs[D3DRS_ZENABLE] && depthStencil) glEnable(GL_DEPTH_TEST);
            else glDisable(GL_DEPTH_TEST);
            glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
            glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
            depthApplied_ = depthStencil;
        }
        if (dirty({D3DRS_ALPHABLENDENABLE, D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND,
                   D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA, D3DRS_BLENDOP, D3DRS_BLENDOPALPHA, D3DRS_BLENDFACTOR})) {
            if (rs[D3DRS_ALPHABLENDENABLE]) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
            // Without separate alpha blending, the colour factors and operation serve alpha as
            // well, and the alpha states are ignored.
            if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
                glBlendFuncSeparate(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]),
                                    BlendFactor(rs[D3DRS_SRCBLENDALPHA]), BlendFactor(rs[D3DRS_DESTBLENDALPHA]));
                glBlendEquationSeparate(BlendEquation(rs[D3DRS_BLENDOP]), BlendEquation(rs[D3DRS_BLENDOPALPHA]));
            } else {
                glBlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
                glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
            }
            float factor[4];
            ColourFloats(rs[D3DRS_BLENDFACTOR], factor);
            glBlendColor(factor[0], factor[1], factor[2], factor[3]);
        }
        if (dirty({D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1})) {
            for (int i = 0; i < kMaxRenderTargets; ++i) {
                DWORD mask = rs[i == 0 ? D3DRS_COLORWRITEENABLE : D3DRS_COLORWRITEENABLE1];
                // The mask bits are red 1, green 2, blue 4 and alpha 8, so a mask of 7 writes
                // colour and leaves alpha alone.
                glColorMaski(i, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
            }
        }
        if (dirty({D3DRS_CULLMODE, D3DRS_FILLMODE})) {
            // The device's screen has y down; drawing flips it, which turns the winding round.
            switch (rs[D3DRS_CULLMODE]) {
            case D3DCULL_CW: glEnable(GL_CULL_FACE), glCullFace(GL_FRONT); break;
            case D3DCULL_CCW: glEnable(GL_CULL_FACE), glCullFace(GL_BACK); break;
            default: glDisable(GL_CULL_FACE); break;
            }
            // GL's front face is the counter-clockwise one. A triangle the device sees as
            // clockwise is counter-clockwise after the flip and so is a front face, which is why
            // culling clockwise triangles culls GL_FRONT above.
            glFrontFace(GL_CCW);
            glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                             : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                                       : GL_FILL);
        }
        if (dirty({D3DRS_STENCILENABLE, D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK, D3DRS_STENCILFAIL,
                   D3DRS_STENCILZFAIL, D3DRS_STENCILPASS, D3DRS_STENCILWRITEMASK})) {
            if (rs[D3DRS_STENCILENABLE]) glEnable(GL_STENCIL_TEST);
            else glDisable(GL_STENCIL_TEST);
            glStencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), (GLint)rs[D3DRS_STENCILREF], rs[D3DRS_STENCILMASK]);
            glStencilOp(StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]), StencilOp(rs[D3DRS_STENCILPASS]));
            glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
        }
        if (dirty({D3DRS_DEPTHBIAS, D3DRS_SLOPESCALEDEPTHBIAS})) {
            // Both states hold floats in DWORD bits, so FloatOf has to read them; a plain
            // conversion would turn 1.0 into more than a billion.
            float bias = FloatOf(rs[D3DRS_DEPTHBIAS]), slope = FloatOf(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
            if (bias != 0.0f || slope != 0.0f) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                // The device gives its bias as a depth, while GL counts steps of the depth buffer.
                // A 24-bit buffer has 16777215 steps, so a bias of 0.0001 becomes about 1678
                // units. The slope factor needs no scaling.
                glPolygonOffset(slope, bias * 16777215.0f);
            } else {
                glDisable(GL_POLYGON_OFFSET_FILL);
            }
        }
        memset(dirtyRenderStates, 0, sizeof dirtyRenderStates);
        statesApplied_ = 1;
    }

    // Binds the textures of all stages and brings their samplers up to date. A stage that has a
    // texture is visited at every draw even when its binding did not change, because the processor
    // copy may have been written since and Texture has to compare versions.
    void ApplyTextures() {
        for (DWORD stage = 0; stage < D3D_SAMPLER_COUNT; ++stage) {
            Child* child = textures[stage];
            // An empty stage is visited only once after it was emptied. Sampler changes made while
            // it is empty keep their dirty bit and are applied when it gets a texture.
            if (!child && !(dirtyTextures & (1u << stage))) continue;
            glActiveTexture(GL_TEXTURE0 + stage);
            int depthTexture = 0;
            if (child) {
                GLenum target;
                GLuint name = Texture(child, &target);
                // Texture may have switched to the upload unit, so this stage's unit is selected
                // again before binding.
                glActiveTexture(GL_TEXTURE0 + stage);
                glBindTexture(target, name);
                depthTexture = (child->usage & D3DUSAGE_DEPTHSTENCIL) != 0;
            } else {
                // The stage may have held either kind, so both targets of the unit are emptied.
                glBindTexture(GL_TEXTURE_2D, 0);
                glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
            }
            // The comparison mode depends on the texture as well as on the sampler states. A stage
            // that changes between a colour and a depth texture therefore needs its sampler set
            // again even with the states untouched.
            if ((dirtySamplers & (1u << stage)) || depthTexture != samplerDepth_[stage]) {
                ApplySampler(stage, depthTexture);
                dirtySamplers &= ~(1u << stage);
            }
            glBindSampler(stage, samplers_[stage]);
        }
        dirtyTextures = 0;
    }

    void ApplySampler(DWORD stage, int depthTexture) {
        GLuint s = samplers_[stage];
        const DWORD* st = samplerStates[stage];
        // Filters above linear, such as anisotropic, count as linear.
        int magLinear = st[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR, minLinear = st[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
        GLenum minFilter;
        // GL puts the filter within a level and the one between levels into one value, so the
        // device's two settings are combined. Without a mip filter only the base level is sampled.
        if (st[D3DSAMP_MIPFILTER] == D3DTEXF_NONE) minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        else if (st[D3DSAMP_MIPFILTER] == D3DTEXF_POINT) minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, AddressMode(st[D3DSAMP_ADDRESSU]));
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, AddressMode(st[D3DSAMP_ADDRESSV]));
        glSamplerParameteri(s, GL_TEXTURE_WRAP_R, AddressMode(st[D3DSAMP_ADDRESSW]));
        float border[4];
        ColourFloats(st[D3DSAMP_BORDERCOLOR], border);
        glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
        // Depth textures are shadow maps: sampled with a depth comparison.
        glSamplerParameteri(s, GL_TEXTURE_COMPARE_MODE, depthTexture ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
        // The comparison passes where the reference depth is at or before the stored one, so a lit
        // point gives 1. It has no effect while the compare mode is off.
        glSamplerParameteri(s, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        samplerDepth_[stage] = depthTexture;
    }

    // Picks and activates the program for the current shader pair, linking it at first use. Null
    // means the pair cannot be drawn with. The fixed-function program is used when neither shader
    // is set; with only one set, the other stage takes its fixed body.
    const Program* ChooseProgram() {
        if (!vertexShader && !pixelShader) {
            if (fixed_.failed) return nullptr;
            // Clearing the key along with the switch keeps a later shader pair from matching,
            // since a pair that reaches the lookup below has at least one shader that is not null.
            if (lastProgram_ != &fixed_) glUseProgram(fixed_.name), lastProgram_ = &fixed_, lastProgramKey_ = {};
            return &fixed_;
        }
        // The addresses are taken as Child pointers because ChildDestroyed queues that type. A
        // pointer to another base of the same object could differ, and the program would then not
        // be found for deletion.
        ProgramKey key{static_cast<const Child*>(vertexShader), static_cast<const Child*>(pixelShader)};
        if (lastProgram_ && key == lastProgramKey_) return lastProgram_->failed ? nullptr : lastProgram_;
        auto found = programs_.find(key);
        if (found == programs_.end()) {
            const char* vertexBody = vertexShader ? vertexShader->source : kFixedVertex;
            const char* pixelBody = pixelShader ? pixelShader->source : kFixedPixel;
            if (vertexShader) Object(vertexShader, kShaderMark);  // noted, so that its programs go with it
            if (pixelShader) Object(pixelShader, kShaderMark);
            // Failed programs are stored too, so a broken shader is reported once and not at every
            // draw.
            found = programs_.emplace(key, Link(vertexBody, pixelBody, pixelShader != nullptr)).first;
        }
        lastProgramKey_ = key;
        // The map's nodes stay where they are when it grows, so the address holds until the entry
        // is erased.
        lastProgram_ = &found->second;
        if (lastProgram_->failed) return nullptr;
        glUseProgram(lastProgram_->name);
        // Uniforms belong to each program, and constants may have changed while another was in
        // use, so the whole banks go to the newly chosen one.
        dirtyConstants = 1;
        return lastProgram_;
    }

    // Sends the uniforms that the program uses, skipping the groups whose location is -1. The
    // program must be the one in use. Except for shader constants, values are sent at every draw
    // without checking for changes.
    void ApplyUniforms(const Program& p) {
        const DWORD* rs = renderStates;
        // Clip space is 2 wide, so a pixel in an 800-wide viewport is 2 / 800 and half a pixel is
        // 1 / 800. That is why the sizes are simply inverted; the vertex suffix multiplies by w so
        // the shift survives the perspective division.
        if (p.pixel >= 0) glUniform2f(p.pixel, 1.0f / (float)viewport.Width, 1.0f / (float)viewport.Height);
        if (p.world >= 0) {
            // The device keeps matrices in rows for row vectors. GL reads the same floats as
            // columns, which transposes them and suits the shader's matrix-times-vector order, so
            // no transpose is asked for.
            glUniformMatrix4fv(p.world, 1, GL_FALSE, &transforms[kWorldTransformSlot].m[0][0]);
            glUniformMatrix4fv(p.view, 1, GL_FALSE, &transforms[0].m[0][0]);
            glUniformMatrix4fv(p.projection, 1, GL_FALSE, &transforms[1].m[0][0]);
        }
        // The fixed vertex body uses this to turn pixel positions back into clip space: x 400 in a
        // viewport starting at 0 and 800 wide gives 400 / 800 * 2 - 1 = 0.
        if (p.viewport >= 0)
            glUniform4f(p.viewport, (float)viewport.X, (float)viewport.Y, (float)viewport.Width, (float)viewport.Height);
        if (p.pretransformed >= 0) {
            // The vertex declaration decides whether positions are already on the screen and
            // whether there is a vertex colour. Without a first colour the shader uses white, and
            // without a declaration both stay 0.
            int pre = 0, colour = 0;
            if (declaration)
                for (UINT i = 0; i < declaration->count; ++i) {
                    pre |= declaration->elements[i].Usage == D3DDECLUSAGE_POSITIONT;
                    colour |= declaration->elements[i].Usage == D3DDECLUSAGE_COLOR && declaration->elements[i].UsageIndex == 0;
                }
            glUniform1i(p.pretransformed, pre);
            glUniform1i(p.hasColour, colour);
        }
        if (p.alphaTest >= 0) {
            glUniform1i(p.alphaTest, rs[D3DRS_ALPHATESTENABLE] ? 1 : 0);
            glUniform1i(p.alphaFunc, (GLint)rs[D3DRS_ALPHAFUNC]);
            // The reference is an 8-bit value, so only its low byte counts: 128 becomes about
            // 0.502.
            glUniform1f(p.alphaRef, (float)(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
        }
        if (p.colourOp >= 0) {
            // An unbound stage is told to the shader, which then passes the current colour on
            // instead of sampling nothing.
            GLint has[2] = {textures[0] != nullptr, textures[1] != nullptr};
            GLint colourOps[6], alphaOps[6];
            for (int s = 0; s < 2; ++s) {
                // Operation and both arguments of a stage form one ivec3, so stage 0 fills entries
                // 0 to 2 and stage 1 entries 3 to 5.
                colourOps[3 * s] = (GLint)stageStates[s][D3DTSS_COLOROP];
                colourOps[3 * s + 1] = (GLint)stageStates[s][D3DTSS_COLORARG1];
                colourOps[3 * s + 2] = (GLint)stageStates[s][D3DTSS_COLORARG2];
                alphaOps[3 * s] = (GLint)stageStates[s][D3DTSS_ALPHAOP];
                alphaOps[3 * s + 1] = (GLint)stageStates[s][D3DTSS_ALPHAARG1];
                alphaOps[3 * s + 2] = (GLint)stageStates[s][D3DTSS_ALPHAARG2];
            }
            glUniform1iv(p.hasTexture, 2, has);
            glUniform3iv(p.colourOp, 2, colourOps);
            glUniform3iv(p.alphaOp, 2, alphaOps);
            float tfactor[4];
            ColourFloats(rs[D3DRS_TEXTUREFACTOR], tfactor);
            glUniform4fv(p.tfactor, 1, tfactor);
        }
        if (p.fogMode >= 0) {
            float fog[4];
            ColourFloats(rs[D3DRS_FOGCOLOR], fog);
            glUniform4fv(p.fogColour, 1, fog);
            // After a pixel shader only table fog applies; the fixed pixel stage also takes vertex fog.
            DWORD mode = !rs[D3DRS_FOGENABLE]   ? 0
                         : p.ownPixelShader    ? rs[D3DRS_FOGTABLEMODE]
                         : rs[D3DRS_FOGTABLEMODE] ? rs[D3DRS_FOGTABLEMODE]
                                                  : rs[D3DRS_FOGVERTEXMODE];
            glUniform1i(p.fogMode, (GLint)mode);
            // The fixed pixel body has already fogged its colour, so the suffix is told to add fog
            // only after a pixel shader of the program's own; otherwise fog would be applied
            // twice.
            if (p.fogAfter >= 0) glUniform1i(p.fogAfter, p.ownPixelShader);
            glUniform3f(p.fogParams, FloatOf(rs[D3DRS_FOGSTART]), FloatOf(rs[D3DRS_FOGEND]), FloatOf(rs[D3DRS_FOGDENSITY]));
        }
        if (dirtyConstants) {
            // The count may be larger than the part of the array the shader uses; GL ignores the
            // elements past its end.
            if (p.vc >= 0) glUniform4fv(p.vc, kVertexConstants, &vertexConstants[0][0]);
            if (p.pc >= 0) glUniform4fv(p.pc, kPixelConstants, &pixelConstants[0][0]);
            dirtyConstants = 0;
        } else {
            // The program holds what was sent before: only the registers set since go.
            SendConstantRange(p.vc, p.vcActive, kVertexConstants, vertexConstantsFirst, vertexConstantsEnd,
                              &vertexConstants[0][0]);
            SendConstantRange(p.pc, p.pcActive, kPixelConstants, pixelConstantsFirst, pixelConstantsEnd,
                              &pixelConstants[0][0]);
        }
        // The ranges can be forgotten even if this program takes no constants, because changing
        // programs sends the whole banks.
        ForgetSentConstants();
    }

    // Registers [first, end) of a bank; the whole bank when its locations are not known to follow one
    // another.
    static void SendConstantRange(GLint location, GLint active, UINT registers, UINT first, UINT end,
                                  const float* bank) {
        // Nothing was set since the last draw, or the program does not use this bank.
        if (location < 0 || first >= end) return;
        if (active <= 0) {
            glUniform4fv(location, (GLsizei)registers, bank);
            return;
        }
        // Registers past the active size are not read by the shader, and their computed locations
        // could belong to other uniforms, so the range is cut to it.
        if (first >= (UINT)active) return;
        if (end > (UINT)active) end = (UINT)active;
        // With first 10, end 20 and 16 active registers, this sends 6 registers to location + 10,
        // reading from float 40 of the bank.
        glUniform4fv(location + (GLint)first, (GLsizei)(end - first), bank + 4 * first);
    }

    // Gives the GL name of a vertex or index buffer, uploading the whole content when its version
    // changed. The buffer is left bound only if an upload took place, so callers bind it
    // themselves. Dynamic buffers get a usage hint for frequent rewriting.
    template <class Buffered>
    GLuint Buffer(Buffered* child, BufferStore* store, GLenum target) {
        GlObject* object = Object(child, target);
        uint32_t version = child->version.load();
        if (object->name && object->uploaded == version) return object->name;
        if (!object->name) glGenBuffers(1, &object->name);
        glBindBuffer(target, object->name);
        glBufferData(target, store->size, store->Contents(),
                     (child->usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        object->uploaded = version;
        return object->name;
    }

    // Points the vertex attributes at their buffers according to the declaration. For a draw from
    // memory, the caller's vertices are first copied into upBuffer_, because the core profile
    // cannot read them from the processor's memory.
    int ApplyStreams(const DrawCall& draw) {
        if (draw.call == NULLD3D_DRAWPRIMITIVEUP) {
            glBindBuffer(GL_ARRAY_BUFFER, upBuffer_);
            glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)draw.vertexCount * draw.upStride, draw.upData, GL_STREAM_DRAW);
        }
        uint32_t enabled = 0;
        for (UINT i = 0; i < declaration->count; ++i) {
            const D3DVERTEXELEMENT9& e = declaration->elements[i];
            int location = PlatD3DAttributeLocation(e.Usage, e.UsageIndex);
            // Some usages share a location, such as tangent and binormal at 15. The first element
            // in the declaration gets it and later ones are passed over, as are those without a
            // location.
            if (location < 0 || (enabled & (1u << location))) continue;
            GLuint buffer;
            UINT offset, stride;
            if (draw.call == NULLD3D_DRAWPRIMITIVEUP) {
                // A draw from memory has a single block of vertices, which plays the part of
                // stream 0.
                if (e.Stream != 0) continue;
                buffer = upBuffer_, offset = 0, stride = draw.upStride;
            } else {
                const Stream& s = streams[e.Stream];
                buffer = Buffer(s.buffer, &s.buffer->store, GL_ARRAY_BUFFER);
                offset = s.offset, stride = s.stride;
            }
            // glVertexAttribPointer takes the buffer bound at the time of the call, so each
            // element binds its own first. The pointer argument is then a byte offset into that
            // buffer.
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            const void* pointer = (const void*)(uintptr_t)(offset + e.Offset);
            switch (e.Type) {
            case D3DDECLTYPE_FLOAT1:
            case D3DDECLTYPE_FLOAT2:
            case D3DDECLTYPE_FLOAT3:
            case D3DDECLTYPE_FLOAT4:
                // The float types are numbered in order, so the distance from FLOAT1 plus one is
                // the number of components: FLOAT3 gives 3.
                glVertexAttribPointer(location, e.Type - D3DDECLTYPE_FLOAT1 + 1, GL_FLOAT, GL_FALSE, stride, pointer);
                break;
            // The colour's bytes lie in memory as B, G, R, A. GL_BGRA as the size swaps them into
            // place, and it is allowed only with normalized bytes.
            case D3DDECLTYPE_D3DCOLOR: glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer); break;
            // Not normalized, so the shader sees whole numbers from 0 to 255, as blend indices
            // need.
            case D3DDECLTYPE_UBYTE4: glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, pointer); break;
            case D3DDECLTYPE_UBYTE4N: glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer); break;
            case D3DDECLTYPE_SHORT2: glVertexAttribPointer(location, 2, GL_SHORT, GL_FALSE, stride, pointer); break;
            case D3DDECLTYPE_SHORT4: glVertexAttribPointer(location, 4, GL_SHORT, GL_FALSE, stride, pointer); break;
            case D3DDECLTYPE_SHORT2N: glVertexAttribPointer(location, 2, GL_SHORT, GL_TRUE, stride, pointer); break;
            case D3DDECLTYPE_SHORT4N: glVertexAttribPointer(location, 4, GL_SHORT, GL_TRUE, stride, pointer); break;
            case D3DDECLTYPE_USHORT2N: glVertexAttribPointer(location, 2, GL_UNSIGNED_SHORT, GL_TRUE, stride, pointer); break;
            case D3DDECLTYPE_USHORT4N: glVertexAttribPointer(location, 4, GL_UNSIGNED_SHORT, GL_TRUE, stride, pointer); break;
            case D3DDECLTYPE_FLOAT16_2: glVertexAttribPointer(location, 2, GL_HALF_FLOAT, GL_FALSE, stride, pointer); break;
            case D3DDECLTYPE_FLOAT16_4: glVertexAttribPointer(location, 4, GL_HALF_FLOAT, GL_FALSE, stride, pointer); break;
            // Continues with the next element of the loop, leaving this location disabled, so the
            // shader reads the attribute's constant value.
            default: continue;
            }
            enabled |= 1u << location;
        }
        // Only locations that differ from the previous draw are switched. One left enabled by
        // accident would go on reading an old buffer.
        for (int location = 0; location < 16; ++location) {
            uint32_t bit = 1u << location;
            if ((enabled & bit) && !(attributesEnabled_ & bit)) glEnableVertexAttribArray(location);
            if (!(enabled & bit) && (attributesEnabled_ & bit)) glDisableVertexAttribArray(location);
        }
        attributesEnabled_ = enabled;
        return 1;
    }

    // The texture wrap of stage 0 (D3DRS_WRAP0: bit 0 u, bit 1 v): within a triangle, a texture
    // coordinate more than 0.5 from its first vertex's is moved by whole units until it is not, so the
    // triangle spans the short way round. The triangles are unrolled into their own vertices (a list drawn
    // from memory) with the coordinates moved: answers 0, drawing nothing, when the vertices cannot be
    // read here (several streams, no texture coordinate 0, an index or vertex outside its buffer).
    int WrappedTriangles(const DrawCall& draw, DWORD wrap, DrawCall* out) {
        if (!declaration) return 0;
        const D3DVERTEXELEMENT9* texcoord = nullptr;
        for (UINT i = 0; i < declaration->count; ++i) {
            const D3DVERTEXELEMENT9& e = declaration->elements[i];
            // The unrolled copy is one block of vertices, and drawing from memory reads only
            // stream 0, so elements in other streams cannot be carried over.
            if (e.Stream != 0) return 0;
            if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex == 0 && e.Type >= D3DDECLTYPE_FLOAT2 &&
                e.Type <= D3DDECLTYPE_FLOAT4)
                texcoord = &e;
        }
        if (!texcoord) return 0;
        const uint8_t* vertices;
        UINT stride, available;
        if (draw.call == NULLD3D_DRAWPRIMITIVEUP) {
            vertices = static_cast<const uint8_t*>(draw.upData);
            stride = draw.upStride;
            available = draw.vertexCount;
        } else {
            const Stream& stream = streams[0];
            if (!stream.buffer || stream.stride == 0 || stream.offset > stream.buffer->store.size) return 0;
            vertices = stream.buffer->store.Contents() + stream.offset;
            stride = stream.stride;
            // Only whole vertices count: 100 bytes at a stride of 32 hold 3.
            available = (stream.buffer->store.size - stream.offset) / stride;
        }
        // The two floats of the coordinate take 8 bytes and have to lie inside the stride, or
        // patching them would write into the next vertex.
        if (!vertices || stride < UINT(texcoord->Offset) + 8u) return 0;
        const uint8_t* indexBytes = nullptr;
        int wideIndices = 0;
        UINT indexCount = 0;
        if (draw.call == NULLD3D_DRAWINDEXEDPRIMITIVE) {
            if (!indices) return 0;
            wideIndices = indices->format == D3DFMT_INDEX32;
            indexBytes = indices->store.Contents();
            indexCount = indices->store.size / (wideIndices ? 4 : 2);
        }
        // The n-th vertex the primitives use, through the indices when there are any.
        auto vertexAt = [&](UINT n, UINT* vertex) {
            if (draw.call == NULLD3D_DRAWINDEXEDPRIMITIVE) {
                const UINT at = draw.startIndex + n;
                if (at >= indexCount) return false;
                uint32_t index;
                if (wideIndices) std::memcpy(&index, indexBytes + 4 * at, 4);
                else index = uint16_t(indexBytes[2 * at] | indexBytes[2 * at + 1] << 8);
                // The base vertex can be negative, so the sum is made in 64 bits and checked
                // before it becomes unsigned.
                const int64_t v = int64_t(index) + draw.baseVertex;
                if (v < 0) return false;
                *vertex = UINT(v);
            } else {
                *vertex = (draw.call == NULLD3D_DRAWPRIMITIVEUP ? 0 : draw.startVertex) + n;
            }
            return *vertex < available;
        };
        const UINT triangles = draw.primitiveCount;
        // Room for three full vertices per triangle. The vector keeps its memory from one wrapped
        // draw to the next.
        wrapped_.resize(size_t(triangles) * 3 * stride);
        for (UINT t = 0; t < triangles; ++t) {
            UINT corners[3];
            // Turns a list, fan or strip into single triangles. Every second triangle of a strip
            // runs the other way, so its first two corners are swapped to keep the winding:
            // triangle 1 uses vertices 2, 1 and 3.
            if (draw.type == D3DPT_TRIANGLELIST) corners[0] = 3 * t, corners[1] = 3 * t + 1, corners[2] = 3 * t + 2;
            else if (draw.type == D3DPT_TRIANGLEFAN) corners[0] = 0, corners[1] = t + 1, corners[2] = t + 2;
            else if (t & 1) corners[0] = t + 1, corners[1] = t, corners[2] = t + 2;  // a strip's odd triangle
            else corners[0] = t, corners[1] = t + 1, corners[2] = t + 2;
            float first[2] = {0.0f, 0.0f};
            for (int c = 0; c < 3; ++c) {
                UINT vertex;
                // One unreadable vertex gives up the whole draw's unrolling, and the caller draws
                // the original primitives instead.
                if (!vertexAt(corners[c], &vertex)) return 0;
                uint8_t* copy = wrapped_.data() + (size_t(t) * 3 + c) * stride;
                // The whole vertex is copied, so the declaration's offsets fit the copy without
                // change.
                std::memcpy(copy, vertices + size_t(vertex) * stride, stride);
                float uv[2];
                std::memcpy(uv, copy + texcoord->Offset, sizeof uv);
                for (int k = 0; k < 2; ++k) {
                    if (!(wrap & (1u << k))) continue;
                    // The first corner keeps its coordinate and becomes the reference for the
                    // other two.
                    if (c == 0) {
                        first[k] = uv[k];
                        continue;
                    }
                    // Rounds the distance to the nearest whole number. With 0.9 at the first
                    // vertex and 0.1 here, floor(0.1 - 0.9 + 0.5) is -1, so 0.1 becomes 1.1 and
                    // the triangle spans 0.2 instead of 0.8.
                    const float shift = std::floor(uv[k] - first[k] + 0.5f);
                    uv[k] -= shift;  // now within 0.5 of the first vertex's
                }
                std::memcpy(copy + texcoord->Offset, uv, sizeof uv);
            }
        }
        *out = DrawCall{};
        out->call = NULLD3D_DRAWPRIMITIVEUP;
        out->type = D3DPT_TRIANGLELIST;
        out->primitiveCount = triangles;
        out->vertexCount = triangles * 3;
        // Points into wrapped_, so the call has to be drawn before another wrapped draw refills
        // it.
        out->upData = wrapped_.data();
        out->upStride = stride;
        return 1;
    }

    static constexpr GLenum kShaderMark = 0xFFFF;  // a shader's entry: no GL object of its own
    // Apart from units 0 to 15, which Link gives to the shaders' samplers, so an upload does not
    // disturb a texture they are about to read.
    static constexpr int kUploadUnit = 31;

    SDL_Window* window_;
    SDL_GLContext context_;
    GLuint vao_ = 0, drawFbo_ = 0, blitRead_ = 0, blitDraw_ = 0, upBuffer_ = 0;
    GLuint samplers_[D3D_SAMPLER_COUNT] = {};
    // Whether each stage's sampler was last set up for a depth texture; ApplyTextures compares
    // against it.
    int samplerDepth_[D3D_SAMPLER_COUNT] = {};
    Program fixed_;
    // Linked programs by shader pair, failed ones included. Entries leave when one of their
    // shaders is destroyed.
    std::unordered_map<ProgramKey, Program, ProgramKeyHash> programs_;
    ProgramKey lastProgramKey_{nullptr, nullptr};
    const Program* lastProgram_ = nullptr;
    // 0 when GL's render state may differ from the device's, which makes the next draw send all
    // groups.
    int statesApplied_ = 0;
    const MemSurface* depthApplied_ = nullptr;  // the depth surface the depth test was last set for
    int targetsComplete_ = 0;
    // One bit per location enabled in the vertex array object, as the last ApplyStreams left it.
    uint32_t attributesEnabled_ = 0;
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t> wrapped_;  // the unrolled triangles of a wrapped draw (texture uploads use scratch_)
    // Guards the two lists below, which are filled by whichever thread destroys a child.
    std::mutex deleteLock_;
    std::vector<GlObject> pendingDeletes_;
    std::vector<const void*> goneShaders_;
};

// --- The display ---

// Full screen takes the display's mode of the back buffer's size and refresh (0: any refresh): the desktop's
// own mode keeps the desktop (no mode change); another is set for the window while it is full screen.
// D3DERR_NOTAVAILABLE, changing nothing, when the display offers no such mode. Windowed gives the desktop
// mode back.
HRESULT GlDisplayMode(SDL_Window* window, const D3DPRESENT_PARAMETERS& p) {
    if (p.Windowed) {
        // SDL's desktop full-screen flag contains the plain full-screen bit, so this test catches
        // both ways of being full screen.
        if (sdl.SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) sdl.SDL_SetWindowFullscreen(window, 0);
        return D3D_OK;
    }
    const int width = (int)p.BackBufferWidth, height = (int)p.BackBufferHeight, refresh = (int)p.FullScreen_RefreshRateInHz;
    // Size must match exactly; the refresh rate counts only when one was asked for.
    auto fits = [&](const SDL_DisplayMode& m) {
        return m.w == width && m.h == height && (refresh == 0 || m.refresh_rate == refresh);
    };
    SDL_DisplayMode desktop;
    // SDL answers 0 on success. The desktop's own mode is tried first, since using it avoids
    // switching the display.
    if (sdl.SDL_GetDesktopDisplayMode(0, &desktop) == 0 && fits(desktop)) {
        if (sdl.SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }
    const int count = sdl.SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        // A mode that cannot be read is passed over like one that does not fit. The first match in
        // SDL's order is taken, which settles the rate when any will do.
        if (sdl.SDL_GetDisplayMode(0, i, &mode) != 0 || !fits(mode)) continue;
        // The mode has to be set before the window goes full screen, as SDL uses the window's
        // stored mode for that.
        if (sdl.SDL_SetWindowDisplayMode(window, &mode) != 0 ||
            sdl.SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
            return D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }
    PLAT_WARNING("gl - the display offers no full-screen mode %dx%d at %d Hz", width, height, refresh);
    return D3DERR_NOTAVAILABLE;
}

// --- The Direct3D object ---

class GlDirect3D final : public AdapterObject {
public:
    // SDL counts how often a subsystem was started. The result is kept so that the destructor
    // gives back only a start that succeeded, and so that PlatD3DGlCreate can turn a failure into
    // null.
    GlDirect3D() : AdapterObject("gl") { started_ = sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
    ~GlDirect3D() override {
        if (started_) sdl.SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    int Started() const { return started_; }

    // Only adapter 0 exists, and it stands for SDL's display 0.
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
        SDL_DisplayMode desktop;
        if (adapter != 0 || !mode || sdl.SDL_GetDesktopDisplayMode(0, &desktop) != 0) return D3DERR_INVALIDCALL;
        *mode = D3DDISPLAYMODE{(UINT)desktop.w, (UINT)desktop.h, (UINT)desktop.refresh_rate, D3DFMT_X8R8G8B8};
        return D3D_OK;
    }
    // The display's modes are offered in X8R8G8B8 only.
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
        if (adapter != 0 || format != D3DFMT_X8R8G8B8) return 0;
        // SDL reports an error as a negative count, which becomes no modes.
        int n = sdl.SDL_GetNumDisplayModes(0);
        return n > 0 ? (UINT)n : 0;
    }
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) override {
        SDL_DisplayMode m;
        if (adapter != 0 || format != D3DFMT_X8R8G8B8 || !mode || sdl.SDL_GetDisplayMode(0, (int)index, &m) != 0)
            return D3DERR_INVALIDCALL;
        *mode = D3DDISPLAYMODE{(UINT)m.w, (UINT)m.h, (UINT)m.refresh_rate, D3DFMT_X8R8G8B8};
        return D3D_OK;
    }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
        if (adapter != 0 || !caps) return D3DERR_INVALIDCALL;
        *caps = Caps();
        caps->DeviceType = type;
        return D3D_OK;
    }
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE rtype,
                              D3DFORMAT format) override {
        if (adapter != 0) return D3DERR_INVALIDCALL;
        // The GL table is asked first, because a format it does not hold cannot be uploaded
        // whatever the shared rules say.
        if (!FindGlFormat(format)) return D3DERR_NOTAVAILABLE;
        HRESULT rules = CheckFormatRules(format, usage, rtype);
        if (FAILED(rules)) return rules;
        // GL renders into no 3-byte format.
        if ((usage & D3DUSAGE_RENDERTARGET) && PlatD3DFormatFind(format)->bytesPerPixel == 3)
            return D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }
    // Sets the display mode, makes a GL context on the window and starts a device in it. The order
    // matters: attributes before the context, the context made current before its functions are
    // loaded, and those loaded before the device's constructor, which calls GL at once. The output
    // pointer stays null unless everything succeeds.
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, void* focusWindow, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* p, IDirect3DDevice9** out) override {
        if (!out) return D3DERR_INVALIDCALL;
        *out = nullptr;
        if (adapter != 0 || !p) return D3DERR_INVALIDCALL;
        // The window named in the parameters goes before the focus window.
        void* handle = p->hDeviceWindow ? p->hDeviceWindow : focusWindow;
        SDL_Window* window = PlatWindowSdlHandle(static_cast<HWND>(handle));
        if (!window) {
            PLAT_ERROR("gl - CreateDevice needs a window of the window stand-in's sdl back end");
            return D3DERR_INVALIDCALL;
        }
        const HRESULT display = GlDisplayMode(window, *p);
        if (FAILED(display)) return display;
        // SDL reads these attributes when it creates the context, so setting them later would have
        // no effect on it.
        sdl.SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        sdl.SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        sdl.SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        sdl.SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GLContext context = sdl.SDL_GL_CreateContext(window);
        if (!context) {
            PLAT_ERROR("gl - no OpenGL 3.3 context: %s", sdl.SDL_GetError());
            return D3DERR_NOTAVAILABLE;
        }
        sdl.SDL_GL_MakeCurrent(window, context);
        // The device does not exist yet, so the context has to be deleted here.
        if (!platgl::Load()) {
            sdl.SDL_GL_DeleteContext(context);
            return D3DERR_NOTAVAILABLE;
        }
        // Immediate presentation swaps without waiting; every other interval waits for one
        // refresh.
        sdl.SDL_GL_SetSwapInterval(p->PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
        const char* renderer = (const char*)glGetString(GL_RENDERER);
        PlatD3DSetDisplayDescription(renderer ? renderer : "OpenGL");
        // Written into the caller's own structure, so that the program sees the size, format and
        // count the device was started with.
        if (p->Windowed && (p->BackBufferWidth == 0 || p->BackBufferHeight == 0)) {
            int w = 0, h = 0;
            sdl.SDL_GL_GetDrawableSize(window, &w, &h);
            if (p->BackBufferWidth == 0) p->BackBufferWidth = (UINT)(w > 0 ? w : 1);
            if (p->BackBufferHeight == 0) p->BackBufferHeight = (UINT)(h > 0 ? h : 1);
        }
        if (p->BackBufferFormat == D3DFMT_UNKNOWN) p->BackBufferFormat = D3DFMT_X8R8G8B8;
        if (p->BackBufferCount == 0) p->BackBufferCount = 1;
        D3DCAPS9 caps = Caps();
        caps.DeviceType = type;
        // From here the device owns the context and its destructor deletes it, so the failure path
        // below only releases the device.
        GlDevice* device = new GlDevice(this, caps, behaviour, window, context);
        HRESULT hr = device->Start(*p);
        if (FAILED(hr)) {
            device->Release();
            return hr;
        }
        *out = device;
        return D3D_OK;
    }

private:
    // Needs no context, so a program can ask for the capabilities before it creates a device.
    static D3DCAPS9 Caps() {
        D3DCAPS9 c = BaseCaps();
        c.MaxTextureWidth = c.MaxTextureHeight = 8192;
        c.MaxPrimitiveCount = 0xFFFFFF;
        return c;
    }

    int started_ = 0;
};

}  // namespace

// The display is checked first, and SDL is loaded only when there is one.
int PlatD3DGlAvailable() { return PlatDisplayPresent() && PlatSdlLoad(); }

// Gives the adapter object, or null with a warning when SDL's video does not start. On success the
// caller holds the reference and has to release it.
IDirect3D9* PlatD3DGlCreate() {
    GlDirect3D* d3d = new GlDirect3D();
    if (!d3d->Started()) {
        PLAT_WARNING("gl - SDL video does not start: %s", sdl.SDL_GetError());
        d3d->Release();
        return nullptr;
    }
    return d3d;
}
