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

// pending: the game conditions (this vocabulary); each gives its row's default without a character
float GameAICondActive(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondGotBlaster(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondToskTest(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondIsAlive(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondIsOnScreen(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondOnObject(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondOnSameObjectAsPlayer(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondPlayerOnObject(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondEitherPlayerOnObject(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondOnGround(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondBeenAlerted(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondPlayerOnGround(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondLocatedCollectable(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondCollectedCount(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondSpawnCount(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondBehindCamera(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondLocatorOnScreen(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondBlocking(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondBeenHit(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondHoverPhase(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondHitPoints(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondStuckTime(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondDoorLocked(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondDoorOpened(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondDoorOpenedByPlayer(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondDoorOpen(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondObstacleFinished(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondObstacleChainPhase(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondAnimationFinished(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondGadgetActive(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondTubeActive(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondPlayerUsingForce(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondPlayerDeflectingPart(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondEitherPlayerUsingForce(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondForceBeingUsed(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondUsingForce(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondUsingForceLightning(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondTurretAlive(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondForceComplete(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondIAm(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondIAmA(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondCanFightLikeAVantor(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondSide(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondIAmAPartyCharacter(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondCategoryIs(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondPlayerCategoryIs(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondEitherPlayerIs(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondCheckFlag(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondCheckLevelFlag(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondCheckAreaFlag(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondPlayerOnDoorTrigger(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondEitherPlayerOnDoorTrigger(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondIsSetAlive(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondContext(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return -1.0f; }
float GameAICondPlayer2Active(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondAngleFromPlayerToMe(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondAngleFromPlayer2ToMe(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondNumBaddies(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondNumForceObjects(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondBeenToLevel(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondMessage(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondCutSceneStarted(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondCutSceneFinished(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondCutScenePlaying(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondRigidAnimFrame(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondRaceLap(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondSockDistanceToPlayer(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondSockDistanceToOpponent(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondSockXDistanceToPlayer(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondPlayerDistanceAlongSock(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondFurthestPlayerDistanceAlongSock(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondFinishedSpline(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return -1.0f; }
float GameAICondIsSplineSet(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return -1.0f; }
float GameAICondCurrentHintId(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondHintAvailable(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondHintComplete(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondFreeplay(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondCameraYRot(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondUsingForceFreeze(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondFromNode(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondToNode(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondAIOverrideControl(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondStuckDontJumpNow(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondBoltsDontGetDeflectedBack(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) {
    return 0.0f;
}
float GameAICondCheatProgress(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondBigJumpComplete(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 1.0f; }
float GameAICondRespawnLocatorIs(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondInMiniCut(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondDruzzShouldRunAway(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
float GameAICondDropBackInTimer(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }

// pending: the game conditions' parameter parsers (this vocabulary); nothing is found
intptr_t GameAIParseCharacter(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseSurface(AISysLevel*, const char*) { return -1; }
intptr_t GameAIParseLocator(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseLevelObject(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseAnimation(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseTube(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseForceObject(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseTurret(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseTypeName(AISysLevel*, const char*) { return -1; }
intptr_t GameAIParseSide(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseCategory(AISysLevel*, const char*) { return -1; }
intptr_t GameAIParseFlag(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseDoorTrigger(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseSet(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseForceCount(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseLevel(AISysLevel*, const char*) { return -1; }
intptr_t GameAIParseMessage(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseCutSceneId(AISysLevel*, const char*) { return -1; }
intptr_t GameAIParseCutScene(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseNumber(AISysLevel*, const char*) { return 0; }
intptr_t GameAIParseLocatorNamed(AISysLevel*, const char*) { return 0; }
