// The character type table, the shared default parameter block and the category test.
#include "game/config/chartype.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "actors/gameobject_record.h"
#include "engine/core/zearena.h"
#include "engine/core/zeerror.h"
#include "engine/core/zehooks.h"

namespace {

// The state of a row that no content has named. The number -1 is what TypeRow tests to treat a row
// as no type. The parameter pointer is not set here; CharacterTypeTableInit adds it.
constexpr CharacterType Row() {
    CharacterType row{};
    row.number = -1;
    for (uint32_t& layer : row.layers) layer = 1;
    row.mediumSwapDistance = 2.75f;
    row.lowSwapDistance = 5.5f;
    row.mass = 1.0f;
    row.radius = 0.5f;
    row.minY = -0.5f;
    row.maxY = 0.5f;
    row.scale = 1.0f;
    return row;
}

// The table below lists this 19 times, for 133 rows. A row left out of that list would lack these
// defaults until CharacterTypeTableInit writes them.
#define ROWS_7 Row(), Row(), Row(), Row(), Row(), Row(), Row()

constexpr CharacterParams Defaults() {
    CharacterParams p{};
    p.stopSpeed = 0.1f;
    p.value04 = 0.375f;
    p.minSpeed = 1.0f;
    p.maxSpeed = 3.0f;
    p.tiptoeSpeed = 1.0f;
    p.walkSpeed = 2.0f;
    p.runSpeed = 3.0f;
    p.backwardsFactor = 0.75f;
    p.airGravity = -5.0f;
    p.waterGravity = 0.0f;
    p.lungeGravity = -5.0f;
    p.slamGravity = -5.0f;
    p.value48 = -1.0f;
    p.jumpSpeed = 2.0f;
    p.jumpTime = 0.5f;
    p.jumpHeight = 1.0f;
    p.jump2Speed = 2.0f;
    p.jump2Time = 0.5f;
    p.jump2Height = 1.0f;
    p.acceleration = 1.0f;
    p.doubleJumpSpeed = 2.0f;
    p.streakTime = 0.25f;
    p.value108 = 0.3375f;
    p.maxHeadTurn = 1.047198f;
    p.maxHeadTilt = 0.349066f;
    p.headTurnRate = 10.0f;
    p.cloakUpAngle = -1.832596f;
    p.viewRange = 6.0f;
    p.hearingDistance = 3.0f;
    p.maxViewHeight = 0.5f;
    p.minViewHeight = -0.5f;
    p.blobShadowSize = 99.0f;
    p.turnRate = 1.0f;
    p.dieSound = p.hurtSound = -1;
    p.bytes164[0] = p.bytes164[1] = 255;
    p.hitPoints = 1;
    p.blobShadowAlpha = 255;
    p.streakColour[0] = 0;
    p.streakColour[1] = 191;
    p.streakColour[2] = 255;
    p.streakColour[3] = 255;
    p.headJoint = p.cloakJoint = p.cloakJoint2 = 255;
    for (uint8_t& b : p.weaponLocators) b = CHARACTER_LOCATOR_NONE;
    for (uint8_t& b : p.weaponShootLocators) b = CHARACTER_LOCATOR_NONE;
    for (auto& pair : p.streakLocators) pair[0] = pair[1] = CHARACTER_LOCATOR_NONE;
    for (uint8_t& b : p.rocketLocators) b = CHARACTER_LOCATOR_NONE;
    p.shieldLocator = p.plasmaBoltLocator = p.headLocator = p.tagLocator = CHARACTER_LOCATOR_NONE;
    p.collisionLocator = p.thingyLocator = CHARACTER_LOCATOR_NONE;
    for (uint8_t& b : p.podEngineDamage) b = CHARACTER_LOCATOR_NONE;
    p.byte200 = 255;
    p.variant = 255;
    return p;
}

// The category masks, in category order.
constexpr uint32_t CATEGORY_MASKS[CHARACTER_CATEGORY_COUNT] = {
    CHARF_VANTOR,    CHARF_VANTOR | CHARF_BADDIE,
    CHARF_BLASTER,   CHARF_ZIPUP,
    CHARF_HIGH_JUMP, CHARF_TELEPORT,
    CHARF_GEARLING,  CHARF_PROTOCOL,
};

}  // namespace

// Rows with no type until the game's content names them (their number stays -1).
CharacterType CharacterTypeTable[CHARACTER_TYPE_COUNT] = {
    ROWS_7, ROWS_7, ROWS_7, ROWS_7, ROWS_7, ROWS_7, ROWS_7, ROWS_7, ROWS_7, ROWS_7,
    ROWS_7, ROWS_7, ROWS_7, ROWS_7, ROWS_7, ROWS_7, ROWS_7, ROWS_7, ROWS_7,
};
static_assert(std::size(CharacterTypeTable) == CHARACTER_TYPE_COUNT, "every row has its defaults");

// The template that is copied whole into the shared block at initialisation and into a type's own
// block when it is given one. Changes to those blocks never reach it.
const CharacterParams CHARACTER_PARAMS_DEFAULT = Defaults();
// Null until CharacterTypeTableInit. Rows without their own parameters point here, so a change
// made through one of them shows in all the others.
CharacterParams* CharacterParamsShared;
uint16_t SolidSurfaceMask = SOLID_SURFACE_MASK_START;

namespace {
// The own parameter blocks, one per type (in the arena, made with the shared block).
CharacterParams* s_ownParams;
// The own animation rows of each type and the rows each has room for (ending row included).
CharacterAnimEntry* s_ownAnimations[CHARACTER_TYPE_COUNT];
// This is the room of the buffer, not the length of the list in it, so a later, shorter list can
// reuse the buffer.
int s_ownAnimationRows[CHARACTER_TYPE_COUNT];
}  // namespace

// May be called again: the arena blocks are allocated once and kept, while the shared values, the
// surface mask and the rows go back to their defaults. On a failed allocation it returns 0 before
// touching the rows, and another call tries only the blocks still lacking.
int CharacterTypeTableInit() {
    if (!CharacterParamsShared) {
        CharacterParamsShared = static_cast<CharacterParams*>(
            ZeArenaAllocPermanent(sizeof(CharacterParams), 16, "the shared character parameter block"));
        if (!CharacterParamsShared) return 0;
    }
    if (!s_ownParams) {
        s_ownParams = static_cast<CharacterParams*>(ZeArenaAllocPermanent(
            CHARACTER_TYPE_COUNT * static_cast<int>(sizeof(CharacterParams)), 16, "the own character parameter blocks"));
        if (!s_ownParams) return 0;
    }
    *CharacterParamsShared = CHARACTER_PARAMS_DEFAULT;
    SolidSurfaceMask = SOLID_SURFACE_MASK_START;
    for (CharacterType& row : CharacterTypeTable) {
        row = Row();
        // Must follow the assignment of Row(), which overwrites the whole row, pointers included.
        row.params = CharacterParamsShared;
    }
    return 1;
}

int CharacterHasOwnParams(const CharacterType* type) {
    // Any block other than the shared one counts as the type's own; a row with no block has none.
    return type && type->params && type->params.get() != CharacterParamsShared;
}

CharacterParams* CharacterOwnParamsGive(int typeNumber) {
    if (typeNumber < 0 || typeNumber >= CHARACTER_TYPE_COUNT || !s_ownParams) return nullptr;
    CharacterType& row = CharacterTypeTable[typeNumber];
    // A second call returns the block with its current values; resetting it here would lose what
    // was already set.
    if (CharacterHasOwnParams(&row)) return row.params.get();
    // Each type has a fixed place, so type 5 takes block 5 and no allocation can fail here. The
    // block starts from the constant defaults, not from the present contents of the shared block.
    CharacterParams* block = &s_ownParams[typeNumber];
    *block = CHARACTER_PARAMS_DEFAULT;
    row.params = block;
    return block;
}

int CharacterHasOwnAnimations(int typeNumber) {
    if (typeNumber < 0 || typeNumber >= CHARACTER_TYPE_COUNT) return 0;
    const CharacterAnimEntry* rows = CharacterTypeTable[typeNumber].animations.get();
    // The null test matters: a type with neither a list nor a buffer would otherwise compare null
    // with null and seem to own its rows.
    return rows && rows == s_ownAnimations[typeNumber];
}

CharacterAnimEntry* CharacterOwnAnimationsGive(int typeNumber) {
    if (typeNumber < 0 || typeNumber >= CHARACTER_TYPE_COUNT) return nullptr;
    CharacterType& row = CharacterTypeTable[typeNumber];
    const CharacterAnimEntry* list = row.animations.get();
    if (!list) return nullptr;
    // Rows already owned are returned as they are, which also avoids copying the buffer onto
    // itself.
    if (CharacterHasOwnAnimations(typeNumber)) return s_ownAnimations[typeNumber];
    // The count includes the ending row with the null name, so three named rows give 4. A list
    // without that ending row would be read past its end.
    int rows = 1;
    while (list[rows - 1].name) ++rows;
    // With room for 6 rows, a list of 4 reuses the buffer and a list of 9 allocates a new one.
    // Reuse overwrites the old rows, so a pointer returned earlier for this type then sees the new
    // list.
    if (rows > s_ownAnimationRows[typeNumber]) {
        auto* copy = static_cast<CharacterAnimEntry*>(ZeArenaAllocPermanent(
            rows * static_cast<int>(sizeof(CharacterAnimEntry)), 16, "a character type's own animation rows"));
        // On failure the row keeps its present list, and the recorded buffer and its room stay
        // unchanged.
        if (!copy) return nullptr;
        s_ownAnimations[typeNumber] = copy;
        s_ownAnimationRows[typeNumber] = rows;
    }
    CharacterAnimEntry* own = s_ownAnimations[typeNumber];
    std::copy_n(list, rows, own);
    row.animations = own;
    return own;
}

// Clears the effects pointers that lead into the given memory, so no row keeps an address inside
// it. The range is half open: a pointer equal to end is kept.
void CharacterEffectsDrop(const uint8_t* begin, const uint8_t* end) {
    for (CharacterType& row : CharacterTypeTable) {
        const uint8_t* effects = reinterpret_cast<const uint8_t*>(row.effects.get());
        if (effects && effects >= begin && effects < end) row.effects = nullptr;
    }
}

int CharacterInCategory(const GameObject* character, int category) {
    if (!character || !character->type || category < 0 || category >= CHARACTER_CATEGORY_COUNT) return 0;
    const uint32_t mask = CATEGORY_MASKS[category];
    // All bits of the mask are required. Category 1 needs both CHARF_VANTOR and CHARF_BADDIE,
    // where a plain non-zero test would accept either one.
    return (character->type->flags & mask) == mask;
}

namespace {
// The shared lookup of the hooks below. The table must hold CHARACTER_TYPE_COUNT rows of
// CharacterType, since the id is checked only against that count.
const CharacterType* TypeRow(void* table, int id) {
    if (!table || id < 0 || id >= CHARACTER_TYPE_COUNT) return nullptr;
    const CharacterType* row = &static_cast<const CharacterType*>(table)[id];
    return row->number == -1 ? nullptr : row;
}
}  // namespace

// The hooks capture nothing and work on the table passed to each call. An id outside the table or
// an unnamed row gives null, or 0 from typePermanent, and typeSetPermanent then does nothing.
void CharacterTypeHooksFill(ZeCharacterHooks* hooks) {
    hooks->typeFolder = [](void* table, int id) -> const char* {
        const CharacterType* row = TypeRow(table, id);
        return row ? row->directory.get() : nullptr;
    };
    hooks->typeModelName = [](void* table, int id) -> const char* {
        const CharacterType* row = TypeRow(table, id);
        return row ? row->name.get() : nullptr;
    };
    hooks->typeAnimations = [](void* table, int id) -> const CharacterAnimEntry* {
        const CharacterType* row = TypeRow(table, id);
        return row ? row->animations.get() : nullptr;
    };
    hooks->typePermanent = [](void* table, int id) {
        const CharacterType* row = TypeRow(table, id);
        return row && (row->flags & CHARF_PERMANENT) ? 1 : 0;
    };
    hooks->typeSetPermanent = [](void* table, int id) {
        // TypeRow returns a const row for the reading hooks, so the cast is needed to write the
        // flag. The flag stays until CharacterTypeTableInit rewrites the row.
        if (CharacterType* row = const_cast<CharacterType*>(TypeRow(table, id))) row->flags |= CHARF_PERMANENT;
    };
}
