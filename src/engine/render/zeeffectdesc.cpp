// The effects' descriptors, built once into static tables: for every id a recipe (the semantics its
// family declares beyond the base set, its techniques and its switches) turned into parameters and one
// pass per technique over the family sources.
#include "engine/render/zeeffectdesc.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/render/zeapieffects.h"
#include "engine/render/zeapishader.h"

namespace {

// A set holds one bit for each semantic number, so membership is a mask test and families combine
// with a plain OR; listing a semantic twice, as kDiffuse is in several sets, costs nothing.
typedef uint64_t SemanticSet;
// The 1 is widened before the shift because semantic numbers pass 31: kShapes below has 45 rows,
// and floorLevelY is number 42. Shifting a 32-bit int that far would be undefined. The scheme
// holds up to semantic 63.
constexpr SemanticSet Bit(int semantic) { return SemanticSet(1) << semantic; }

// Eleven semantics that the vertex and lighting code of the family sources reads. Unlit recipes
// carry them too, since the sources use mtxViewProjection and alphaAnimUV in all variants.
const SemanticSet kBase = Bit(ZE_SEM_MTXWORLD) | Bit(ZE_SEM_MTXVIEWPROJECTION) | Bit(ZE_SEM_AMBIENTCOLOR) |
                          Bit(ZE_SEM_DIRLIGHT0) | Bit(ZE_SEM_COLORLIGHT0) | Bit(ZE_SEM_DIRLIGHT1) |
                          Bit(ZE_SEM_COLORLIGHT1) | Bit(ZE_SEM_DIRLIGHT2) | Bit(ZE_SEM_COLORLIGHT2) |
                          Bit(ZE_SEM_MATERIALCOLOR) | Bit(ZE_SEM_ALPHAANIMUV);
const SemanticSet kDiffuse = Bit(ZE_SEM_TEXTUREDIFFUSE);
const SemanticSet kSkin = Bit(ZE_SEM_MTXSKINMATRIX);
// What the FX_SCREENREFL branch reads: the copy of the frame, mixed in by environmentMapStrength
// times a fresnel term that needs the camera position. A set and its switch must be given together
// in a recipe, or the shader names parameters that are not declared.
const SemanticSet kScreenReflection =
    kDiffuse | Bit(ZE_SEM_ENVIROMENTMAPSTRENGTH) | Bit(ZE_SEM_TEXTURE_ENVBACKBUFFER) | Bit(ZE_SEM_CAMERAPOSITION);
// The FX_SPECULAR branch turns the normal by mtxSpecular and takes the z of the result, clamped at
// 0, as the strength of the highlight. It samples textureSpecular at the diffuse coordinates.
const SemanticSet kSpecular =
    kDiffuse | Bit(ZE_SEM_MTXSPECULARMATRIX) | Bit(ZE_SEM_SPECULARSTRENGTH) | Bit(ZE_SEM_TEXTURESPECULAR);
// Holds no kDiffuse, because water samples textureWater instead. mtxWaterTable has 32 matrices,
// and the vertex program picks one by the rounded x of the second texture coordinate, clamped to 0
// to 31.
const SemanticSet kWater = Bit(ZE_SEM_TEXTUREWATER) | Bit(ZE_SEM_MTXWATERTABLE);
// Two matrices because the shader projects the point twice: one places it in the shadow map for
// the depth test, the other in the attenuation map that says how far the light reaches.
const SemanticSet kReceiver = kDiffuse | Bit(ZE_SEM_MTXSHADOWMAPTRANSFORM1) | Bit(ZE_SEM_MTXSHADOWLIGHTWORLD1) |
                              Bit(ZE_SEM_SHADOWMAP) | Bit(ZE_SEM_SHADOWATTENMAP);
const SemanticSet kBump = Bit(ZE_SEM_TEXTUREBUMP) | kDiffuse;
const SemanticSet kCube = kDiffuse | Bit(ZE_SEM_TEXTUREENVIROMENTCUBE) | Bit(ZE_SEM_CAMERAPOSITION) |
                          Bit(ZE_SEM_PLAYERPOSITION) | Bit(ZE_SEM_TAMOPARAMETERS);
// The height that FX_MRT measures from: a point 2 units above it writes 0.5 + 0.1 x 2 = 0.7 to the
// second target.
const SemanticSet kFloorY = Bit(ZE_SEM_FLOORLEVELY);

// Techniques: both "TECHNIQUE_TEXTURE" and "TECHNIQUE_NOTEXTURE", the first only, or the effect's own.
enum { kBoth, kFirst, kOwn };

// One row for an effect of levels 1 to 4. Ids 4, 21 and 42 have no row, since ZeEffectDescriptor
// sends them to builders of their own.
struct Recipe {
    int id;
    SemanticSet semantics;
    // One of kBoth, kFirst or kOwn. BuildShared makes two techniques for kBoth and one for any
    // other value.
    int techniques;
    // Switch names separated by spaces, which WriteDefines turns into #define lines. They must
    // agree with the semantics: FX_SKINNED needs kSkin, FX_MRT needs kFloorY, and FX_FLOORCAMERA
    // needs the camera position.
    const char* defines;
};

// Levels 1 to 4. Skinned ids also declare the skin matrices they are drawn with; the second-target ids
// (52 and up) the floor height.
const Recipe kRecipes[] = {
    {1, kBase | kScreenReflection, kBoth, "FX_LIT FX_TEXTURED FX_SCREENREFL"},
    {2, kBase | kSpecular, kFirst, "FX_LIT FX_TEXTURED FX_SPECULAR"},
    {3, kBase | kSpecular, kBoth, "FX_TEXTURED FX_SPECULAR"},
    {5, kBase | kWater | Bit(ZE_SEM_REFRACTSTRENGTH), kBoth, "FX_WATER FX_REFRACT"},
    {6, kBase | kWater, kBoth, "FX_WATER"},
    {7, kBase, kFirst, "FX_LIT"},
    {8, kBase, kFirst, "FX_LIT"},
    {9, kBase | kDiffuse, kBoth, "FX_LIT FX_TEXTURED"},
    {10, kBase | kDiffuse, kBoth, "FX_TEXTURED"},
    {11, kBase | kDiffuse, kFirst, "FX_TEXTURED"},
    {12, kBase | kDiffuse | Bit(ZE_SEM_GLASSSTRENGTH) | Bit(ZE_SEM_TEXTURE_GLASSWATERBACKBUFFER), kFirst,
     "FX_TEXTURED FX_GLASS"},
    {13, kBase | kDiffuse, kBoth, "FX_TEXTURED"},
    {14, kBase | kDiffuse, kBoth, "FX_TEXTURED"},
    {15, kBase | kDiffuse | kSkin, kBoth, "FX_LIT FX_TEXTURED FX_SKINNED"},
    {16, kBase | kScreenReflection | kSkin, kBoth, "FX_LIT FX_TEXTURED FX_SCREENREFL FX_SKINNED"},
    {17, kBase | kSpecular | kSkin, kBoth, "FX_LIT FX_TEXTURED FX_SPECULAR FX_SKINNED"},
    {19, kBase | kDiffuse | kSkin, kBoth, "FX_LIT FX_TEXTURED FX_SKINNED FX_BLEND"},
    {22, kBase | Bit(ZE_SEM_BLOOMINTENSITY), kBoth, "FX_BLOOMINT"},
    {23, kBase | kReceiver, kBoth, "FX_TEXTURED FX_RECEIVER"},  // the plain rule's unlit ZEVT_TC1 items
    {24, kBase | kReceiver, kBoth, "FX_LIT FX_TEXTURED FX_RECEIVER"},
    {25, kBase | kDiffuse | Bit(ZE_SEM_CAMERAPOSITION) | Bit(ZE_SEM_TEXTURERTY) | Bit(ZE_SEM_TEXTURE_FLOORBACKBUFFER),
     kBoth, "FX_LIT FX_TEXTURED FX_FLOOR FX_FLOORCAMERA"},
    {26, kBase | kReceiver | Bit(ZE_SEM_TEXTURERTY) | Bit(ZE_SEM_TEXTURE_FLOORBACKBUFFER), kBoth,
     "FX_LIT FX_TEXTURED FX_RECEIVER FX_FLOOR"},
    {27, kBase | kBump, kBoth, "FX_LIT FX_TEXTURED FX_BUMP"},
    {28, kBase | kBump, kBoth, "FX_TEXTURED FX_BUMP"},
    {31, kBase | kCube, kBoth, "FX_LIT FX_TEXTURED FX_CUBE"},
    {32, kBase | kCube, kBoth, "FX_TEXTURED FX_CUBE"},
    {35, kBase | kCube, kBoth, "FX_LIT FX_TEXTURED FX_CUBE"},
    {36, kBase | kCube, kBoth, "FX_TEXTURED FX_CUBE"},
    {39, kBase | kCube, kBoth, "FX_LIT FX_TEXTURED FX_CUBE"},
    {40, kBase | kCube, kBoth, "FX_TEXTURED FX_CUBE"},
    {41, kBase | kDiffuse | Bit(ZE_SEM_HDRLIGHT1) | Bit(ZE_SEM_HDRLIGHTFALLOFF1), kBoth, "FX_TEXTURED FX_HDRLIGHT"},
    {43, kBase | kBump | kSkin, kBoth, "FX_LIT FX_TEXTURED FX_BUMP FX_SKINNED"},
    {44, kBase | kCube | kSkin, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_SKINNED"},
    {45, kBase | kCube | kSkin, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_SKINNED"},
    {46, kBase | kCube | kSkin, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_SKINNED"},
    {47, kBase | kBump | kSkin, kBoth, "FX_LIT FX_TEXTURED FX_BUMP FX_SKINNED FX_BLEND"},
    {48, kBase | kCube | kSkin, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_SKINNED FX_BLEND"},
    {49, kBase | kCube | kSkin, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_SKINNED FX_BLEND"},
    {50, kBase | kCube | kSkin, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_SKINNED FX_BLEND"},
    {52, kBase | kScreenReflection | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_SCREENREFL FX_MRT"},
    {53, kBase | kSpecular | kFloorY, kFirst, "FX_LIT FX_TEXTURED FX_SPECULAR FX_MRT"},
    {55, kBase | kWater | Bit(ZE_SEM_REFRACTSTRENGTH) | kFloorY, kBoth, "FX_WATER FX_REFRACT FX_MRT"},
    {59, kBase | kDiffuse | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_MRT"},
    {60, kBase | kDiffuse | kFloorY, kBoth, "FX_TEXTURED FX_MRT"},
    {65, kBase | kDiffuse | kSkin | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_SKINNED FX_MRT"},
    {66, kBase | kScreenReflection | kSkin | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_SCREENREFL FX_SKINNED FX_MRT"},
    {67, kBase | kSpecular | kSkin | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_SPECULAR FX_SKINNED FX_MRT"},
    {69, kBase | kDiffuse | kSkin | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_SKINNED FX_BLEND FX_MRT"},
    {73, kBase | kReceiver | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_RECEIVER FX_MRT"},
    {74, kBase | kReceiver | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_RECEIVER FX_MRT"},
    {77, kBase | kBump | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_BUMP FX_MRT"},
    {78, kBase | kBump | kFloorY, kBoth, "FX_TEXTURED FX_BUMP FX_MRT"},
    {81, kBase | kCube | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_MRT"},
    {82, kBase | kCube | kFloorY, kBoth, "FX_TEXTURED FX_CUBE FX_MRT"},
    {85, kBase | kCube | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_MRT"},
    {86, kBase | kCube | kFloorY, kBoth, "FX_TEXTURED FX_CUBE FX_MRT"},
    {89, kBase | kCube | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_MRT"},
    {92, kBase | kBump | kSkin | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_BUMP FX_SKINNED FX_MRT"},
    {93, kBase | kCube | kSkin | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_SKINNED FX_MRT"},
    {94, kBase | kCube | kSkin | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_SKINNED FX_MRT"},
    {96, kBase | kBump | kSkin | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_BUMP FX_SKINNED FX_BLEND FX_MRT"},
    {97, kBase | kCube | kSkin | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_SKINNED FX_BLEND FX_MRT"},
    {98, kBase | kCube | kSkin | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_SKINNED FX_BLEND FX_MRT"},
    {99, kBase | kCube | kSkin | kFloorY, kBoth, "FX_LIT FX_TEXTURED FX_CUBE FX_SKINNED FX_BLEND FX_MRT"},
    {101, kBase | kDiffuse, kBoth, "FX_TEXTURED"},
};

// Level 0: the fixed-function effects (4, 5, 6, 10, 12, 14) and the vertex programs (1, 2, 9, 15, 17, 19).
enum { kFixed, kProgram };
// Like Recipe, with the kind added: kFixed rows set the transforms as states and have no vertex
// program, while kProgram rows run ZeFxLevel0Vertex. Both leave the pixel work to the fixed
// texture stages.
struct Level0Recipe {
    int id;
    int kind;
    SemanticSet semantics;
    int techniques;
    const char* defines;
};
// View and projection stay apart here because the fixed pipeline takes them as two transforms,
// where the shaders read one combined mtxViewProjection.
const SemanticSet kFixedSet = Bit(ZE_SEM_MTXWORLD) | Bit(ZE_SEM_MTXVIEW) | Bit(ZE_SEM_MTXPROJECTION);
// The row for 4 is there so that the lookup finds the id; BuildLevel0 hands it to BuildGlass
// before its other fields are read, which is why it can say kOwn.
const Level0Recipe kLevel0Recipes[] = {
    {1, kProgram, kBase, kBoth, ""},
    {2, kProgram, kBase, kFirst, ""},
    {4, kFixed, kFixedSet | kDiffuse, kOwn, ""},
    {5, kFixed, kFixedSet, kBoth, ""},
    {6, kFixed, kFixedSet, kBoth, ""},
    {9, kProgram, kBase, kBoth, "FX_VIEWPARAMS"},
    {10, kFixed, kFixedSet | kDiffuse, kBoth, ""},
    {12, kFixed, kFixedSet, kFirst, ""},
    {14, kFixed, kFixedSet | kDiffuse, kBoth, ""},
    {15, kProgram, kBase | kDiffuse | kSkin, kBoth, "FX_SKINNED"},
    {17, kProgram, kBase | kDiffuse | kSkin, kBoth, "FX_SKINNED"},
    {19, kProgram, kBase | kDiffuse | kSkin, kBoth, "FX_SKINNED"},
};

// --- Parameters of the semantics ---

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Starting value of colorMaterial, which needs all four numbers, and of the 1 x 1 bloomIntensity,
// which needs just the first.
const float kOnes[4] = {1, 1, 1, 1};
// The shaders add x and y to the texture coordinates and multiply alpha by w, so this value moves
// nothing and keeps alpha as it is. A zero w would make an effect fully transparent until
// something set the parameter.
const float kAnimUV[4] = {0, 0, 0, 1};

// Gives the parameter that stands for a semantic by looking up its row. The number is used as an
// index unchecked, so it must lie from 0 to ZE_SEM_COUNT - 1.
PlatEffectParam SemanticParam(int semantic) {
    // name, rows, columns, elements, type, initial
    struct Shape {
        const char* name;
        // In the rows the type comes before the sizes. Zero elements means a single value and not
        // an array; mtxSkin and mtxWaterTable are the two arrays here.
        int type, rows, columns, elements;
        const float* initial;
    };
    // Rows stand in the order of the ZE_SEM_ numbers, which also index ZeSemanticNames. A semantic
    // inserted in the middle needs its row at the same place, or all later ones get the wrong name
    // and shape. The names are those the GLSL sources use.
    static const Shape kShapes[ZE_SEM_COUNT] = {
        {"textureDiffuse", PLAT_FX_TEXTURE, 1, 1, 0, nullptr},
        {"mtxWorld", PLAT_FX_FLOAT, 4, 4, 0, kIdentity},
        {"mtxView", PLAT_FX_FLOAT, 4, 4, 0, kIdentity},
        {"mtxProjection", PLAT_FX_FLOAT, 4, 4, 0, kIdentity},
        {"mtxViewProjection", PLAT_FX_FLOAT, 4, 4, 0, kIdentity},
        {"colorAmbient", PLAT_FX_FLOAT, 1, 4, 0, nullptr},
        {"dirLight0", PLAT_FX_FLOAT, 1, 4, 0, nullptr},
        {"colorLight0", PLAT_FX_FLOAT, 1, 4, 0, nullptr},
        {"dirLight1", PLAT_FX_FLOAT, 1, 4, 0, nullptr},
        {"colorLight1", PLAT_FX_FLOAT, 1, 4, 0, nullptr},
        {"dirLight2", PLAT_FX_FLOAT, 1, 4, 0, nullptr},
        {"colorLight2", PLAT_FX_FLOAT, 1, 4, 0, nullptr},
        {"colorMaterial", PLAT_FX_FLOAT, 1, 4, 0, kOnes},
        {"alphaAnimUV", PLAT_FX_FLOAT, 1, 4, 0, kAnimUV},
        {"textureEnvironmentCube", PLAT_FX_TEXTURECUBE, 1, 1, 0, nullptr},
        {"textureBump", PLAT_FX_TEXTURE, 1, 1, 0, nullptr},
        {"playerPosition", PLAT_FX_FLOAT, 1, 4, 0, nullptr},
        {"tamoParameters", PLAT_FX_FLOAT, 1, 4, 0, nullptr},
        {"mtxSkin", PLAT_FX_FLOAT, 4, 3, ZE_SKIN_BONES, nullptr},
        {"cameraPosition", PLAT_FX_FLOAT, 1, 4, 0, nullptr},
        {"mtxSpecular", PLAT_FX_FLOAT, 4, 4, 0, kIdentity},
        {"specularStrength", PLAT_FX_FLOAT, 1, 1, 0, nullptr},
        {"textureSpecular", PLAT_FX_TEXTURE, 1, 1, 0, nullptr},
        {"specularPower", PLAT_FX_FLOAT, 1, 1, 0, nullptr},
        {"textureEnvBackBuffer", PLAT_FX_TEXTURE, 1, 1, 0, nullptr},
        {"textureGlassWaterBackBuffer", PLAT_FX_TEXTURE, 1, 1, 0, nullptr},
        {"textureFloorBackBuffer", PLAT_FX_TEXTURE, 1, 1, 0, nullptr},
        {"textureWater", PLAT_FX_TEXTURE, 1, 1, 0, nullptr},
        {"environmentMapStrength", PLAT_FX_FLOAT, 1, 1, 0, nullptr},
        {"fresnelBias", PLAT_FX_FLOAT, 1, 1, 0, nullptr},
        {"fresnelScale", PLAT_FX_FLOAT, 1, 1, 0, nullptr},
        {"fresnelPower", PLAT_FX_FLOAT, 1, 1, 0, nullptr},
        {"mtxWaterTable", PLAT_FX_FLOAT, 4, 4, 32, nullptr},
        {"refractStrength", PLAT_FX_FLOAT, 1, 1, 0, nullptr},
        {"textureGlassFallOff", PLAT_FX_TEXTURE, 1, 1, 0, nullptr},
        {"mtxShadowMapTransform", PLAT_FX_FLOAT, 4, 4, 0, kIdentity},
        {"mtxShadowLightWorld", PLAT_FX_FLOAT, 4, 4, 0, kIdentity},
        {"textureShadowMap", PLAT_FX_TEXTURESHADOW, 1, 1, 0, nullptr},
        {"textureShadowAtten", PLAT_FX_TEXTURE, 1, 1, 0, nullptr},
        {"glassStrength", PLAT_FX_FLOAT, 1, 1, 0, nullptr},
        {"textureRTY", PLAT_FX_TEXTURE, 1, 1, 0, nullptr},
        {"bloomIntensity", PLAT_FX_FLOAT, 1, 1, 0, kOnes},
        {"floorLevelY", PLAT_FX_FLOAT, 1, 1, 0, nullptr},
        {"hdrLight", PLAT_FX_FLOAT, 1, 4, 0, nullptr},
        {"hdrLightFallOff", PLAT_FX_FLOAT, 1, 1, 0, nullptr},
    };
    const Shape& s = kShapes[semantic];
    return PlatEffectParam{s.name, ZeSemanticNames[semantic], s.type, s.rows, s.columns, s.elements, 0, s.initial};
}

// --- Storage ---

enum { kMaxParams = 28, kMaxStates = 12 };
// Storage of one descriptor with all that it points to. desc, the passes and the techniques hold
// addresses inside the same Built, so a copied or moved one would still point at the old place;
// the static arrays below keep them fixed.
struct Built {
    PlatEffectDesc desc;
    // Must have room for the largest recipe: id 26 takes 11 base, 5 receiver and 2 floor
    // semantics, 18 in all. AddSemantics writes without comparing against kMaxParams, so check
    // this sum when a family grows.
    PlatEffectParam params[kMaxParams];
    PlatEffectTechnique techniques[2];
    PlatEffectPass passes[2];
    // The longest level-0 pass uses 11 of the 12: three transforms, the texture and seven stage
    // states. The glass passes use 9.
    PlatEffectState states[2][kMaxStates];
    // The longest text comes from the skinned, blended cube recipes for the second target: 119
    // characters with FX_NOTEX.
    char defines[2][256];
};

// Indexed by effect id, not by recipe position, so unused ids leave gaps. Level 0 has a separate
// table because the same id, such as 9, has another recipe there.
Built s_shared[ZE_EFFECT_IDS];  // levels 1 to 4
Built s_level0[ZE_EFFECT_IDS];
// Set once the entry is complete and not cleared afterwards, so a descriptor is not rebuilt while
// callers hold its address.
int s_sharedMade[ZE_EFFECT_IDS];
int s_level0Made[ZE_EFFECT_IDS];

const char* const kTextureTechnique = "TECHNIQUE_TEXTURE";
const char* const kNoTextureTechnique = "TECHNIQUE_NOTEXTURE";

// "A B C" into "#define A\n#define B\n#define C\n", plus the technique's switch.
void WriteDefines(char* out, int size, const char* names, int noTexture) {
    int used = 0;
    // Leaves an empty string when there are no names, as in the level-0 rows with "".
    out[0] = 0;
    char word[64];
    for (const char* p = names; p && *p;) {
        while (*p == ' ') ++p;
        // Takes at most 63 characters, leaving room for the end mark. The rest of a longer name
        // would be read as another word, so switch names must stay shorter than that.
        int n = 0;
        while (p[n] && p[n] != ' ' && n < (int)sizeof word - 1) word[n] = p[n], ++n;
        // Reached when the list ends in spaces: without it an empty #define would be written.
        if (n == 0) break;
        word[n] = 0;
        p += n;
        // snprintf returns the full length it wanted to write, so used is the true end of the text
        // as long as the buffer is large enough. "FX_LIT FX_MRT" gives two lines of 15 characters,
        // so used ends at 30.
        used += snprintf(out + used, (size_t)(size - used), "#define %s\n", word);
    }
    // In the family pixel source FX_NOTEX skips the diffuse and water textures and lowers the
    // material scale from 2 to 1.
    if (noTexture) snprintf(out + used, (size_t)(size - used), "#define FX_NOTEX\n");
}

// Fills params from the start in the order of the semantic numbers, whatever order a recipe names
// them in. The result is the count, which is also the index at which BuildGlass and BuildLevel0
// append their extra parameters.
int AddSemantics(Built& b, SemanticSet set) {
    int count = 0;
    for (int s = 0; s < ZE_SEM_COUNT; ++s)
        if (set & Bit(s)) b.params[count++] = SemanticParam(s);
    return count;
}

// The two numbers are counts of entries already filled in the arrays of the Built. It fits
// descriptors with at most two techniques; bloom and tone mapping have more and write desc
// themselves.
void Finish(Built& b, int params, int techniques) {
    b.desc = PlatEffectDesc{PLAT_EFFECT_MAGIC, PLAT_EFFECT_VERSION, "zeeffects", b.params, params, b.techniques,
                            techniques};
}

// Makes the textured technique first and the untextured one second. Both run the same two sources
// and differ just in their defines, so recipe 9 becomes two programs and recipe 7, with kFirst,
// one.
void BuildShared(Built& b, const Recipe& r) {
    const int params = AddSemantics(b, r.semantics);
    const int techniques = r.techniques == kBoth ? 2 : 1;
    for (int t = 0; t < techniques; ++t) {
        WriteDefines(b.defines[t], sizeof b.defines[t], r.defines, t == 1);
        // No states: these passes do all their work in the two programs.
        b.passes[t] = PlatEffectPass{nullptr, 0, b.defines[t], ZeFxFamilyVertex, ZeFxFamilyPixel};
        b.techniques[t] = PlatEffectTechnique{t == 0 ? kTextureTechnique : kNoTextureTechnique, &b.passes[t], 1};
    }
    Finish(b, params, techniques);
}

// Effect 4 at every level: the glass effect with the names the particle and debris draws set.
void BuildGlass(Built& b, int level) {
    int n = 0;
    // The caller passes 1 for all levels from 1 to 4, which share one descriptor, so the value
    // tells shaders from fixed function and nothing more.
    if (level > 0) {
        n = AddSemantics(b, kBase | kDiffuse);
        // The base set has just the combined matrix, so these two are declared by name with a null
        // semantic, for callers that set them.
        b.params[n++] = PlatEffectParam{"mtxView", nullptr, PLAT_FX_FLOAT, 4, 4, 0, 0, kIdentity};
        b.params[n++] = PlatEffectParam{"mtxProjection", nullptr, PLAT_FX_FLOAT, 4, 4, 0, 0, kIdentity};
        b.params[n++] = SemanticParam(ZE_SEM_TEXTUREGLASSFALLOFF);
        WriteDefines(b.defines[0], sizeof b.defines[0], "", 0);
        // The second technique shares the sources of the first; this switch makes them skip
        // mtxWorld as a transform, use its diagonal as a scale and sample the fall-off texture.
        WriteDefines(b.defines[1], sizeof b.defines[1], "FX_GLASSFALLOFF", 0);
        b.passes[0] = PlatEffectPass{nullptr, 0, b.defines[0], ZeFxGlassVertex, ZeFxGlassPixel};
        b.passes[1] = PlatEffectPass{nullptr, 0, b.defines[1], ZeFxGlassVertex, ZeFxGlassPixel};
    } else {
        n = AddSemantics(b, kFixedSet | kDiffuse);
        b.params[n++] = PlatEffectParam{"mtxViewProjection", nullptr, PLAT_FX_FLOAT, 4, 4, 0, 0, kIdentity};
        b.params[n++] = SemanticParam(ZE_SEM_TEXTUREGLASSFALLOFF);
        for (int t = 0; t < 2; ++t) {
            PlatEffectState* s = b.states[t];
            // The fourth field is 0 where BuildLevel0 has 1: these matrices are taken as they
            // come, not transposed.
            s[0] = {PLAT_FX_TRANSFORM, 0, D3DTS_WORLD, 0, "mtxWorld"};
            s[1] = {PLAT_FX_TRANSFORM, 0, D3DTS_VIEW, 0, "mtxView"};
            s[2] = {PLAT_FX_TRANSFORM, 0, D3DTS_PROJECTION, 0, "mtxProjection"};
            s[3] = {PLAT_FX_TEXTURESTAGE, 0, 0, 0, "textureDiffuse"};
            s[4] = {PLAT_FX_STAGESTATE, 0, D3DTSS_COLOROP, D3DTOP_MODULATE, nullptr};
            s[5] = {PLAT_FX_STAGESTATE, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE, nullptr};
            s[6] = {PLAT_FX_STAGESTATE, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE, nullptr};
            s[7] = {PLAT_FX_TEXTURESTAGE, 1, 0, 0, "textureGlassFallOff"};
            // The sole difference between the two techniques: the first stops after texel x vertex
            // colour, the second multiplies that by the fall-off texture.
            s[8] = {PLAT_FX_STAGESTATE, 1, D3DTSS_COLOROP, t == 0 ? DWORD(D3DTOP_DISABLE) : DWORD(D3DTOP_MODULATE),
                    nullptr};
            // The 9 counts the states s[0] to s[8] and must change with them.
            b.passes[t] = PlatEffectPass{s, 9, nullptr, nullptr, nullptr};
        }
    }
    // Without shaders the particles draw through the fixed-function technique of that level's name.
    b.techniques[0] = PlatEffectTechnique{level > 0 ? "Textured" : kTextureTechnique, &b.passes[0], 1};
    b.techniques[1] = PlatEffectTechnique{"Glass_Textured", &b.passes[1], 1};
    Finish(b, n, 2);
}

// Bloom (21): the parameters and four techniques of the full-screen passes.
void BuildBloom(Built& b) {
    // Starting values that work together in the bright pass: with threshold 0.8 and intensity 4 a
    // channel of 1.0 gives (1.0 - 0.8) x 4 = 0.8, and one of 0.7 gives 0.
    static const float kOne[1] = {1.0f}, kThreshold[1] = {0.8f}, kIntensity[1] = {4.0f}, kScale[1] = {0.25f},
                       kWidth[1] = {2.0f}, kSamples[1] = {7.0f};
    // They add up to 1, so the blur keeps the brightness, and they are symmetric about the fourth,
    // where the shader's offset is 0. With BlurWidth 2 the seven taps reach from 6 texels before
    // to 6 after.
    static const float kWeights[7] = {0.0702f, 0.1311f, 0.1907f, 0.2160f, 0.1907f, 0.1311f, 0.0702f};
    int n = 0;
    b.params[n++] = {"SceneGlowIntensity", nullptr, PLAT_FX_FLOAT, 1, 1, 0, 0, kOne};
    b.params[n++] = {"HighlightThreshold", nullptr, PLAT_FX_FLOAT, 1, 1, 0, 0, kThreshold};
    b.params[n++] = {"HighlightIntensity", nullptr, PLAT_FX_FLOAT, 1, 1, 0, 0, kIntensity};
    b.params[n++] = {"DownSampleScale", nullptr, PLAT_FX_FLOAT, 1, 1, 0, 0, kScale};
    b.params[n++] = {"BlurWidth", nullptr, PLAT_FX_FLOAT, 1, 1, 0, 0, kWidth};
    b.params[n++] = {"WindowSize", nullptr, PLAT_FX_FLOAT, 1, 4, 0, 0, nullptr};
    // The starting value is given as a float even for this integer. The shader clamps the count to
    // 1 to 7, the length of weights7; a smaller count needs other weights, as the first five add
    // up to just 0.7987.
    b.params[n++] = {"nsamples", nullptr, PLAT_FX_INT, 1, 1, 0, 0, kSamples};
    b.params[n++] = {"direction", nullptr, PLAT_FX_FLOAT, 1, 4, 0, 0, nullptr};
    b.params[n++] = {"matWorldViewProj", nullptr, PLAT_FX_FLOAT, 4, 4, 0, 0, kIdentity};
    b.params[n++] = {"weights7", nullptr, PLAT_FX_FLOAT, 1, 1, 7, 0, kWeights};
    b.params[n++] = {"BlurMeTexture", nullptr, PLAT_FX_TEXTURE, 1, 1, 0, 0, nullptr};
    static const char* const kNames[4] = {"bloom_s2_0_downsample", "BrightFilter", "bloom_s2_0_blur",
                                          "bloom_final_render"};
    // In the order of kNames. The last is empty because the pixel source's final #else branch is
    // the final render.
    static const char* const kSwitches[4] = {"#define FX_DOWNSAMPLE\n", "#define FX_BRIGHT\n", "#define FX_BLUR\n", ""};
    // Static and apart from the Built, which has room for two. They are shared by all calls, which
    // works because id 21 is built once.
    static PlatEffectPass passes[4];
    static PlatEffectTechnique techniques[4];
    for (int t = 0; t < 4; ++t) {
        passes[t] = PlatEffectPass{nullptr, 0, kSwitches[t], ZeFxQuadVertex, ZeFxBloomPixel};
        techniques[t] = PlatEffectTechnique{kNames[t], &passes[t], 1};
    }
    b.desc = PlatEffectDesc{PLAT_EFFECT_MAGIC, PLAT_EFFECT_VERSION, "zeeffects", b.params, n, techniques, 4};
}

// Tone mapping (42).
void BuildToneMap(Built& b) {
    // The shader's exposure is min(1, 0.5 x grey / luminance). With grey 1 an adapted luminance of
    // 2 gives 0.25, and one of 0.4 gives 1, not 1.25.
    static const float kGrey[1] = {1.0f};
    int n = 0;
    // Sixteen pairs, all read by the luminance passes whatever the size of the source, so a caller
    // must set the whole array; there is no starting value.
    b.params[n++] = {"g_avSampleOffsets", nullptr, PLAT_FX_FLOAT, 1, 2, 16, 0, nullptr};
    b.params[n++] = {"g_fMiddleGray", nullptr, PLAT_FX_FLOAT, 1, 1, 0, 0, kGrey};
    b.params[n++] = {"g_fElapsedTime", nullptr, PLAT_FX_FLOAT, 1, 1, 0, 0, nullptr};
    b.params[n++] = {"matWorldViewProj", nullptr, PLAT_FX_FLOAT, 4, 4, 0, 0, kIdentity};
    static const char* const kNames[10] = {"SampleAvgLum", "ResampleAvgLum", "ResampleAvgLumExp", "CalculateAdaptedLum",
                                           "InitialiseAdaptedLum", "ToneMap", "ToneMap2", "ToneMap3", "DiffImage",
                                           "FPCopy"};
    // Matches kNames by position. The first pass averages logarithms and the one with
    // FX_RESAMPLEEXP undoes them, which makes a geometric mean: equal parts of luminance 1 and 4
    // come out as 2. The last row has no mode switch and so copies the image.
    static const char* const kSwitches[10] = {
        "#define FX_PRETRANSFORMED\n#define FX_SAMPLEAVGLUM\n", "#define FX_PRETRANSFORMED\n#define FX_RESAMPLE\n",
        "#define FX_PRETRANSFORMED\n#define FX_RESAMPLEEXP\n",  "#define FX_PRETRANSFORMED\n#define FX_ADAPT\n",
        "#define FX_PRETRANSFORMED\n#define FX_INITADAPT\n",    "#define FX_PRETRANSFORMED\n#define FX_TONEMAP\n",
        "#define FX_PRETRANSFORMED\n#define FX_TONEMAP2\n",     "#define FX_PRETRANSFORMED\n#define FX_TONEMAP3\n",
        "#define FX_PRETRANSFORMED\n#define FX_DIFF\n",         "#define FX_PRETRANSFORMED\n"};
    // Held outside the Built for the same reason as in BuildBloom: ten techniques do not fit in
    // its two places.
    static PlatEffectPass passes[10];
    static PlatEffectTechnique techniques[10];
    for (int t = 0; t < 10; ++t) {
        passes[t] = PlatEffectPass{nullptr, 0, kSwitches[t], ZeFxQuadVertex, ZeFxToneMapPixel};
        techniques[t] = PlatEffectTechnique{kNames[t], &passes[t], 1};
    }
    b.desc = PlatEffectDesc{PLAT_EFFECT_MAGIC, PLAT_EFFECT_VERSION, "zeeffects", b.params, n, techniques, 10};
}

void BuildLevel0(Built& b, const Level0Recipe& r) {
    // Effect 4 has its own parameters and technique names, so the general code below must not run
    // for it.
    if (r.id == 4) return BuildGlass(b, 0);
    int n = AddSemantics(b, r.semantics);
    // Goes with the FX_VIEWPARAMS switch in the row of id 9: the vertex program then takes the fog
    // depth from mtxView and mtxProjection, which kBase does not declare.
    if (r.id == 9) {
        b.params[n++] = PlatEffectParam{"mtxView", nullptr, PLAT_FX_FLOAT, 4, 4, 0, 0, kIdentity};
        b.params[n++] = PlatEffectParam{"mtxProjection", nullptr, PLAT_FX_FLOAT, 4, 4, 0, 0, kIdentity};
    }
    // Tells whether stage 0 is given textureDiffuse; the rows without kDiffuse declare no such
    // parameter to name in a state.
    const int textured = (r.semantics & kDiffuse) != 0;
    const int techniques = r.techniques == kBoth ? 2 : 1;
    for (int t = 0; t < techniques; ++t) {
        PlatEffectState* s = b.states[t];
        int k = 0;
        if (r.kind == kFixed) {
            // Sent transposed by the set-up: the transforms take them back.
            s[k++] = {PLAT_FX_TRANSFORM, 0, D3DTS_WORLD, 1, "mtxWorld"};
            s[k++] = {PLAT_FX_TRANSFORM, 0, D3DTS_VIEW, 1, "mtxView"};
            s[k++] = {PLAT_FX_TRANSFORM, 0, D3DTS_PROJECTION, 1, "mtxProjection"};
        }
        if (textured && t == 0) s[k++] = {PLAT_FX_TEXTURESTAGE, 0, 0, 0, "textureDiffuse"};
        // Unlit fixed-function drawing is texel x vertex colour x 2; the vertex programs' colour is lit.
        s[k++] = {PLAT_FX_STAGESTATE, 0, D3DTSS_COLOROP,
                  r.kind == kFixed ? DWORD(D3DTOP_MODULATE2X) : DWORD(D3DTOP_MODULATE), nullptr};
        s[k++] = {PLAT_FX_STAGESTATE, 0, D3DTSS_COLORARG1, t == 0 ? DWORD(D3DTA_TEXTURE) : DWORD(D3DTA_DIFFUSE), nullptr};
        s[k++] = {PLAT_FX_STAGESTATE, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE, nullptr};
        s[k++] = {PLAT_FX_STAGESTATE, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE, nullptr};
        s[k++] = {PLAT_FX_STAGESTATE, 0, D3DTSS_ALPHAARG1, t == 0 ? DWORD(D3DTA_TEXTURE) : DWORD(D3DTA_DIFFUSE), nullptr};
        s[k++] = {PLAT_FX_STAGESTATE, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE, nullptr};
        // Ends the chain after stage 0, so that settings left in stage 1 by an earlier draw take
        // no part.
        s[k++] = {PLAT_FX_STAGESTATE, 1, D3DTSS_COLOROP, D3DTOP_DISABLE, nullptr};
        WriteDefines(b.defines[t], sizeof b.defines[t], r.defines, t == 1);
        // k is the number of states written, 7 to 11 depending on the kind and the texture. With
        // the pixel source null, the stages combine the colour that the vertex program, or the
        // fixed pipeline, puts out.
        b.passes[t] = PlatEffectPass{s, k, b.defines[t], r.kind == kProgram ? ZeFxLevel0Vertex : nullptr, nullptr};
        b.techniques[t] = PlatEffectTechnique{t == 0 ? kTextureTechnique : kNoTextureTechnique, &b.passes[t], 1};
    }
    Finish(b, n, techniques);
}

// Guards both tables and their flags, so that two threads asking for the same id cannot build it
// at the same time. A finished descriptor is no longer written to and is read without the lock.
std::mutex s_buildLock;

}  // namespace

// Builds on first request and returns the same address afterwards. The descriptor lives in static
// storage, so the caller must not free it and may keep it.
const PlatEffectDesc* ZeEffectDescriptor(int level, int id) {
    if (id < 0 || id >= ZE_EFFECT_IDS || level < 0 || level > 4) return nullptr;
    std::lock_guard<std::mutex> hold(s_buildLock);
    if (level == 0) {
        for (const Level0Recipe& r : kLevel0Recipes) {
            if (r.id != id) continue;
            // The flag is set after the build, under the lock taken above.
            if (!s_level0Made[id]) BuildLevel0(s_level0[id], r), s_level0Made[id] = 1;
            return &s_level0[id].desc;
        }
        return nullptr;
    }
    int ids[ZE_EFFECT_IDS];
    const int count = ZeEffectsLevelIds(level, ids, ZE_EFFECT_IDS);
    int created = 0;
    for (int i = 0; i < count; ++i) created |= ids[i] == id;
    // This comes before the look at s_sharedMade because that table serves four levels: an id
    // already built for one level must still give null for a level that does not create it.
    if (!created) return nullptr;
    if (!s_sharedMade[id]) {
        Built& b = s_shared[id];
        if (id == 4) {
            BuildGlass(b, 1);
        } else if (id == 21) {
            BuildBloom(b);
        } else if (id == 42) {
            BuildToneMap(b);
        } else {
            // Ids occur once in kRecipes, so at most one row builds. Any id that ZeEffectsLevelIds
            // lists for levels 1 to 4, apart from the three handled above, needs a row there.
            for (const Recipe& r : kRecipes)
                if (r.id == id) BuildShared(b, r);
        }
        s_sharedMade[id] = 1;
    }
    return &s_shared[id].desc;
}
