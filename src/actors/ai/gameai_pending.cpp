// Least bodies of the game's script words that are not built yet: each action does nothing and is done
// (returns 1), each condition gives its row's default, each parser finds nothing. Grouped by the module
// that will build them.
#include "actors/ai/aicharacter.h"
#include "actors/ai/aipath.h"
#include "actors/ai/gameaiactions.h"

// pending: the paths, locators and snaps (this vocabulary)
int GameAIActGoToLevelPath(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActGoToOriginalPath(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetLevelPath(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }

// pending: the second game vocabulary: splines, socks, formations and facing
int GameAIActSetNearestSpline(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetRandomSpline(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActFollowSpline(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActPlaceOnSock(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActFollowSock(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetZeroAcceleration(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActBreakFormation(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActFormationMove(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActUseCurrentSpeed(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActRaceOpponent(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActPellMovement(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetCircleDirection(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActFaceCamera(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActFaceCharacter(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActFollowPlayer(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetFormationCommander(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}

// pending: the second game vocabulary: fighting and force powers
int GameAIActTakeDamage(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActAttackOpponent(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActUseForce(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActDeflectPlayersPart(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActSnipe(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActEngageOpponent(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActEngageObject(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActForceFreeze(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetForceBack(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetForceLightningTarget(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActRemoveThrownForceObjects(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}

// pending: the second game vocabulary: creating creatures, parts and explosions
int GameAIActCreateCreatures(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActCreateSockCreatures(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActCreateSplineCreatures(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActAddPart(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActAddPartDebris(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActMakeExplosion(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }

// pending: the second game vocabulary: level objects, controllers, camera, messages, hints and sounds
int GameAIActSetAnimation(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActAnimTimeRandom(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActLockDoor(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActUnLockDoor(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActCloseDoor(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActOpenDoor(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActDoorSetStayOpen(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetDoorFinished(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActActivateGadget(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetObstacleChainPhase(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActEndLoopingAnimation(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActSetMessage(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActActivateTurret(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActZorvak(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetVisibility(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActEnableSock(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActJudderGameCamera(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActCameraShake(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActResetGameCamera(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActPlayCutScene(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetPathCnxFlag(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetHint(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetHintComplete(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActCancelHint(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActCnxController(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActObjectController(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActPlaySfx(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActCameraCut(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetLapTime(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActCreatePod(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActMushroomCollapse(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActBoulderSection(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }

// pending: the AI path issue's locate search; nothing is ever found on the network
int AIPathLocate(AISysLevel*, const ZeVec3*, AIPath*, AIPathPos* pos, int) {
    if (pos) pos->flags &= static_cast<uint16_t>(~AIPOS_VALID);
    return 0;
}
