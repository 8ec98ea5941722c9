// The game's world rows, mostly run by a level's own script: doors, gadgets and obstacle chains, turrets,
// socks, scene objects, path-connection flags and controllers, script messages, hints, sounds, the game
// camera and cut scenes.
#include <cfloat>
#include <cstring>

#include "actors/ai/aicharacter.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aiscriptvars.h"
#include "actors/ai/aisys.h"
#include "actors/gameai/gameai.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiargs.h"
#include "actors/gameai/gameaiwords.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zestring.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/zespecial.h"
#include "frontend/audio/audio.h"
#include "frontend/hud/hud.h"
#include "game/camera/gamecamera.h"
#include "game/camera/socksys.h"
#include "game/cutscene/cut.h"
#include "game/objects/obstacle.h"
#include "game/objects/turret.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

namespace {

// Carries out script rows that act on doors, level objects, turrets, scene objects, path
// connections, messages, sounds and the camera. A row walks its argument words, picks keyword
// values out with AIScriptArgValue, turns them into numbers through GameAIValueOr and
// GameAIIntInRange, resolves names in the current world, and then makes the engine call or changes
// the fields. A name that resolves to nothing leaves the world as it was in most rows, and each
// row returns 1 on every path. The two controller rows read their arguments twice: first to
// collect what the controller needs, then to add frame ranges once it exists.
bool HasFalseIn(char* const* args, int count) {
    // The word is searched for inside each argument, so a form such as state=FALSE counts as well
    // as the bare word.
    for (int i = 0; i < count; ++i)
        if (ZeStrIStr(args[i], "FALSE")) return true;
    return false;
}

// The last argument that is not the word, or null.
const char* LastNameExcept(char* const* args, int count, const char* word) {
    // Walks from the end, so the name may stand before or after the option word: "gate stayopen"
    // and "stayopen gate" both give gate. A null word excludes nothing and gives the last
    // argument; an empty list gives null.
    for (int i = count - 1; i >= 0; --i)
        if (!word || !AIScriptArgIs(args[i], word)) return args[i];
    return nullptr;
}

// Null both for an absent name and while no world is loaded, so callers have one test to make.
LevelObject* LevelObjectNamed(const char* name) { return name && WorldInfo ? FindLevelObject(WorldInfo, name) : nullptr; }

bool SpecialNamed(const char* name, ZeSpecial* handle) {
    *handle = ZeSpecial{};
    return name && *name && WorldInfo && WorldInfo->scene && ZeSpecialFind(WorldInfo->scene, handle, name, 0);
}

// "first to second" (either may be "lastframe", -1): 1 when the value held a usable range.
bool FrameRange(AIScriptInstance* instance, const char* value, float* first, float* second) {
    if (!value) return false;
    // The first "to" splits the value: "10to20" gives the head 10 and the tail 20. "lastframe"
    // holds no "to" itself, so it can stand on either side.
    const char* to = ZeStrIStr(value, "to");
    if (!to) return false;
    char head[32];
    const size_t length = static_cast<size_t>(to - value);
    // The head is copied because it needs its own terminator; at 31 characters it still fits with
    // the zero, and a longer one refuses the whole range.
    if (length >= sizeof head) return false;
    std::memcpy(head, value, length);
    head[length] = '\0';
    const char* tail = to + 2;
    *first = AIScriptArgIs(head, "lastframe") ? -1.0f : GameAIValueOr(instance, head, 0.0f);
    *second = AIScriptArgIs(tail, "lastframe") ? -1.0f : GameAIValueOr(instance, tail, 0.0f);
    // The order of the two frames is not tested here. Each caller decides, because -1 for the last
    // frame is smaller than an ordinary first frame.
    return true;
}

// The controller rows belong to the level's own script.
bool LevelScriptOnly(AICharacter* character) {
    // A row run by the level's own script comes with no character, so a null character is the case
    // that passes.
    if (!character) return true;
    ZeErrorAt("gameaiscript", __LINE__)("Action_CnxController: only level script can call this");
    return false;
}

}  // namespace

int GameAIActSetAnimation(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                          float) {
    GameObject* object = GameAIScriptCharacter(character);
    // The row takes exactly one argument, the animation's name; with more or fewer it does
    // nothing.
    if (!object || count != 1) return 1;
    const int slot = CharacterAnimSlotFind(object->typeNumber, args[0]);
    // A type without that animation gives slot -1, and the character goes on with what it was
    // playing.
    if (slot != -1) CharacterAnimPlay(&object->anim, slot);
    return 1;
}

int GameAIActAnimTimeRandom(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    GameObject* object = GameAIScriptCharacter(character);
    // The randomising call works from the model, so a character without one is left alone.
    if (object && object->model)
        CharacterAnimTimeRandom(static_cast<const APICharacterModel*>(object->model), &object->anim);
    return 1;
}

int GameAIActLockDoor(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int, float) {
    // With no word to exclude, this is the last argument; a row without arguments locks nothing.
    if (const char* name = LastNameExcept(args, count, nullptr)) LevelObjectLock(name, nullptr);
    return 1;
}

int GameAIActUnLockDoor(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int, float) {
    if (const char* name = LastNameExcept(args, count, nullptr)) LevelObjectUnlock(name, nullptr);
    return 1;
}

int GameAIActCloseDoor(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int, float) {
    if (const char* name = LastNameExcept(args, count, nullptr)) CloseLevelObject(name, nullptr);
    return 1;
}

int GameAIActOpenDoor(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int, float) {
    const char* name = LastNameExcept(args, count, "stayopen");
    // The name is looked up first, so the open call is made only for an object this world has. The
    // stayopen word is left out of the name search and passed on as the last argument.
    if (name && LevelObjectNamed(name))
        LevelObjectOpen(name, nullptr, 0, 1, GameAIArgHas(args, count, "stayopen"));
    return 1;
}

int GameAIActDoorSetStayOpen(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int, float) {
    // FALSE is excluded here so that it can follow the name without being taken for one.
    LevelObject* object = LevelObjectNamed(LastNameExcept(args, count, "FALSE"));
    if (!object) return 1;
    // Not a plain reversal of the other branch: FALSE also takes away LOF_FINISHED, which
    // GameAIActSetDoorFinished may have set, while the other branch sets LOF_STAY_OPEN alone.
    if (GameAIArgHas(args, count, "FALSE"))
        object->flags &= ~(LOF_FINISHED | LOF_STAY_OPEN);
    else
        object->flags |= LOF_STAY_OPEN;
    return 1;
}

int GameAIActSetDoorFinished(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int, float) {
    LevelObject* object = LevelObjectNamed(LastNameExcept(args, count, "FALSE"));
    if (!object) return 1;
    // LOF_STAY_OPEN is left as it is in both branches, unlike in GameAIActDoorSetStayOpen, which
    // clears the two flags together.
    if (GameAIArgHas(args, count, "FALSE"))
        object->flags &= ~LOF_FINISHED;
    else
        object->flags |= LOF_FINISHED;
    return 1;
}

int GameAIActActivateGadget(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int, float) {
    // Words before the last argument are ignored; the last one is the object's name.
    if (LevelObject* object = LevelObjectNamed(LastNameExcept(args, count, nullptr))) LevelObjectActivate(object, 0);
    return 1;
}

int GameAIActSetObstacleChainPhase(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count,
                                   int, float) {
    static const char* const keys[] = {"phase", nullptr};
    const char* name = nullptr;
    int phase = -1;
    for (int i = 0; i < count; ++i) {
        // Script phases count from 1 and the call below from 0, so phase=3 sets phase 2. A value
        // outside 1 to 255, such as phase=0 or phase=300, becomes -1 and is refused further down.
        // A word that is not the keyword is the object's name, and the last such word wins.
        if (const char* value = AIScriptArgValue(args[i], keys))
            phase = GameAIIntInRange(GameAIValueOr(instance, value, -1.0f), -1, 1, 255);
        else
            name = args[i];
    }
    // Without a phase of 1 or more the row does nothing: phase - 1 would hide the chain and save a phase
    // that is no phase.
    LevelObject* object = LevelObjectNamed(name);
    // chainGroup is handed on as the chain to change, so an object with a negative one is left
    // out.
    if (object && phase >= 1 && object->chainGroup >= 0)
        SetLevelObjectChainPhase(WorldInfo, object->chainGroup, phase - 1, 0);
    return 1;
}

int GameAIActEndLoopingAnimation(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int,
                                 float) {
    if (LevelObject* object = LevelObjectNamed(LastNameExcept(args, count, nullptr))) LevelObjectEndLoop(object, 0, 0);
    return 1;
}

int GameAIActSetMessage(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count, int,
                        float) {
    // The values are positions in keys and must keep its order. NAME has to stay first, because
    // the test for an operation below is which >= VALUE.
    enum { NAME, VALUE, INCREMENT, DECREMENT };
    static const char* const keys[] = {"name", "value", "increment", "decrement", nullptr};
    const char* name = nullptr;
    int how = -1;
    float number = 0.0f;
    for (int i = 0; i < count; ++i) {
        // Starts at -1 for each word, so one that matches no keyword does not count as the keyword
        // before it.
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        if (which == NAME) {
            name = value;
        } else if (which >= VALUE) {
            // The last operation on the line wins together with its number: "value=2 increment=1"
            // adds 1 and the 2 is dropped.
            how = which;
            number = GameAIValueOr(instance, value, 0.0f);
        }
    }
    // Messages are declared by the level's logic: an unknown name is never created here.
    ScriptMessage* message = name && *name ? MessageFind(AIBuffer, name, 0) : nullptr;
    // A name without an operation changes nothing; how is still -1 then.
    if (!message || how < 0) return 1;
    // From a message at 5, value=2 gives 2, increment=2 gives 7 and decrement=2 gives 3. A bare
    // keyword counts as 0, so "value" resets the message and a bare "increment" leaves it.
    if (how == VALUE)
        message->value = number;
    else if (how == INCREMENT)
        message->value += number;
    else
        message->value -= number;
    return 1;
}

int GameAIActActivateTurret(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int, float) {
    const char* name = nullptr;
    // Here the name is the word after "name", not the part after an equals sign. The loop stops
    // one short of the end so that args[i + 1] exists.
    for (int i = 0; i + 1 < count; ++i)
        if (AIScriptArgIs(args[i], "name")) name = args[i + 1];
    Turret* turret = name && WorldInfo ? TurretFind(WorldInfo->turrets, name) : nullptr;
    if (!turret) return 1;
    // The lowest bit means switched off: FALSE sets it and a row without FALSE clears it. The
    // other state bits survive, so a state of 4 becomes 5 and then 4 again.
    if (HasFalseIn(args, count))
        turret->state = static_cast<int8_t>(turret->state | 1);
    else
        turret->state = static_cast<int8_t>(turret->state & ~1);
    return 1;
}

int GameAIActSetVisibility(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int, float) {
    static const char* const keys[] = {"name", nullptr};
    const char* name = nullptr;
    for (int i = 0; i < count; ++i)
        if (const char* value = AIScriptArgValue(args[i], keys)) name = value;
    ZeSpecial handle;
    // The object is shown unless FALSE is given; a name the scene does not have changes nothing.
    if (SpecialNamed(name, &handle)) ZeSpecialSetVisible(&handle, HasFalseIn(args, count) ? 0 : 1);
    return 1;
}

int GameAIActEnableSock(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count, int,
                        float) {
    static const char* const keys[] = {"ix", nullptr};
    // -1 is what the sock calls get when the line has no ix. A value outside the range ends up the
    // same, so ix=300 acts like a row without an index.
    int index = -1;
    for (int i = 0; i < count; ++i)
        if (const char* value = AIScriptArgValue(args[i], keys))
            index = GameAIIntInRange(GameAIValueOr(instance, value, -1.0f), -1, -1, 255);
    SockSys* rails = GameAIRails();
    if (HasFalseIn(args, count))
        SockDisable(rails, index);
    else
        SockEnable(rails, index);
    return 1;
}

int GameAIActJudderGameCamera(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count, int,
                              float) {
    static const char* const keys[] = {"time", nullptr};
    // The same 0.1 serves for a missing time and for the bare word "time", which reaches
    // GameAIValueOr without a value.
    float time = 0.1f;
    for (int i = 0; i < count; ++i)
        if (const char* value = AIScriptArgValue(args[i], keys)) time = GameAIValueOr(instance, value, 0.1f);
    GameCameraJudder(GameCamera, time, 0, 0);
    return 1;
}

int GameAIActCameraShake(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count, int,
                         float) {
    static const char* const keys[] = {"mul", "time", "speed", nullptr};
    float values[3] = {1.0f, 0.0f, 1.0f};
    // Kept apart from values, which the loop overwrites: after "mul=2 mul" the second word has to
    // give 1 again and not the 2. The order of both arrays is that of keys.
    const float defaults[3] = {1.0f, 0.0f, 1.0f};
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        if (which >= 0) values[which] = GameAIValueOr(instance, value, defaults[which]);
    }
    GameCameraShake(GameCamera, values[0], values[1], values[2]);
    return 1;
}

int GameAIActResetGameCamera(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    GameCameraReset(GameCamera);
    return 1;
}

int GameAIActPlayCutScene(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int, float) {
    static const char* const keys[] = {"name", nullptr};
    for (int i = 0; i < count; ++i)
        if (const char* value = AIScriptArgValue(args[i], keys)) {
            // An empty name is never looked up. The play call sits inside the loop, so each name
            // with a known scene is played, where other rows keep just the last value.
            const int id = *value ? CutSceneIdFromName(value) : -1;
            if (id >= 0) CutScenePlay(id);
        }
    return 1;
}

int GameAIActSetPathCnxFlag(AISysLevel* level, AIScriptInstance*, AICharacter*, char* const* args, int count, int,
                            float) {
    if (!level || !level->pathSet) return 1;
    enum { FROM, TO };
    static const char* const keys[] = {"from", "to", nullptr};
    const char* names[2] = {nullptr, nullptr};
    // bits gathers the flags named on the line, clear the ones that must go when those are set.
    uint32_t bits = 0, clear = 0;
    bool both = false, off = false;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        if (which >= 0) {
            names[which] = value;
        } else if (AIScriptArgIs(args[i], "bothways")) {
            both = true;
        } else if (AIScriptArgIs(args[i], "FALSE")) {
            off = true;
        } else if (const uint32_t mask = GameAICnxFlagFromName(args[i])) {
            bits |= mask;
            // The no-wait and walk bits exclude each other; the obstacle bit changes both directions.
            if (mask == AICNX_NO_WAIT_MOVING) clear |= AICNX_WALK;
            if (mask == AICNX_WALK) clear |= AICNX_NO_WAIT_MOVING;
            if (mask == AICNX_OBSTACLE) both = true;
        }
    }
    // Both ends are required. The flag words alone do not say which connection is meant.
    if (!names[FROM] || !*names[FROM] || !names[TO] || !*names[TO]) return 1;
    int direction = 0;
    AIPathCnx* cnx = AIPathCnxFind(level->pathSet, nullptr, names[FROM], names[TO], &direction);
    if (!cnx) return 1;
    // Brought to 0 or 1, because it indexes the two flag words below and 1 - direction has to be
    // the other one.
    direction = direction ? 1 : 0;
    // Side 0 is the direction from the first node to the second as named, side 1 the way back.
    // With direction 1 and both set, flags[1] is changed first and then flags[0].
    for (int side = 0; side < (both ? 2 : 1); ++side) {
        uint32_t& word = cnx->flags[side == 0 ? direction : 1 - direction];
        // Switching on sets the named bits and then drops the excluded ones. Switching off removes
        // just the named bits: AICNX_WALK followed by FALSE clears the walk bit and does not put
        // back the no-wait bit that setting it had cleared.
        word = off ? word & ~bits : (word | bits) & ~clear;
    }
    return 1;
}

int GameAIActSetHint(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count, int, float) {
    static const char* const keys[] = {"id", nullptr};
    // A line without a usable id still makes the call below, with -1.
    int id = -1;
    for (int i = 0; i < count; ++i)
        if (const char* value = AIScriptArgValue(args[i], keys))
            id = GameAIIntInRange(GameAIValueOr(instance, value, -1.0f), -1, -1, 0x7fffffff);
    ShowMessageText(id, 0);
    return 1;
}

int GameAIActSetHintComplete(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count, int,
                             float) {
    static const char* const keys[] = {"id", nullptr};
    // As in GameAIActSetHint, a missing, negative or unusable id reaches the call as -1.
    int id = -1;
    for (int i = 0; i < count; ++i)
        if (const char* value = AIScriptArgValue(args[i], keys))
            id = GameAIIntInRange(GameAIValueOr(instance, value, -1.0f), -1, -1, 0x7fffffff);
    HintSetComplete(id);
    return 1;
}

int GameAIActCancelHint(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    HideMessageText();
    return 1;
}

int GameAIActCnxController(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                           int count, int, float) {
    if (!LevelScriptOnly(character) || !WorldInfo || !level) return 1;
    // KEYS is the number of keywords and sizes the values array, so a new keyword goes before it
    // and into keys at the same place.
    enum { FROM, TO, OBJ, CUTSCENE, PATHNAME, ON_FRAMES, KEYS };
    static const char* const keys[] = {"from", "to", "obj", "cutscene", "pathname", "on_frames", nullptr};
    const char* values[KEYS] = {};
    uint32_t onMask = 0, offMask = 0, options = 0;
    for (int i = 0; i < count; ++i) {
        const char* word = args[i];
        int which = -1;
        const char* value = AIScriptArgValue(word, keys, &which);
        // on_frames may be repeated, so it is not stored here; the second loop reads it when there
        // is a controller to add the ranges to.
        if (which >= 0 && which != ON_FRAMES) {
            values[which] = value;
        } else if (AIScriptArgIs(word, "CheckVisible")) {
            options |= AICNXCTL_CHECK_VISIBLE;
        } else if (AIScriptArgIs(word, "bothways")) {
            options |= AICNXCTL_BOTH_WAYS;
        } else if (ZeStrIStr(word, "on_flag") || ZeStrIStr(word, "off_flag")) {
            const bool on = ZeStrIStr(word, "on_flag") != nullptr;
            const char* equals = std::strchr(word, '=');
            const char* flag = equals ? equals + 1 : "";
            // The two obstacle words do not name connection flags but turn an option on or off.
            // OBSTACLE_CLOSED clears what OBSTACLE_OPEN sets, so the later word decides; other
            // flags are gathered by OR, and several on_flag words add up.
            if (ZeStrIStr(word, "OBSTACLE_OPEN"))
                options |= on ? AICNXCTL_ON_WHEN_OPEN : AICNXCTL_OFF_WHEN_OPEN;
            else if (ZeStrIStr(word, "OBSTACLE_CLOSED"))
                options &= ~(on ? AICNXCTL_ON_WHEN_OPEN : AICNXCTL_OFF_WHEN_OPEN);
            else
                (on ? onMask : offMask) |= GameAICnxFlagFromName(flag);
        }
    }
    // A null path, like the -1 for the cut scene, goes to the creation both when the keyword is
    // missing and when its name is unknown.
    AIPath* path = values[PATHNAME] && *values[PATHNAME] ? AIPathFind(level, values[PATHNAME]) : nullptr;
    const int cutScene = values[CUTSCENE] && *values[CUTSCENE] ? CutSceneIdFromName(values[CUTSCENE]) : -1;
    AIPathCnxController* controller =
        AIPathCnxControllerCreate(WorldInfo->pathControllers, WorldInfo, level, path, values[FROM], values[TO],
                                  values[OBJ], cutScene, 0);
    if (!controller) return 1;
    controller->onMask = onMask;
    controller->offMask = offMask;
    // Added by OR, so flags the creation has put there stay. The two masks above are assigned and
    // replace what was there.
    controller->flags |= options;
    GameAICapacityReport full{"CnxController", "frame ranges", AI_CNX_CONTROLLER_RANGES};
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        float first = 0.0f, second = 0.0f;
        if (which != ON_FRAMES || !FrameRange(instance, value, &first, &second)) continue;
        // -1 as the end is the last frame and must pass although it is smaller: "10tolastframe"
        // gives 10 and -1 and is added, while "20to10" is dropped.
        if (!(second >= first || second == -1.0f)) continue;
        if (!AIPathCnxControllerAddFrames(controller, first, second)) full.Full();
    }
    return 1;
}

int GameAIActObjectController(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int, float) {
    if (!LevelScriptOnly(character) || !WorldInfo) return 1;
    enum { CONTROLLER, OBJ_ON, OBJ_OFF, ON_FRAMES };
    static const char* const keys[] = {"controller", "obj_on", "obj_off", "on_frames", nullptr};
    const char* name = nullptr;
    // The objects are gathered here and copied over after the creation, so a line without a
    // controller name touches no controller.
    ZeSpecial objects[OBJECT_CONTROLLER_OBJECTS];
    int objectCount = 0;
    uint16_t onMask = 0, offMask = 0;
    bool checkVisible = false;
    GameAICapacityReport fullObjects{"ObjectController", "objects", OBJECT_CONTROLLER_OBJECTS};
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        if (which == CONTROLLER) {
            name = value;
        } else if (which == OBJ_ON || which == OBJ_OFF) {
            ZeSpecial handle;
            // An unknown object takes no slot. The index and the mask bits therefore stay in step
            // for the ones that follow.
            if (!SpecialNamed(value, &handle)) continue;
            if (objectCount == OBJECT_CONTROLLER_OBJECTS) {
                fullObjects.Full();
                continue;
            }
            (which == OBJ_ON ? onMask : offMask) |= static_cast<uint16_t>(1u << objectCount);
            // The slot's index is also its bit in the mask: "obj_on=a obj_off=b" puts a in slot 0
            // and b in slot 1, with onMask 1 and offMask 2.
            objects[objectCount++] = handle;
        } else if (AIScriptArgIs(args[i], "CheckVisible")) {
            checkVisible = true;
        }
    }
    if (!name || !*name) return 1;
    ObjectController* controller = ObjectControllerCreate(WorldInfo->objectControllers, name);
    if (!controller) return 1;
    for (int i = 0; i < objectCount; ++i) controller->objects[i] = objects[i];
    controller->objectCount = objectCount;
    controller->onMask = onMask;
    controller->offMask = offMask;
    controller->checkVisible = checkVisible ? 1 : 0;
    GameAICapacityReport fullRanges{"ObjectController", "frame ranges", OBJECT_CONTROLLER_RANGES};
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        float first = 0.0f, second = 0.0f;
        // The range must not run backwards: "5to20" is added, "20to5" is skipped.
        if (which != ON_FRAMES || !FrameRange(instance, value, &first, &second) || second < first) continue;
        if (!ObjectControllerAddFrames(controller, first, second)) fullRanges.Full();
    }
    return 1;
}

int GameAIActPlaySfx(AISysLevel* level, AIScriptInstance* instance, AICharacter*, char* const* args, int count, int,
                     float) {
    enum { NAME, PLAYCOUNT, REPDELAY, STARTDELAY, X, Y, Z, CHARACTER_POS, KEYS };
    static const char* const keys[] = {"name",  "playcount", "repdelay", "startdelay",   "x",
                                       "y",     "z",         "character_pos", nullptr};
    const char* values[KEYS] = {};
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        if (which >= 0) values[which] = value;
    }
    if (!values[NAME] || !*values[NAME]) return 1;
    // A count that is missing or out of range gives one play. Negative counts are let through to
    // the scheduler as they are.
    const int plays = GameAIIntInRange(GameAIValueOr(instance, values[PLAYCOUNT], 1.0f), 1, -0x7fffffff, 0x7fffffff);
    const float repeat = GameAIValueOr(instance, values[REPDELAY], 0.0f);
    const float start = GameAIValueOr(instance, values[STARTDELAY], 0.0f);
    ZeVec3 position{};
    // Null plays the sound without a position. Otherwise it points at the first of the three
    // floats of the local position, which exists only until this row returns.
    const float* at = nullptr;
    // character_pos takes precedence over x, y and z. If the character is not found the sound
    // still plays, without a position; the coordinates are not used in its place.
    if (values[CHARACTER_POS] && *values[CHARACTER_POS]) {
        if (GameObject* object = GameCharacterFind(level, values[CHARACTER_POS], 0)) {
            position = object->at;
            at = &position.x;
        }
    } else if (values[X] && *values[X] && values[Y] && *values[Y] && values[Z] && *values[Z]) {
        // Reached only when x, y and z all have a value, so "x=1 y=2" alone gives no position.
        position = {GameAIValueOr(instance, values[X], 0.0f), GameAIValueOr(instance, values[Y], 0.0f),
                    GameAIValueOr(instance, values[Z], 0.0f)};
        at = &position.x;
    }
    SfxPlayScheduled(values[NAME], start, plays, repeat, at);
    return 1;
}

int GameAIActCameraCut(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                       int count, int started, float) {
    // The work is done only on a call with started set, so calls without it do not issue the cut
    // again.
    if (!started || count == 0) return 1;
    // Reset ignores the rest of the line: null for both eye and target, with the times at zero.
    if (GameAIArgHas(args, count, "Reset")) {
        GameCameraCut(nullptr, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0);
        return 1;
    }
    enum {
        START_TIME, END_TIME, BLEND_IN, BLEND_OUT, TGT_LOCATOR, TGT_CHARACTER, TGT_OBJ, CAM_LOCATOR, RANGE, ROTY,
        ROTX, CAMPOS_X, CAMPOS_Y, CAMPOS_Z, TGTPOS_X, TGTPOS_Y, TGTPOS_Z, KEYS
    };
    static const char* const keys[] = {"start_time", "end_time", "blend_in_time", "blend_out_time", "tgt_locator",
                                       "tgt_character", "tgt_obj", "cam_locator", "range", "roty", "rotx",
                                       "campos_x", "campos_y", "campos_z", "tgtpos_x", "tgtpos_y", "tgtpos_z",
                                       nullptr};
    const char* values[KEYS] = {};
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keys, &which);
        if (which >= 0) values[which] = value;
    }
    // number gives its fallback for a missing keyword as well as for an empty value, while given
    // tells whether there is a value to use.
    auto number = [&](int key, float fallback) { return GameAIValueOr(instance, values[key], fallback); };
    auto given = [&](int key) { return values[key] && *values[key]; };
    const float start = number(START_TIME, 0.0f);
    // Both a missing end_time and "infinite" give FLT_MAX, a time play does not reach.
    const float end =
        given(END_TIME) && AIScriptArgIs(values[END_TIME], "infinite") ? FLT_MAX : number(END_TIME, FLT_MAX);
    const int borders = GameAIArgHas(args, count, "no_borders") ? 0 : 1;
    const int follow = GameAIArgHas(args, count, "FollowTgt");
    const int yaw = GameAIDegreesToAngle(number(ROTY, 0.0f));
    // The sign is turned so that a positive rotx moves the eye towards positive y in the orbit
    // calculation below.
    const int pitch = -GameAIDegreesToAngle(number(ROTX, 0.0f));

    // The first target keyword given decides, in the order locator, character, object,
    // coordinates. If its name finds nothing the row ends without a cut and does not try the next
    // kind.
    ZeVec3 target{};
    if (given(TGT_LOCATOR)) {
        const AILocator* locator = AILocatorFind(level, values[TGT_LOCATOR]);
        if (!locator) return 1;
        target = locator->pos;
    } else if (given(TGT_CHARACTER)) {
        // "myself" is the character running the script. For another name, freeplay_not_party
        // leaves party members out of the search, and it counts only in free play.
        GameObject* object = AIScriptArgIs(values[TGT_CHARACTER], "myself")
                                 ? GameAIScriptCharacter(character)
                                 : GameCharacterFind(level, values[TGT_CHARACTER],
                                                     FreePlay && GameAIArgHas(args, count, "freeplay_not_party"));
        if (!object) return 1;
        target = object->at;
    } else if (given(TGT_OBJ)) {
        ZeSpecial handle;
        if (!SpecialNamed(values[TGT_OBJ], &handle)) return 1;
        ZeSpecialGetPosition(&handle, &target);
    } else if (given(TGTPOS_X) && given(TGTPOS_Y) && given(TGTPOS_Z)) {
        target = {number(TGTPOS_X, 0.0f), number(TGTPOS_Y, 0.0f), number(TGTPOS_Z, 0.0f)};
    } else {
        return 1;
    }

    // The eye comes from the coordinates, the locator, the current camera or an orbit around the
    // target, in that order. Unlike for the target, a locator that is not found falls through to
    // the next choice.
    ZeVec3 eye{};
    if (given(CAMPOS_X) && given(CAMPOS_Y) && given(CAMPOS_Z)) {
        eye = {number(CAMPOS_X, 0.0f), number(CAMPOS_Y, 0.0f), number(CAMPOS_Z, 0.0f)};
    } else if (const AILocator* locator = given(CAM_LOCATOR) ? AILocatorFind(level, values[CAM_LOCATOR]) : nullptr) {
        eye = locator->pos;
    } else if (GameAIArgHas(args, count, "use_current_campos") && GameCamera) {
        eye = GameCamera->position;
    } else {
        const float range = number(RANGE, 1.0f);
        const float c = ZeCos(pitch), s = ZeSin(pitch);
        // With range=10 and rotx=30 the pitch is -30 degrees, so s is -0.5 and c about 0.866: the
        // offset is y +5 and z +8.66, still 10 long. The yaw then turns it about y, which keeps
        // its height.
        const ZeVec3 pitched = {0.0f, -range * s, range * c};
        ZeVec3 turned;
        ZeVec3RotateY(&turned, &pitched, yaw);
        ZeVec3Add(&eye, &target, &turned);
    }
    GameCameraCut(&eye, &target, start, end, number(BLEND_IN, 0.0f), number(BLEND_OUT, 0.0f), follow, borders);
    return 1;
}
