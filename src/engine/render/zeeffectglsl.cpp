// The effects' GLSL: one vertex and one pixel source for the geometry families, switched by defines
// (FX_SKINNED, FX_BLEND, FX_LIT, FX_TEXTURED, FX_NOTEX, FX_WATER, FX_REFRACT, FX_SPECULAR, FX_SCREENREFL,
// FX_CUBE, FX_BUMP, FX_GLASS, FX_RECEIVER, FX_FLOOR, FX_FLOORCAMERA, FX_HDRLIGHT, FX_BLOOMINT, FX_MRT), the
// level-0 vertex program, the glass effect of the debris and particles, and the full-screen passes of
// bloom and tone mapping. Parameters are named as the descriptors declare them (zeeffectdesc.cpp).
//
// What the families compute:
//   position  the position plus its blend offset (FX_BLEND), moved by its water-table matrix (FX_WATER),
//             skinned by the palette (three weights, the fourth 1 minus their sum) or else times world,
//             then times view-projection;
//   lit       texel x material colour x (ambient + sum of max(0, N.L) x light colour), the halved uploads
//             doubled back, light 0 scaled by the shadow test and attenuation map on receivers;
//   unlit     texel x vertex colour x 2, alpha too (vertex colours are on the engine's 0-128 scale, 128
//             full, as the material stages of the 2D layer read them); on receivers (the prelit world)
//             darkened where the shadow test fails, as far as the attenuation map says the light reaches;
//   then      alpha times the item alpha; the texture coordinates moved by the animated offset.
//   second    (FX_MRT, the floor's reflections) 0.5 + 0.1 x the height over the floor in every channel of
//   target    the second target, which holds no alpha in the back buffer's format: the floor (FX_FLOOR)
//             mixes in its copy of the frame by that much (its red), less toward a steep view
//             (FX_FLOORCAMERA); the target is cleared to 0 each frame, so no reflection, no mix.
#include "engine/render/zeeffectdesc.h"

// The skinning blend both skinned vertex programs use: four bones from the palette, the fourth weight
// making the sum one.
#define ZE_FX_SKIN_FUNCTION                                                                        \
    "#ifdef FX_SKINNED\n"                                                                          \
    "vec3 fx_skin(vec4 v) {\n"                                                                     \
    "    ivec4 i = clamp(ivec4(ze_blendindices + 0.5), ivec4(0), ivec4(15));\n"                    \
    "    float w3 = 1.0 - ze_blendweight.x - ze_blendweight.y - ze_blendweight.z;\n"               \
    "    return (v * mtxSkin(i.x)) * ze_blendweight.x + (v * mtxSkin(i.y)) * ze_blendweight.y +\n" \
    "           (v * mtxSkin(i.z)) * ze_blendweight.z + (v * mtxSkin(i.w)) * w3;\n"                \
    "}\n"                                                                                          \
    "#endif\n"

const char* const ZeFxFamilyVertex = R"(
out vec4 fx_colour;
out vec2 fx_uv;
out vec3 fx_world;
out vec3 fx_normal;
out vec4 fx_clip;
)" ZE_FX_SKIN_FUNCTION R"(void main() {
    vec3 p = ze_position.xyz;
#ifdef FX_BLEND
    p += ze_texcoord1.xyz;
#endif
#ifdef FX_WATER
    p = (vec4(p, 1.0) * mtxWaterTable(clamp(int(ze_texcoord1.x + 0.5), 0, 31))).xyz;
#endif
#ifdef FX_SKINNED
    vec3 world = fx_skin(vec4(p, 1.0));
    vec3 normal = fx_skin(vec4(ze_normal.xyz, 0.0));
#else
    vec3 world = (vec4(p, 1.0) * mtxWorld).xyz;
    vec3 normal = (vec4(ze_normal.xyz, 0.0) * mtxWorld).xyz;
#endif
    gl_Position = vec4(world, 1.0) * mtxViewProjection;
    fx_clip = gl_Position;
    fx_world = world;
    fx_normal = normal;
    fx_colour = ze_colour0;
    fx_uv = ze_texcoord0.xy + alphaAnimUV.xy;
}
)";

const char* const ZeFxFamilyPixel = R"(
in vec4 fx_colour;
in vec2 fx_uv;
in vec3 fx_world;
in vec3 fx_normal;
in vec4 fx_clip;
#if defined(FX_TEXTURED) && !defined(FX_NOTEX)
const float fx_materialScale = 2.0;
#else
const float fx_materialScale = 1.0;
#endif
// The pixel's place in the screen's textures (row 0 at the top).
vec2 fx_screen() {
    return vec2(fx_clip.x / fx_clip.w * 0.5 + 0.5, 0.5 - fx_clip.y / fx_clip.w * 0.5);
}
void main() {
    vec2 uv = fx_uv;
    float len = length(fx_normal);
    vec3 normal = len > 0.0 ? fx_normal / len : vec3(0.0, 1.0, 0.0);
#ifdef FX_REFRACT
    uv += refractStrength * normal.xz * 0.1;
#endif
    vec4 texel = vec4(1.0);
#if defined(FX_TEXTURED) && !defined(FX_NOTEX)
    texel = texture(textureDiffuse, uv);
#endif
#if defined(FX_WATER) && !defined(FX_NOTEX)
    texel = texture(textureWater, uv);
#endif
#ifdef FX_BUMP
    vec3 bump = texture(textureBump, uv).rgb * 2.0 - 1.0;
    normal = normalize(normal + 0.5 * vec3(bump.x, 0.0, bump.y));
#endif
    float shadow = 1.0;
    float darken = 1.0;
#ifdef FX_RECEIVER
    // The depth comparison in the map (points behind the light are not shadowed), and the light's reach
    // from the attenuation map at the point's place in the light's view (the light-world matrix comes
    // transposed: it multiplies the point as a column).
    vec4 sc = vec4(fx_world, 1.0) * mtxShadowMapTransform;
    float depthTest = texture(textureShadowMap, sc.xyz / max(sc.w, 1e-6));
    if (sc.w <= 0.0) depthTest = 1.0;
    vec4 lw = mtxShadowLightWorld * vec4(fx_world, 1.0);
    float reach = texture(textureShadowAtten, vec2(0.5, 0.5) + vec2(0.5, -0.5) * lw.xy / max(lw.w, 1e-6)).r;
    shadow = depthTest * reach;
    darken = mix(1.0, depthTest, reach);
#endif
    vec4 c;
#ifdef FX_LIT
    vec3 light = 2.0 * colorAmbient.rgb + shadow * max(dot(normal, dirLight0.xyz), 0.0) * 2.0 * colorLight0.rgb +
                 max(dot(normal, dirLight1.xyz), 0.0) * 2.0 * colorLight1.rgb +
                 max(dot(normal, dirLight2.xyz), 0.0) * 2.0 * colorLight2.rgb;
    c = texel * vec4(fx_materialScale * colorMaterial.rgb * light, colorMaterial.a);
#else
    c = vec4(texel.rgb * fx_colour.rgb * 2.0 * darken, min(texel.a * fx_colour.a * 2.0, 1.0));
#endif
#ifdef FX_SPECULAR
    float facing = max((vec4(normal, 0.0) * mtxSpecular).z, 0.0);
    c.rgb += texture(textureSpecular, uv).rgb * specularStrength * facing;
#endif
#ifdef FX_SCREENREFL
    vec3 toEye = normalize(cameraPosition.xyz - fx_world);
    float fresnel = 1.0 - max(dot(normal, toEye), 0.0);
    vec3 mirrored = texture(textureEnvBackBuffer, fx_screen() + normal.xy * 0.05).rgb;
    c.rgb = mix(c.rgb, mirrored, clamp(environmentMapStrength * fresnel, 0.0, 1.0));
#endif
#ifdef FX_CUBE
    vec3 toEye = normalize(cameraPosition.xyz - fx_world);
    vec3 environment = texture(textureEnvironmentCube, reflect(-toEye, normal)).rgb;
    float nearPlayer = exp(-length(fx_world - playerPosition.xyz) * tamoParameters.z);
    c.rgb = mix(c.rgb, environment * tamoParameters.w, clamp(tamoParameters.x + tamoParameters.y * nearPlayer, 0.0, 1.0));
#endif
#ifdef FX_GLASS
    c.rgb = mix(c.rgb, texture(textureGlassWaterBackBuffer, fx_screen()).rgb, clamp(glassStrength, 0.0, 1.0));
#endif
#ifdef FX_FLOOR
    float amount = texture(textureRTY, fx_screen()).r;
#ifdef FX_FLOORCAMERA
    amount *= 1.0 - 0.5 * max(dot(normal, normalize(cameraPosition.xyz - fx_world)), 0.0);
#endif
    c.rgb = mix(c.rgb, texture(textureFloorBackBuffer, fx_screen()).rgb, clamp(amount, 0.0, 1.0));
#endif
#ifdef FX_HDRLIGHT
    float d = length(fx_world - hdrLight.xyz);
    c.rgb += texel.rgb / (1.0 + hdrLightFallOff * d * d);
#endif
#ifdef FX_BLOOMINT
    c.a = bloomIntensity;
#endif
    c.a *= alphaAnimUV.w;
    ze_out0 = c;
#ifdef FX_MRT
    ze_out1 = vec4(clamp(0.5 + 0.1 * (fx_world.y - floorLevelY), 0.0, 1.0));
#endif
}
)";

// Level 0: a vertex program over the fixed pixel stages (they combine ze_vcolour with the stage textures).
const char* const ZeFxLevel0Vertex = R"(
out vec4 ze_vcolour;
out vec2 ze_vtex0;
out vec2 ze_vtex1;
out float ze_vfogdepth;
)" ZE_FX_SKIN_FUNCTION R"(void main() {
#ifdef FX_SKINNED
    vec3 world = fx_skin(vec4(ze_position.xyz, 1.0));
    vec3 normal = fx_skin(vec4(ze_normal.xyz, 0.0));
#else
    vec3 world = (vec4(ze_position.xyz, 1.0) * mtxWorld).xyz;
    vec3 normal = (vec4(ze_normal.xyz, 0.0) * mtxWorld).xyz;
#endif
    float len = length(normal);
    normal = len > 0.0 ? normal / len : vec3(0.0, 1.0, 0.0);
    gl_Position = vec4(world, 1.0) * mtxViewProjection;
#ifdef FX_VIEWPARAMS
    ze_vfogdepth = ((vec4(world, 1.0) * mtxView) * mtxProjection).w;
#else
    ze_vfogdepth = gl_Position.w;
#endif
    vec3 light = 2.0 * colorAmbient.rgb + max(dot(normal, dirLight0.xyz), 0.0) * 2.0 * colorLight0.rgb +
                 max(dot(normal, dirLight1.xyz), 0.0) * 2.0 * colorLight1.rgb +
                 max(dot(normal, dirLight2.xyz), 0.0) * 2.0 * colorLight2.rgb;
    ze_vcolour = vec4(colorMaterial.rgb * light, colorMaterial.a * alphaAnimUV.w);
    ze_vtex0 = ze_texcoord0.xy + alphaAnimUV.xy;
    ze_vtex1 = ze_texcoord0.xy;
}
)";

// Effect 4: the particles, "Textured" (texel x vertex colour), and the Glass particles, "Glass_Textured":
// the half-size copy of the screen (textureDiffuse) sampled at the fragment's place on the screen moved
// by (u - 0.5, v - 0.5) x the scaling factors in mtxWorld's diagonal, in texels of the copy, times the
// vertex colour and the fall-off texture over the quad. Particle positions are in the world already.
const char* const ZeFxGlassVertex = R"(
out vec4 fx_colour;
out vec2 fx_uv;
out vec4 fx_clip;
void main() {
#ifdef FX_GLASSFALLOFF
    gl_Position = vec4(ze_position.xyz, 1.0) * mtxViewProjection;
#else
    gl_Position = (vec4(ze_position.xyz, 1.0) * mtxWorld) * mtxViewProjection;
#endif
    fx_clip = gl_Position;
    fx_colour = ze_colour0;
    fx_uv = ze_texcoord0.xy;
}
)";

const char* const ZeFxGlassPixel = R"(
in vec4 fx_colour;
in vec2 fx_uv;
in vec4 fx_clip;
void main() {
#ifdef FX_GLASSFALLOFF
    vec2 screen = vec2(fx_clip.x / fx_clip.w * 0.5 + 0.5, 0.5 - fx_clip.y / fx_clip.w * 0.5);
    vec2 texels = (fx_uv - vec2(0.5)) * vec2(mtxWorld[0][0], mtxWorld[1][1]);
    vec4 c = texture(textureDiffuse, screen + texels / vec2(textureSize(textureDiffuse, 0))) * fx_colour;
    c *= texture(textureGlassFallOff, fx_uv);
#else
    vec4 c = texture(textureDiffuse, fx_uv) * fx_colour;
#endif
    ze_out0 = c;
}
)";

// The full-screen passes: a quad whose texture coordinates run 0 to 1 over the target (pre-transformed
// pixels -0.5 to size - 0.5, or the bloom quad of declaration 11 under matWorldViewProj).
// A pre-transformed quad stands where its pixel positions put it: its corners half a pixel outside the
// target, so that each pixel's centre takes the texture coordinate of its own middle ((i + 0.5) / size).
// Placed by its texture coordinates instead, every pixel would sample half a pixel up and left, which at
// the luminance chain's last 1 x 1 step is the corner texel of the 4 x 4 image rather than all of it.
// ze_pixel is one over the viewport's size in pixels.
const char* const ZeFxQuadVertex = R"(
out vec2 fx_uv;
void main() {
#ifdef FX_PRETRANSFORMED
    gl_Position = vec4(ze_position.x * 2.0 * ze_pixel.x - 1.0, 1.0 - ze_position.y * 2.0 * ze_pixel.y, 0.5, 1.0);
#else
    gl_Position = vec4(ze_position.xyz, 1.0) * matWorldViewProj;
#endif
    fx_uv = ze_texcoord0.xy;
}
)";

const char* const ZeFxBloomPixel = R"(
in vec2 fx_uv;
void main() {
    vec2 texelStep = 1.0 / max(WindowSize.xy, vec2(1.0));
#if defined(FX_DOWNSAMPLE)
    // Four taps over the source, a quarter texel of the target apart.
    vec2 s = texelStep * DownSampleScale;
    ze_out0 = 0.25 * (texture(BlurMeTexture, fx_uv + vec2(-s.x, -s.y)) + texture(BlurMeTexture, fx_uv + vec2(s.x, -s.y)) +
                      texture(BlurMeTexture, fx_uv + vec2(-s.x, s.y)) + texture(BlurMeTexture, fx_uv + vec2(s.x, s.y)));
#elif defined(FX_BRIGHT)
    vec4 c = texture(BlurMeTexture, fx_uv);
    ze_out0 = vec4(max(c.rgb - HighlightThreshold, 0.0) * HighlightIntensity, 1.0);
#elif defined(FX_BLUR)
    vec4 sum = vec4(0.0);
    int taps = clamp(nsamples, 1, 7);
    for (int k = 0; k < taps; ++k)
        sum += weights7(k) * texture(BlurMeTexture, fx_uv + direction.xy * float(k - taps / 2) * BlurWidth * texelStep);
    ze_out0 = sum;
#else
    ze_out0 = vec4(texture(BlurMeTexture, fx_uv).rgb * SceneGlowIntensity, 1.0);
#endif
}
)";

// Tone mapping: the scene image or a luminance target on stage 0, the adapted luminance on stage 1.
// The map keeps the lit picture's brightness: a picture whose adapted luminance lies at or below half the
// middle grey shows its lit colours as they are (exposure 1), so that it looks as the frame drawn without
// the floating-point image does, whatever share of it is black; a brighter one is exposed down so that its
// average shows at half the middle grey (the eye adapting to a glare). Then the shoulder: colours up to the
// knee stay as they are, and above it the brightest channel is eased toward white (the others scaled with
// it, so a colour beyond white keeps its hue) where the direct frame clips it.
const char* const ZeFxToneMapPixel = R"(
in vec2 fx_uv;
uniform sampler2D ze_s0;
uniform sampler2D ze_s1;
const vec3 fx_luminance = vec3(0.2125, 0.7154, 0.0721);
const float fx_knee = 0.8;
float fx_exposure() { return min(1.0, 0.5 * g_fMiddleGray / max(texture(ze_s1, vec2(0.5)).r, 1e-4)); }
float fx_ease(float m) { return m <= fx_knee ? m : fx_knee + (1.0 - fx_knee) * (1.0 - exp((fx_knee - m) / (1.0 - fx_knee))); }
void main() {
#if defined(FX_SAMPLEAVGLUM)
    float sum = 0.0;
    for (int i = 0; i < 16; ++i) sum += log(1e-4 + dot(texture(ze_s0, fx_uv + g_avSampleOffsets(i)).rgb, fx_luminance));
    ze_out0 = vec4(sum / 16.0);
#elif defined(FX_RESAMPLE) || defined(FX_RESAMPLEEXP)
    float sum = 0.0;
    for (int i = 0; i < 16; ++i) sum += texture(ze_s0, fx_uv + g_avSampleOffsets(i)).r;
#ifdef FX_RESAMPLEEXP
    ze_out0 = vec4(exp(sum / 16.0));
#else
    ze_out0 = vec4(sum / 16.0);
#endif
#elif defined(FX_ADAPT)
    float adapted = texture(ze_s0, vec2(0.5)).r;
    float current = texture(ze_s1, vec2(0.5)).r;
    ze_out0 = vec4(adapted + (current - adapted) * (1.0 - exp(-g_fElapsedTime * 0.5)));
#elif defined(FX_INITADAPT)
    ze_out0 = vec4(texture(ze_s0, vec2(0.5)).r);
#elif defined(FX_TONEMAP) || defined(FX_TONEMAP3)
    vec3 c = max(texture(ze_s0, fx_uv).rgb, vec3(0.0)) * fx_exposure();
    float m = max(max(c.r, c.g), c.b);
    ze_out0 = vec4(m > fx_knee ? c * (fx_ease(m) / m) : c, 1.0);
#elif defined(FX_TONEMAP2)
    // Each channel eased on its own.
    vec3 c = max(texture(ze_s0, fx_uv).rgb, vec3(0.0)) * fx_exposure();
    ze_out0 = vec4(fx_ease(c.r), fx_ease(c.g), fx_ease(c.b), 1.0);
#elif defined(FX_DIFF)
    ze_out0 = vec4(abs(texture(ze_s0, fx_uv).rgb - texture(ze_s1, fx_uv).rgb), 1.0);
#else
    ze_out0 = texture(ze_s0, fx_uv);
#endif
}
)";
