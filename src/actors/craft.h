// The craft and the steer-only families: the control routines of the fighters (types 84 and 85) and
// the race craft (34, 40, 41, 59, 118, 120, 131, 132), their fire, flight, hover and motion steps and
// engine sounds, and the rows whose only steps are the force candidate and a sound.
#pragma once

struct GameObject;

// The fighters' routine: begin, steer, the timed reaction's timer, the fire step on ACTION (a bolt at the
// press, then every 0.3 s while held), the flying step, the motion step (0.01, 2.0), a player's force
// candidate and engine loop, end.
void ControlFighterCraft(GameObject* object);
// The race craft's routine: begin, the turning step (stick x times 8.0) steering, the timed reaction's
// timer, the hover and roll steps, the motion step (0.025, 3.0) times the race boost, a player's force
// candidate, the engine loop, end.
void ControlRaceCraft(GameObject* object);
// Begin, steer, a player's force candidate, end (types 46, 54, 86 to 88, 96, 52, 58, 115, 116); types 57
// and 121 also loop their move sound at the level the stick gives.
void ControlForceCandidate(GameObject* object);

// Whether the character is a craft of the party waiting for its player: in a vehicle level the party holds a
// craft for each player, and the one in a player's slot that nobody plays stands parked, uncontrolled and
// undrawn, until player 2 takes it. The level's logic (the race's finish, boosts, rival and mines, the
// dogfight's fighters and shots) and the contacts between bodies take no notice of it.
int CraftParked(const GameObject* object);

// Whether the character type is a craft: a race craft or a fighter, which only a vehicle level drives.
int CharacterTypeIsCraft(int type);
// Whether the type's routine moves it by the craft motion step (the movement step then leaves its
// velocity to it).
int CharacterCraftMotion(const GameObject* object);
// Whether a player steers the craft from its seat (a player-controlled race craft): the stick's sideways
// part turns it at a rate (the turning step), its forward part drives it; the movement step leaves its
// facing alone. A craft the AI drives turns toward its stick as a walker does.
int CraftSteersItself(const GameObject* object);

// The fire step: ACTION pressed fires at once; held, every interval seconds; each bolt from the next of
// the two weapon shoot locators.
void CraftFireStep(GameObject* object, int pressed, int held, float interval);
// The flying step: no collision and no gravity; the craft flies level at its height, the stick steering
// it on that level in every direction (the steer turns it toward the stick, the motion step moves it), so
// that flying ahead at the fighters keeps it level with them.
void CraftFlyingStep(GameObject* object);
// The motion step: the horizontal velocity moves toward the facing times k times the stick (in run-speed
// units; for a craft that steers itself, the stick's forward part, nothing when it points back) times
// factor, by rate of the difference every 1/60 s.
void CraftMotionStep(GameObject* object, float rate, float k, float factor);
// The turning value of the stick: its sideways part times scale.
float CraftTurningValue(const GameObject* object, float scale);
// The turning step of a craft that steers itself: its facing turns by the turning value times
// CRAFT_TURN_RATE degrees a second (right for a positive value).
constexpr float CRAFT_TURN_RATE = 8.0f;
void CraftTurnStep(GameObject* object, float turning);
// The hover step: the craft's feet 0.5 above the ground found below it (within 5.0), not falling.
void CraftHoverStep(GameObject* object);
// The roll step: the craft leans by the turning value (in degrees) into the turn.
void CraftRollStep(GameObject* object, float turning);

// The race craft engine's pitch: its target for a craft, f = (stick - 6) x |sin(stick angle)| / -96 plus
// 2.0 at a boost of 1.1 or more, else plus boost + 1.0; the two followers (player 1's and the other
// player's) move toward half of it at 1.5 a second.
// The character-type step (CharacterTypesUpdate, each frame) runs the followers.
float CraftEnginePitchTarget(const GameObject* craft);
void CraftEnginePitchesFollow();
float CraftEnginePitch(int player);
void CraftEnginePitchesReset();
// The name of the engine loop a craft plays.
const char* CraftEngineSound(const GameObject* craft);
