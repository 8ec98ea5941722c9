// The Particle Positioner's setting pages that are not built yet: their items open nothing.
#include "editors/particles/particlesettings.h"

struct EdUiWindow;

// pending: the appearance and behaviour pages (the particle editors issue)
void ParticleColourOpen(EdUiWindow*, EdUiItem*, int) {}
// pending: the appearance and behaviour pages (the particle editors issue)
void ParticleTextureOpen(EdUiWindow*, EdUiItem*, int) {}
// pending: the appearance and behaviour pages (the particle editors issue)
void ParticleSizeOpen(EdUiWindow*, EdUiItem*, int) {}
// pending: the appearance and behaviour pages (the particle editors issue)
void ParticleRotationOpen(EdUiWindow*, EdUiItem*, int) {}
// pending: the appearance and behaviour pages (the particle editors issue)
void ParticleJibberOpen(EdUiWindow*, EdUiItem*, int) {}
// pending: the appearance and behaviour pages (the particle editors issue)
void ParticleBounceOpen(EdUiWindow*, EdUiItem*, int) {}
// pending: the appearance and behaviour pages (the particle editors issue)
void ParticleSoundsOpen(EdUiWindow*, EdUiItem*, int) {}
// pending: the appearance and behaviour pages (the particle editors issue)
void ParticleDamageOpen(EdUiWindow*, EdUiItem*, int) {}
// pending: the appearance and behaviour pages (the particle editors issue)
void ParticleInstanceOpen(EdUiWindow*, EdUiItem*, int) {}
// pending: the appearance and behaviour pages (the particle editors issue)
void ParticleSwitchMenuOpen(EdUiWindow*, EdUiItem*, int) {}
// pending: the appearance and behaviour pages (the particle editors issue)
void ParticleRenderSettingsOpen(EdUiWindow*, EdUiItem*, int) {}
