// The game's script words: the handlers of its action rows and the evaluate and parse functions of its
// condition rows (the tables are in gameaiscript.h). Every handler has the shape of AIActionDef's
// handler, every condition that of AIConditionDef's evaluate and parse.
#pragma once

#include <cstdint>

// Forward declarations are enough here, because the prototypes below only pass these types by
// pointer. A source file that reads a member through one of these pointers must include the header
// that defines the type. Keeping the definitions out means that a change to their layout doesn't
// recompile files that need nothing but these prototypes.
struct AISysLevel;
struct AIScriptInstance;
struct AICharacter;

// --- Actions, in the table's order ---

int GameAIActActivate(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                      int count, int started, float frameTime);
// The parameter list has to match the definition exactly. C++ treats a definition with different
// parameters as a separate overload, so the function declared here would stay undefined and a
// table row naming it would fail only at link time. A change to the shared shape therefore has to
// be made in AIActionDef, in these declarations and in the definitions together.
int GameAIActDeActivate(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                        int count, int started, float frameTime);
// In args, const applies to the pointers in the array and not to the characters they point to. A
// handler can't make an entry point to another string, but the compiler won't stop it from writing
// into the text itself.
int GameAIActGoToLevelPath(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float frameTime);
// Since the handlers share one type, the compiler can't tell when a table row names the wrong one.
// Two swapped handlers still build, and the mistake shows only when a script uses the word.
// Keeping the declarations in the table's order lets the two lists be compared side by side.
int GameAIActSetPath(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                     int count, int started, float frameTime);
int GameAIActGoToOriginalPath(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int started, float frameTime);
int GameAIActGoToCollectable(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime);
int GameAIActDumpCollectables(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int started, float frameTime);
int GameAIActSnapToLocator(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float frameTime);
int GameAIActSetLocator(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                        int count, int started, float frameTime);
int GameAIActSetCounterLocator(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                               int count, int started, float frameTime);
int GameAIActSetTableLocator(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime);
int GameAIActCallObrin(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                       int count, int started, float frameTime);
int GameAIActSnapToOrigin(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActBigJumpToLocator(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int started, float frameTime);
int GameAIActBigJump(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                     int count, int started, float frameTime);
int GameAIActSetDoomedEscapeLocator(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                    char* const* args, int count, int started, float frameTime);
int GameAIActSnapToPosition(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);
int GameAIActSnapToSockPosition(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                char* const* args, int count, int started, float frameTime);
int GameAIActSetAnimation(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActAnimTimeRandom(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);
int GameAIActLockDoor(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                      int count, int started, float frameTime);
int GameAIActUnLockDoor(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                        int count, int started, float frameTime);
int GameAIActCloseDoor(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                       int count, int started, float frameTime);
int GameAIActOpenDoor(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                      int count, int started, float frameTime);
int GameAIActDoorSetStayOpen(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime);
int GameAIActSetDoorFinished(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime);
int GameAIActActivateGadget(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);
int GameAIActSetObstacleChainPhase(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                   char* const* args, int count, int started, float frameTime);
int GameAIActEndLoopingAnimation(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                 char* const* args, int count, int started, float frameTime);
int GameAIActCanOpenDoors(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActCanShootOffScreen(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                               int count, int started, float frameTime);
int GameAIActCanCollectCoins(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime);
int GameAIActKeepWeaponOut(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float frameTime);
int GameAIActSnapWeaponOut(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float frameTime);
int GameAIActResetContext(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActPrefersPlayers(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);
int GameAIActSetBoltsDontGetDeflectedBack(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                          char* const* args, int count, int started, float frameTime);
int GameAIActAttackButtonMash(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int started, float frameTime);
int GameAIActCanShootObstructions(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                  char* const* args, int count, int started, float frameTime);
int GameAIActSetTaggable(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                         int count, int started, float frameTime);
int GameAIActCannotDropIn(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActCanAttack(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                       int count, int started, float frameTime);
int GameAIActTakeDamage(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                        int count, int started, float frameTime);
int GameAIActTagCharacter(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActCanHitForceObjects(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                char* const* args, int count, int started, float frameTime);
int GameAIActSetSide(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                     int count, int started, float frameTime);
int GameAIActAttackOpponent(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);
int GameAIActSetDefensive(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActSetShootOpponents(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                               int count, int started, float frameTime);
int GameAIActSetBoss(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                     int count, int started, float frameTime);
int GameAIActSetJumping(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                        int count, int started, float frameTime);
int GameAIActUpdateSockPos(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float frameTime);
int GameAIActUseForce(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                      int count, int started, float frameTime);
int GameAIActDeflectPlayersPart(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                char* const* args, int count, int started, float frameTime);
int GameAIActSnipe(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args, int count,
                   int started, float frameTime);
int GameAIActEngageOpponent(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);
int GameAIActEngageObject(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActKill(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args, int count,
                  int started, float frameTime);
int GameAIActSetScriptState(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);
int GameAIActSetAIOverrideControl(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                  char* const* args, int count, int started, float frameTime);
int GameAIActSetLastSafePathPos(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                char* const* args, int count, int started, float frameTime);
int GameAIActSetIgnoreAntinodes(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                char* const* args, int count, int started, float frameTime);
int GameAIActSetDontMove(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                         int count, int started, float frameTime);
int GameAIActCantDie(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                     int count, int started, float frameTime);
int GameAIActDontSetStoppedFlag(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                char* const* args, int count, int started, float frameTime);
int GameAIActForceFreeze(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                         int count, int started, float frameTime);
int GameAIActSetRespawnLocator(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                               int count, int started, float frameTime);
int GameAIActSetFlag(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                     int count, int started, float frameTime);
int GameAIActSetLevelFlag(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActSetAreaFlag(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                         int count, int started, float frameTime);
int GameAIActSetPlayType(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                         int count, int started, float frameTime);
int GameAIActPlaceAheadOfPlayer(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                char* const* args, int count, int started, float frameTime);
int GameAIActPressSpecialButton(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                char* const* args, int count, int started, float frameTime);
int GameAIActPressTagButton(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);
int GameAIActPressActionButton(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                               int count, int started, float frameTime);
int GameAIActUseWeapon(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                       int count, int started, float frameTime);
int GameAIActSetInvulnerable(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime);
int GameAIActDontPush(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                      int count, int started, float frameTime);
int GameAIActPressJumpButton(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime);
int GameAIActAddToSet(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                      int count, int started, float frameTime);
int GameAIActGoToDoorTrigger(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime);
int GameAIActResetDoorTrigger(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int started, float frameTime);
int GameAIActSetNearestSpline(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int started, float frameTime);
int GameAIActSetRandomSpline(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime);
int GameAIActFollowSpline(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActSetControlSystem(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int started, float frameTime);
int GameAIActPlaceOnSock(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                         int count, int started, float frameTime);
int GameAIActFollowSock(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                        int count, int started, float frameTime);
int GameAIActSetZeroAcceleration(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                 char* const* args, int count, int started, float frameTime);
int GameAIActBreakFormation(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);
int GameAIActFormationMove(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float frameTime);
int GameAIActCreateCreatures(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime);
int GameAIActCreateSockCreatures(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                 char* const* args, int count, int started, float frameTime);
int GameAIActCreateSplineCreatures(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                   char* const* args, int count, int started, float frameTime);
int GameAIActSetSpeed(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                      int count, int started, float frameTime);
int GameAIActSetRunSpeed(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                         int count, int started, float frameTime);
int GameAIActSetWalkSpeed(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActSetHitPoints(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActSetMessage(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                        int count, int started, float frameTime);
int GameAIActAddPart(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                     int count, int started, float frameTime);
int GameAIActAddPartDebris(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float frameTime);
int GameAIActActivateTurret(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);
int GameAIActSetHoverPhase(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float frameTime);
int GameAIActUseCurrentSpeed(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime);
int GameAIActSetMaxMovementRange(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                 char* const* args, int count, int started, float frameTime);
int GameAIActSetDefaultMovementRange(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                     char* const* args, int count, int started, float frameTime);
int GameAIActSetGravityHeight(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int started, float frameTime);
int GameAIActApplyGravity(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActIgnoreShoveSystem(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                               int count, int started, float frameTime);
int GameAIActCannotBeSeen(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActZorvak(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args, int count,
                    int started, float frameTime);
int GameAIActRaceOpponent(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActPellMovement(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActSetVisibility(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float frameTime);
int GameAIActEnableSock(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                        int count, int started, float frameTime);
int GameAIActMakeExplosion(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float frameTime);
int GameAIActJudderGameCamera(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int started, float frameTime);
int GameAIActCameraShake(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                         int count, int started, float frameTime);
int GameAIActResetGameCamera(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime);
int GameAIActPlayCutScene(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActSetLevelPath(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActImmuneToKillTerrain(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                 char* const* args, int count, int started, float frameTime);
int GameAIActRespawnable(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                         int count, int started, float frameTime);
int GameAIActSetPathCnxFlag(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);
int GameAIActSetHint(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                     int count, int started, float frameTime);
int GameAIActSetHintComplete(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                             int count, int started, float frameTime);
int GameAIActCancelHint(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                        int count, int started, float frameTime);
int GameAIActCycleCharacter(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);
int GameAIActCnxController(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float frameTime);
int GameAIActObjectController(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int started, float frameTime);
int GameAIActPlaySfx(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                     int count, int started, float frameTime);
int GameAIActCameraCut(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                       int count, int started, float frameTime);
int GameAIActSetCircleDirection(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                char* const* args, int count, int started, float frameTime);
int GameAIActDontRaycastLOS(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);
int GameAIActSetForceBack(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActSetForceLightningTarget(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                     char* const* args, int count, int started, float frameTime);
int GameAIActFaceCamera(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                        int count, int started, float frameTime);
int GameAIActFaceCharacter(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int started, float frameTime);
int GameAIActFollowPlayer(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int started, float frameTime);
int GameAIActSetFormationCommander(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                   char* const* args, int count, int started, float frameTime);
int GameAIActRemoveThrownForceObjects(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                      char* const* args, int count, int started, float frameTime);
int GameAIActSetLapTime(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                        int count, int started, float frameTime);
int GameAIActCreatePod(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                       int count, int started, float frameTime);
int GameAIActMushroomCollapse(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int started, float frameTime);
int GameAIActBoulderSection(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime);

// --- Conditions, in the table's order (row 0 has no functions) ---

float GameAICondActive(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                       intptr_t param);
// The result is a float and not a bool, so the same signature serves a yes-or-no test as well as a
// measured quantity. An evaluate function has to express a truth value as a number too.
float GameAICondGotBlaster(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                           intptr_t param);
// The param argument is an intptr_t so that one signature can carry either a plain number or a
// pointer converted to an integer. The type doesn't record which of the two it holds, so evaluate
// must read it in the same form in which its row's parse function produced it.
float GameAICondToskTest(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                         intptr_t param);
float GameAICondIsAlive(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                        intptr_t param);
float GameAICondIsOnScreen(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                           intptr_t param);
float GameAICondOnObject(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                         intptr_t param);
float GameAICondOnSameObjectAsPlayer(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                     const char* text, intptr_t param);
float GameAICondPlayerOnObject(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                               intptr_t param);
float GameAICondEitherPlayerOnObject(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                     const char* text, intptr_t param);
float GameAICondOnGround(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                         intptr_t param);
float GameAICondBeenAlerted(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                            intptr_t param);
float GameAICondPlayerOnGround(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                               intptr_t param);
float GameAICondLocatedCollectable(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                   const char* text, intptr_t param);
float GameAICondCollectedCount(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                               intptr_t param);
float GameAICondSpawnCount(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                           intptr_t param);
float GameAICondBehindCamera(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                             intptr_t param);
float GameAICondLocatorOnScreen(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                                intptr_t param);
float GameAICondBlocking(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                         intptr_t param);
float GameAICondBeenHit(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                        intptr_t param);
float GameAICondHoverPhase(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                           intptr_t param);
float GameAICondHitPoints(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                          intptr_t param);
float GameAICondStuckTime(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                          intptr_t param);
float GameAICondDoorLocked(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                           intptr_t param);
float GameAICondDoorOpened(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                           intptr_t param);
float GameAICondDoorOpenedByPlayer(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                   const char* text, intptr_t param);
float GameAICondDoorOpen(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                         intptr_t param);
float GameAICondObstacleFinished(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                 const char* text, intptr_t param);
float GameAICondObstacleChainPhase(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                   const char* text, intptr_t param);
float GameAICondAnimationFinished(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                  const char* text, intptr_t param);
float GameAICondGadgetActive(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                             intptr_t param);
float GameAICondTubeActive(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                           intptr_t param);
float GameAICondPlayerUsingForce(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                 const char* text, intptr_t param);
float GameAICondPlayerDeflectingPart(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                     const char* text, intptr_t param);
float GameAICondEitherPlayerUsingForce(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                       const char* text, intptr_t param);
float GameAICondForceBeingUsed(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                               intptr_t param);
float GameAICondUsingForce(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                           intptr_t param);
float GameAICondUsingForceLightning(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                    const char* text, intptr_t param);
float GameAICondTurretAlive(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                            intptr_t param);
float GameAICondForceComplete(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                              intptr_t param);
float GameAICondIAm(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                    intptr_t param);
float GameAICondIAmA(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                     intptr_t param);
float GameAICondCanFightLikeAVantor(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                    const char* text, intptr_t param);
float GameAICondSide(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                     intptr_t param);
float GameAICondIAmAPartyCharacter(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                   const char* text, intptr_t param);
float GameAICondCategoryIs(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                           intptr_t param);
float GameAICondPlayerCategoryIs(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                 const char* text, intptr_t param);
float GameAICondEitherPlayerIs(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                               intptr_t param);
float GameAICondCheckFlag(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                          intptr_t param);
float GameAICondCheckLevelFlag(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                               intptr_t param);
float GameAICondCheckAreaFlag(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                              intptr_t param);
float GameAICondPlayerOnDoorTrigger(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                    const char* text, intptr_t param);
float GameAICondEitherPlayerOnDoorTrigger(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                          const char* text, intptr_t param);
float GameAICondIsSetAlive(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                           intptr_t param);
float GameAICondContext(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                        intptr_t param);
float GameAICondPlayer2Active(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                              intptr_t param);
float GameAICondAngleFromPlayerToMe(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                    const char* text, intptr_t param);
float GameAICondAngleFromPlayer2ToMe(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                     const char* text, intptr_t param);
float GameAICondNumBaddies(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                           intptr_t param);
float GameAICondNumForceObjects(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                                intptr_t param);
float GameAICondBeenToLevel(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                            intptr_t param);
float GameAICondMessage(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                        intptr_t param);
float GameAICondCutSceneStarted(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                                intptr_t param);
float GameAICondCutSceneFinished(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                 const char* text, intptr_t param);
float GameAICondCutScenePlaying(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                                intptr_t param);
float GameAICondRigidAnimFrame(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                               intptr_t param);
float GameAICondRaceLap(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                        intptr_t param);
float GameAICondSockDistanceToPlayer(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                     const char* text, intptr_t param);
float GameAICondSockDistanceToOpponent(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                       const char* text, intptr_t param);
float GameAICondSockXDistanceToPlayer(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                      const char* text, intptr_t param);
float GameAICondPlayerDistanceAlongSock(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                        const char* text, intptr_t param);
float GameAICondFurthestPlayerDistanceAlongSock(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                                const char* text, intptr_t param);
float GameAICondFinishedSpline(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                               intptr_t param);
float GameAICondIsSplineSet(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                            intptr_t param);
float GameAICondCurrentHintId(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                              intptr_t param);
float GameAICondHintAvailable(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                              intptr_t param);
float GameAICondHintComplete(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                             intptr_t param);
float GameAICondFreeplay(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                         intptr_t param);
float GameAICondCameraYRot(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                           intptr_t param);
float GameAICondUsingForceFreeze(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                 const char* text, intptr_t param);
float GameAICondFromNode(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                         intptr_t param);
float GameAICondToNode(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                       intptr_t param);
float GameAICondAIOverrideControl(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                  const char* text, intptr_t param);
float GameAICondStuckDontJumpNow(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                 const char* text, intptr_t param);
float GameAICondBoltsDontGetDeflectedBack(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                          const char* text, intptr_t param);
float GameAICondCheatProgress(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                              intptr_t param);
float GameAICondBigJumpComplete(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                                intptr_t param);
float GameAICondRespawnLocatorIs(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                 const char* text, intptr_t param);
float GameAICondInMiniCut(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                          intptr_t param);
float GameAICondDruzzShouldRunAway(AISysLevel* level, AIScriptInstance* instance, AICharacter* character,
                                   const char* text, intptr_t param);
float GameAICondDropBackInTimer(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, const char* text,
                                intptr_t param);

// --- The condition rows' parameter parsers: the argument text (null: none) to the parsed parameter ---

intptr_t GameAIParseCharacter(AISysLevel* level, const char* text);
// A parser receives the level and the text but neither the character nor the script instance.
// Anything that depends on who is asking can't be settled through its arguments and belongs in
// evaluate, which is given both. The text may be null when the condition has no argument, so a
// parser has to test for that before it reads a character.
intptr_t GameAIParseSurface(AISysLevel* level, const char* text);
// There are far fewer parsers than conditions, so the two lists don't pair up one to one; the
// table makes the pairing. Before changing what a parser returns, look up each row that names it,
// because the evaluate function of each such row depends on the form of that value.
intptr_t GameAIParseLocator(AISysLevel* level, const char* text);
// A parser that yields a pointer has to convert it to intptr_t, and evaluate has to convert it
// back to the same pointer type. The integer doesn't own or keep alive what it refers to, so such
// an object must outlive the parsed parameter.
intptr_t GameAIParseLevelObject(AISysLevel* level, const char* text);
intptr_t GameAIParseAnimation(AISysLevel* level, const char* text);
intptr_t GameAIParseTube(AISysLevel* level, const char* text);
intptr_t GameAIParseForceObject(AISysLevel* level, const char* text);
intptr_t GameAIParseTurret(AISysLevel* level, const char* text);
intptr_t GameAIParseTypeName(AISysLevel* level, const char* text);
intptr_t GameAIParseSide(AISysLevel* level, const char* text);
intptr_t GameAIParseCategory(AISysLevel* level, const char* text);
intptr_t GameAIParseFlag(AISysLevel* level, const char* text);
intptr_t GameAIParseDoorTrigger(AISysLevel* level, const char* text);
intptr_t GameAIParseSet(AISysLevel* level, const char* text);
intptr_t GameAIParseForceCount(AISysLevel* level, const char* text);
intptr_t GameAIParseLevel(AISysLevel* level, const char* text);
intptr_t GameAIParseMessage(AISysLevel* level, const char* text);
intptr_t GameAIParseCutSceneId(AISysLevel* level, const char* text);
intptr_t GameAIParseCutScene(AISysLevel* level, const char* text);
intptr_t GameAIParseNumber(AISysLevel* level, const char* text);
intptr_t GameAIParseLocatorNamed(AISysLevel* level, const char* text);
