// The particle placements' overlay and the two marker materials. Markers are three crossed lines each,
// batched per material into one line list call per chunk; nothing is allocated per frame.
#include "editors/particles/particleoverlay.h"

#include <cstdio>
#include <cstring>

#include "actors/debris/debris.h"
#include "actors/debris/particlelist.h"
#include "editors/particles/particlepositioner.h"
#include "editors/toolkit/edmode.h"
#include "editors/toolkit/edui.h"
#include "engine/render/zefont.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndritem.h"

// Draws a marker for each placement in use and, while the Particle Positioner is the current and
// active mode, also the cursor, the view point and a text box. The markers go through one shared
// batch: a pass sets the batch's material, adds its lines and flushes, leaving the batch empty for
// the next pass. The two materials come from ParticleMarkerMaterial, which makes them on demand.
// The draw changes none of the placements or the positioner's state; it reads them afresh each
// time.
DebrisViewPoint EditorViewPoint;

namespace {

// Packed with alpha in the top byte, then blue, green and red: RED fills the lowest byte, and
// YELLOW the two lowest, red plus green.
constexpr uint32_t WHITE = 0xffffffffu, RED = 0xff0000ffu, GREEN = 0xff00ff00u, YELLOW = 0xff00ffffu;
constexpr float MARKER = 0.5f;

ZeMtl* s_materials[2];

// One batch of line vertices for one material.
struct LineBatch {
    ZeVtxTC1 vertices[ZE_RNDR_LINES3D_MAX];
    int count;
    const ZeMtl* material;

    // The material is read here and not in Line, so it may change only while the batch is empty.
    // An empty batch makes no draw call.
    void Flush() {
        if (count) ZeRndrLines3d(vertices, count, material);
        count = 0;
    }
    void Line(const ZeVec3& a, const ZeVec3& b, uint32_t colour) {
        // The two ends of a line must stay in the same batch, so the flush comes before a pair
        // that would not fit. The pair may fill the array exactly.
        if (count + 2 > ZE_RNDR_LINES3D_MAX) Flush();
        ZeVtxTC1* v = &vertices[count];
        // The slots are reused from earlier batches, so whatever is not set below is zeroed first.
        v[0] = ZeVtxTC1{};
        v[1] = ZeVtxTC1{};
        v[0].position = a;
        v[1].position = b;
        v[0].colour = v[1].colour = colour;
        count += 2;
    }
    // Three lines of the size through the point, along the axes.
    void Marker(const ZeVec3& at, float size, uint32_t colour) {
        // The size is a line's whole length: with MARKER at 0.5 each line reaches 0.25 to either
        // side of the point.
        const float h = size * 0.5f;
        Line(ZeVec3{at.x - h, at.y, at.z}, ZeVec3{at.x + h, at.y, at.z}, colour);
        Line(ZeVec3{at.x, at.y - h, at.z}, ZeVec3{at.x, at.y + h, at.z}, colour);
        Line(ZeVec3{at.x, at.y, at.z - h}, ZeVec3{at.x, at.y, at.z + h}, colour);
    }
};

LineBatch s_batch;

ZeMtl* MarkerMaterialMake(bool throughWalls) {
    ZeMtl* material = ZeMtlNew(1);
    if (!material) return nullptr;
    material->diffuse[0] = material->diffuse[1] = material->diffuse[2] = 0.5f;
    material->alpha = 1.0f;
    material->attrib.setAlpha(0);
    material->attrib.setCull(2);
    // The only setting in which the two materials differ.
    material->attrib.setZmode(throughWalls ? 3 : 0);
    material->attrib.setLighting(2);
    ZeMtlApply(material);
    return material;
}

void Placements() {
    s_batch.count = 0;
    s_batch.material = ParticleMarkerMaterial(0);
    const int selected = ParticlePositioner.selected;
    for (int i = 0; i < DEBRIS_PLACEMENTS; ++i) {
        const DebrisPlacement& p = ParticleListState.placements[i];
        // The selected placement is left out because it needs the other material, and a batch can
        // carry only one; it gets its own batch below.
        if (p.emitter == DEBRIS_NO_EMITTER || i == selected) continue;
        // A type of -1 marks an orphan, a placement whose type was not found, and shows red.
        s_batch.Marker(p.position, MARKER, p.type == -1 ? RED : WHITE);
    }
    s_batch.Flush();
    // The selection is -1 when nothing is selected, so the range is tested before it is used as an
    // index; a slot without an emitter gets no marker.
    if (selected >= 0 && selected < DEBRIS_PLACEMENTS &&
        ParticleListState.placements[selected].emitter != DEBRIS_NO_EMITTER) {
        s_batch.material = ParticleMarkerMaterial(1);
        s_batch.Marker(ParticleListState.placements[selected].position, MARKER, GREEN);
        s_batch.Flush();
    }
}

void CursorAndViewPoint() {
    s_batch.material = ParticleMarkerMaterial(1);
    s_batch.Marker(ParticlePositioner.cursor, MARKER, WHITE);
    s_batch.Marker(EditorViewPoint.position, MARKER * 0.5f, YELLOW);
    s_batch.Flush();
}

const char* KindName(int kind) {
    return kind == PARTICLE_LIST_LEVEL ? "Level" : kind == PARTICLE_LIST_CHAR ? "Char" : "General";
}

// The precision stops reading after 16 characters, so a name that fills its field needs no
// terminator. With the terminator added, 17 bytes fit the callers' 20.
void TypeName(int type, char* out, int size) {
    const DebrisType* t = DebrisTypeGet(type);
    if (t)
        snprintf(out, size_t(size), "%.16s", t->name);
    else
        snprintf(out, size_t(size), "none");
}

void InfoBox() {
    const ParticlePositionerState& s = ParticlePositioner;
    char text[512];
    if (s.infoStyle == 0) {
        static const char* const kDpad[] = {"Emitter Rotate", "Gravity Rotate", "Offset", "Reflections"};
        char current[20], clipboard[20];
        TypeName(s.currentType, current, sizeof current);
        TypeName(s.clipboard, clipboard, sizeof clipboard);
        int emitters = 0, particles = 0;
        ParticleLiveCounts(&emitters, &particles);
        // The mask keeps the label index within 0 to 3 whatever dpadMode holds: 5 would show
        // "Gravity Rotate".
        snprintf(text, sizeof text,
                 "List: %s\nType: %s\nClipboard: %s\nOrphans: %d\nEmitters: %d  Particles: %d\nDpad: %s",
                 KindName(s.listKind), current, clipboard, int(ParticleListState.orphanCount), emitters, particles,
                 kDpad[s.dpadMode & 3]);
    } else {
        // Counts the characters already written, so the cursor line is appended after the
        // placement's lines, or starts the text when nothing is selected.
        int n = 0;
        if (s.selected >= 0 && s.selected < DEBRIS_PLACEMENTS) {
            const DebrisPlacement& p = ParticleListState.placements[s.selected];
            n = snprintf(text, sizeof text, "Pos: %.2f %.2f %.2f\nEmit Rot: %d %d\nRot: %d %d %d\n", p.position.x,
                         p.position.y, p.position.z, p.emitRotation[0], p.emitRotation[1], p.rotation[0],
                         p.rotation[1], p.rotation[2]);
        }
        // snprintf returns a negative number on failure, which must not become an offset into the
        // buffer.
        if (n < 0) n = 0;
        snprintf(text + n, sizeof text - size_t(n), "Cursor: %.2f %.2f %.2f", s.cursor.x, s.cursor.y, s.cursor.z);
    }
    ZeFont* font = EdUiEditorFont();
    if (!font) return;
    ZeFontSet(font);
    ZeFontSetSize(12.0f, 12.0f);
    ZeFontSetColour(0x80ffffffu);
    ZeFontSetPos(32.0f, 32.0f);
    ZeFontPrint(text);
}

}  // namespace

ZeMtl* ParticleMarkerMaterial(int which) {
    if (which < 0 || which > 1) return nullptr;
    // Made once for the run; made again only when the material pool was emptied under it (bit 0: in use).
    if (!s_materials[which] || !(s_materials[which]->flags & 1)) s_materials[which] = MarkerMaterialMake(which == 1);
    // Null when no material could be made; the entry then stays null, and the next call tries
    // again.
    return s_materials[which];
}

void ParticlePositionerOverlayDraw() {
    Placements();
    if (EditorModeCurrent() != &ParticlePositionerDef || !EditorModeActive()) return;
    CursorAndViewPoint();
    InfoBox();
}
