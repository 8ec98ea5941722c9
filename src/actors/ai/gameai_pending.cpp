// Least bodies of the game's script words that are not built yet: each action does nothing and is done
// (returns 1), each condition gives its row's default, each parser finds nothing. Grouped by the module
// that will build them.
#include "actors/ai/gameaiactions.h"

// pending: the paths, locators and snaps (this vocabulary)
int GameAIActGoToLevelPath(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetPath(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActGoToOriginalPath(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActGoToCollectable(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActDumpCollectables(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSnapToLocator(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetLocator(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetCounterLocator(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActSetTableLocator(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActCallObrin(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSnapToOrigin(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActBigJumpToLocator(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActBigJump(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetDoomedEscapeLocator(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActSnapToPosition(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSnapToSockPosition(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActPlaceAheadOfPlayer(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActGoToDoorTrigger(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActResetDoorTrigger(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetLevelPath(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }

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

// pending: the collectable search (this vocabulary); no route is ever known
float GameAICondLocatedCollectable(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
