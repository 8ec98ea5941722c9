// The "Anim Editor" mode (tag "anim"): gives the current scene's animated objects parameter records,
// places particle and sound attachments on them at the cursor, sets their switch and bounce, saves and
// loads the level's parameter file, dumps a cube map of the view around the cursor and opens the memory
// card test bed. Main thread.
#pragma once

#include <cstdint>

#include "editors/toolkit/editors.h"
#include "engine/core/VuMath.h"

struct EdUiWindow;
struct ZeCamera;
struct ZePad;

struct AnimEditorState {
    int32_t object;  // the selected animated object of the current scene, -1 none
    int32_t record;  // its parameter record, -1 none
    int32_t particleMode, soundMode;
    int32_t particle, sound;  // highlighted attachments, -1 none
    int32_t chosenParticle, chosenSound;
    int32_t angleA, angleB;   // the angles new and moved particle attachments take
    EdUiWindow* menu;
    EdUiWindow* options;
    int32_t cubeCounter;      // frames of the cube-map dump left
    ZeCamera* dumpCamera;     // made on first use
    ZeCamera* keptCamera;     // the record selected before the dump
    int32_t* facePointer;     // the game's cube-map face variable; null: no faces are written
};
extern AnimEditorState AnimEditor;

// The editing controls of a frame without a menu.
void AnimEditInput(const ZePad* pad, float frameTime);
// The cursor by the pad (the editors' cursor rule).
void AnimEditCursorInput(const ZePad* pad, float frameTime);
// Selections: -1.0 follows a new selection (or picks the first attachment when none is highlighted); 1.0
// keeps them valid.
void AnimEditObjectStep(float step);
void AnimEditParticleStep(float step);
void AnimEditSoundStep(float step);
// At the cursor, in the selected object's space.
void AnimEditAddParticle(const ZeVec3* cursor);
void AnimEditAddSound(const ZeVec3* cursor);
void AnimEditMoveParticle(const ZeVec3* cursor);
void AnimEditMoveSound(const ZeVec3* cursor);
// A parameter record for the selected object; -> its index, -1 when none could be made.
int AnimEditNewParams();
void AnimEditDeleteParams();

// The cube-map dump: one step a frame while the counter runs (60 down to 1).
void AnimEditCubeMapStep();
// The dump camera at the cursor, the selected camera record kept, the pause kept for the face writer.
void AnimEditCubeMapBegin(int face);
// The dump camera turned about x by a, then about y by b (binary angles), at the cursor.
void AnimEditSetViewAngles(int a, int b);

void AnimEditDrawObjects();
void AnimEditDrawParticles();
void AnimEditDrawSounds();
