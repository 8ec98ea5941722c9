// The particle editors' overlay, drawn by every editor mode that places things in the world.
#pragma once

// The particle placements' markers, and, while the Particle Positioner is the current mode, its cursor and
// information box.
void ParticlePositionerOverlayDraw();
