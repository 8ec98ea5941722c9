// Thrown pieces: the hit test that parts thrown at characters run each frame, the deflection of a piece
// by a blocking character, the landing of thrown force objects and the release of the characters that
// hold a piece.
#pragma once

struct GameObject;
struct Part;
struct ZeGobj;

enum {
    LEVEL_BREAKABLES = 49,     // the level whose force objects break into debris by their model
    FORCE_LANDING_MODELS = 3,  // its breakable models
};
// The models of that level's three breakable force objects (null none): a thrown piece carrying the
// first, second or third lands as debris kind 3, 4 or 5. Each level start clears them.
extern const ZeGobj* ForceLandingModels[FORCE_LANDING_MODELS];

// The character-collision callback of thrown pieces: tests the part against the live objects.
void ThrownPieceHitTest(Part* part);
// Kills the part and throws a new one back from the deflecting character: aimed at the piece's owner
// (with the aim values a and b) when a player deflects an enemy's piece, else up and ahead at random.
void ThrownPieceDeflect(Part* part, GameObject* deflector, float a, float b, int rethrow, int strength);
// The landing (impact) callback of thrown force objects.
void ForceObjectPartLanded(Part* part);
// Ends the special action of every character that holds the part; with impact 1 the players named in its
// rumble mask feel it.
void ThrownPieceRelease(Part* part, int impact);
