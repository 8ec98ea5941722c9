// The Particle Positioner's setting pages, opened from its Options window: each builder is the callback of
// its page item (given the Options window). They edit the selected placement's live emitter's type, the
// placement and the emitter (particleemitpages.cpp: emission; particlelookpages.cpp: appearance and
// behaviour). Main thread.
#pragma once

struct EdUiWindow;
struct EdUiItem;

// Emission.
void ParticleGenSortOpen(EdUiWindow* window, EdUiItem* item, int held);
void ParticleEmitterSettingsOpen(EdUiWindow* window, EdUiItem* item, int held);
void ParticleSuperScaleOpen(EdUiWindow* window, EdUiItem* item, int held);
// The "GenCode Type" window the open routine builds (select + triangle shows it), or null.
EdUiWindow* ParticleGenCodeWindowNew();
// The emit shape and motion choices: the type of the selection's live emitter takes the new shape (id) or
// motion (id - 1), and every live emitter of that type its emit or motion function.
void DebrisTypeSetShape(EdUiWindow* window, EdUiItem* item, int held);
void DebrisTypeSetMotion(EdUiWindow* window, EdUiItem* item, int held);

// Appearance and behaviour.
void ParticleColourOpen(EdUiWindow* window, EdUiItem* item, int held);
void ParticleTextureOpen(EdUiWindow* window, EdUiItem* item, int held);
void ParticleSizeOpen(EdUiWindow* window, EdUiItem* item, int held);
void ParticleRotationOpen(EdUiWindow* window, EdUiItem* item, int held);
void ParticleJibberOpen(EdUiWindow* window, EdUiItem* item, int held);
void ParticleBounceOpen(EdUiWindow* window, EdUiItem* item, int held);
void ParticleSoundsOpen(EdUiWindow* window, EdUiItem* item, int held);
void ParticleDamageOpen(EdUiWindow* window, EdUiItem* item, int held);
void ParticleInstanceOpen(EdUiWindow* window, EdUiItem* item, int held);
void ParticleSwitchMenuOpen(EdUiWindow* window, EdUiItem* item, int held);
void ParticleRenderSettingsOpen(EdUiWindow* window, EdUiItem* item, int held);
// The Texture page's choice: the edited type takes the render kind (id); the selection its kind's
// priority; entering or leaving Glass sets the draw flag and makes the type's live emitters again.
void DebrisTypeSetRenderKind(EdUiWindow* window, EdUiItem* item, int held);
// Scales the edited type's sizes, speeds, gravity, the magnitudes of its start and variation vectors and
// its jitter amplitudes by the factor.
void DebrisTypeScale(float factor);
