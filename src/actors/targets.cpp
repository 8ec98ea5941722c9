// The target pass: a cursor over the goodies and a budget of pair tests per frame keep each character's
// awareness of its opponents, its nearest opponent and its chosen target; a sweep over every goodie that
// changes no chosen target commits the choices to each character's opponent. The attack alert that the
// combat code raises lets baddies notice a player who attacks near them.
#include "actors/targets.h"

#include <cfloat>
#include <cmath>

#include "actors/ai/aisys.h"
#include "actors/chartypes.h"
#include "actors/gameobject.h"
#include "actors/pairs.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

AttackAlert GameObjectsAttackAlert = {};

namespace {

constexpr float FAR = FLT_MAX;
constexpr int TYPE_9 = 9;  // not targeted unless player-controlled
constexpr uint8_t VEHICLE_MARK = 5;

// The sweep's place when the level has no AI data.
uint8_t s_cursorWithoutLevel = 0;
uint8_t s_changedWithoutLevel = 0;

uint64_t Bit(const GameObject* object) { return uint64_t(1) << (object->index & 63); }
GameObject* OwnerOf(GameObject* object) { return object->owner ? object->owner : object; }
bool PlayerControlled(const GameObject* object) { return object && (object->stateFlags & GOS_PLAYER); }
bool Notices(const GameObject* viewer, const GameObject* seen) { return viewer->ai.awarenessMask & Bit(seen); }
void Notice(GameObject* viewer, const GameObject* seen, bool on) {
    if (on)
        viewer->ai.awarenessMask |= Bit(seen);
    else
        viewer->ai.awarenessMask &= ~Bit(seen);
}
float Distance(const ZeVec3& a, const ZeVec3& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
bool InPairs(const GameObject* viewer, const GameObject* seen) {
    return CharPairsCanSee(WorldInfo ? WorldInfo->charPairs : nullptr, viewer, seen) != 0;
}

// A goodie the attacker's alert reaches: a baddie that noticed it already, or one whose alert radius
// holds the attack's position (each horizontal axis, the height window, the horizontal distance).
bool AlertReaches(const GameObject* baddie, const GameObject* attacker, const ZeVec3& at) {
    if (Notices(baddie, attacker)) return true;
    const float dx = at.x - baddie->pos.x, dy = at.y - baddie->pos.y, dz = at.z - baddie->pos.z;
    const float r = baddie->alertRadius;
    return std::fabs(dx) < r && std::fabs(dz) < r && dy < baddie->heightTop && dy > baddie->heightBottom &&
           dx * dx + dz * dz < r * r;
}

void AlertStep(int baddieCount, GameObject* const* baddies) {
    AttackAlert& alert = GameObjectsAttackAlert;
    if (!alert.set) return;
    GameObject* attacker = alert.attacker;
    if (attacker && !(attacker->kindFlags & (GOK_BADDIE | GOK_NEUTRAL)))
        for (int i = 0; i < baddieCount; ++i) {
            GameObject* baddie = baddies[i];
            if (!AlertReaches(baddie, attacker, alert.position)) continue;
            baddie->alerted = attacker;
            baddie->alertTime = TARGET_ALERT_TIME;
            Notice(baddie, attacker, true);
        }
    alert.set = 0;
    alert.position.x = 0.0f;
}

// Whether the viewer notices the other this pass: a noticed one is kept within reach, a new one must be
// in the viewer's pairs mask and pass the sight test; one that cannot be seen is forgotten.
bool NoticeStep(GameObject* viewer, GameObject* seen, float d, const ZeVec3& offset) {
    bool on;
    if (OwnerOf(seen)->flagsB & GOB_CANNOT_BE_SEEN)
        on = false;
    else if (Notices(viewer, seen))
        on = viewer->reach + seen->reachBonus > d;
    else
        on = InPairs(viewer, seen) && CharacterSightTest(viewer, seen, &offset);
    Notice(viewer, seen, on);
    return on;
}

// Whether the baddie leaves the goodie out of its targeting.
bool Excluded(GameObject* baddie, GameObject* goodie) {
    GameObject* baddieOwner = OwnerOf(baddie);
    GameObject* goodieOwner = OwnerOf(goodie);
    if (goodie->type && (goodie->type->flags & CHARF_UNTARGETABLE)) return true;
    if (goodieOwner->typeNumber == TYPE_9 && !PlayerControlled(goodie)) return true;
    if (CharacterTypeExtraOf(goodie->typeNumber)->vehicleMark == VEHICLE_MARK &&
        CharacterTypeExtraOf(baddie->typeNumber)->vehicleMark == VEHICLE_MARK)
        return true;
    return (baddieOwner->flagsA & GOA_TARGETS_LEADS_ONLY) && goodieOwner != LeadCharacter &&
           goodieOwner != LeadCharacter2;
}

struct Candidate {
    GameObject* baddie;
    float distance;
};

// The goodie against every baddie; -> whether a chosen target changed.
bool SweepGoodie(GameObject* g, int baddieCount, GameObject* const* baddies, float frameTime) {
    Candidate candidate{nullptr, FAR};
    for (int i = 0; i < baddieCount; ++i) {
        GameObject* b = baddies[i];
        const ZeVec3 offset{b->pos.x - g->pos.x, b->pos.y - g->pos.y, b->pos.z - g->pos.z};
        const ZeVec3 back{-offset.x, -offset.y, -offset.z};
        const float d = Distance(g->pos, b->pos);
        GameObject* bOwner = OwnerOf(b);
        // Who notices whom.
        const bool gNotices = NoticeStep(g, b, d, offset);
        bool bNotices;
        if (bOwner->alerted == g) {
            bNotices = true;
            Notice(b, g, true);
            if (b->reach + g->reachBonus > d) {
                b->alertTime -= frameTime;
                if (b->alertTime <= 0.0f) {
                    bOwner->alerted = nullptr;
                    b->alertTime = 0.0f;
                }
            }
        } else {
            bNotices = NoticeStep(b, g, d, back);
        }
        // The baddie's targeting of the goodie.
        if (gNotices || bNotices) {
            if (Excluded(b, g)) bOwner->seenMask |= Bit(g);
            if (!(bOwner->seenMask & Bit(g))) {
                AICharacter& ai = b->ai;
                if (d < ai.nearestOpponentDist) {
                    ai.nearestOpponent = g;
                    ai.nearestOpponentDist = d;
                }
                const float e = ai.opponent == g ? d - TARGET_BIAS : d;
                if (bNotices) {
                    if (ai.chosenTarget) {
                        if (PlayerControlled(g) && (bOwner->flagsB & GOB_PREFERS_PLAYERS) &&
                            (!PlayerControlled(ai.chosenTarget) || e < ai.chosenTargetDist))
                            candidate = Candidate{b, d};
                    } else if (e < candidate.distance &&
                               (!(ai.flags & AIF_LINE_OF_SIGHT) || InPairs(b, g) || bOwner->alerted == g)) {
                        // Bit 17 asks for a sight of the goodie: in the pairs, or an alert by it.
                        candidate = Candidate{b, d};
                    }
                }
            }
        }
        // The goodie's targeting of the baddie.
        AICharacter& ai = g->ai;
        if (d < ai.nearestOpponentDist) {
            ai.nearestOpponent = b;
            ai.nearestOpponentDist = d;
        }
        const float e = ai.opponent == b ? d - TARGET_BIAS : d;
        if (gNotices && (!(ai.flags & AIF_LINE_OF_SIGHT) || InPairs(g, b)) && e < ai.chosenTargetDist) {
            ai.chosenTarget = b;
            ai.chosenTargetDist = d;
        }
    }
    bool changed = false;
    if (GameObject* c = candidate.baddie) {
        if (c->ai.chosenTarget != g) {
            c->ai.chosenTarget = g;
            c->ai.chosenTargetDist = candidate.distance;
            changed = true;
        }
        AICharacter& ai = g->ai;
        if (Notices(g, c) && (!(ai.flags & AIF_TARGET_MARK) || candidate.distance < ai.chosenTargetDist)) {
            ai.chosenTarget = c;
            ai.chosenTargetDist = candidate.distance;
            ai.flags |= AIF_TARGET_MARK;
        }
    }
    return changed;
}

// A completed sweep: each character of the AI list takes its forced or chosen target as its opponent and
// starts the next sweep afresh.
void Commit(int count, GameObject* const* list, uint64_t awarenessUnion) {
    for (int i = 0; i < count; ++i) {
        GameObject* c = list[i];
        AICharacter& ai = c->ai;
        GameObject* forced = c->controlPtr ? c->controlPtr->forcedTarget : nullptr;
        if (forced) {
            ai.opponent = forced;
            ai.opponentDist = Distance(c->pos, forced->pos);
            ai.flags |= AIF_OPPONENT_THREAT;
        } else {
            ai.opponent = ai.chosenTarget;
            ai.opponentDist = ai.chosenTargetDist;
            if (ai.flags & AIF_TARGET_MARK)
                ai.flags |= AIF_OPPONENT_THREAT;
            else
                ai.flags &= ~AIF_OPPONENT_THREAT;
        }
        ai.previousNearest = ai.nearestOpponent;
        ai.previousNearestDist = ai.nearestOpponentDist;
        ai.nearestOpponent = ai.chosenTarget = nullptr;
        ai.nearestOpponentDist = ai.chosenTargetDist = FAR;
        ai.flags &= ~(AIF_TARGET_MARK | AIF_SEPARATION_A | AIF_SEPARATION_B);
        if (awarenessUnion & Bit(c)) ai.flags |= AIF_SEPARATION_A;
        GameObject* owner = OwnerOf(c);
        owner->flagsA &= ~GOA_MOVING;
        owner->seenMask = 0;
    }
}

}  // namespace

void GameObjectsAttackAlertSet(GameObject* attacker, const ZeVec3* position) {
    GameObjectsAttackAlert.attacker = attacker;
    GameObjectsAttackAlert.position = position ? *position : ZeVec3{0.0f, 0.0f, 0.0f};
    GameObjectsAttackAlert.set = 1;
}

int CharacterSightTest(const GameObject* g, const GameObject* b, const ZeVec3* offset) {
    if (!g || !b || !offset) return 0;
    if (g->stateFlags & GOS_SEES_BEHIND) return 1;
    const float d2 = offset->x * offset->x + offset->y * offset->y + offset->z * offset->z;
    if (d2 < g->alertRadius * g->alertRadius) return 1;  // heard
    return offset->x * g->facing.x + offset->y * g->facing.y + offset->z * g->facing.z > 0.0f ? 1 : 0;
}

void GameObjectsTargetPass(AISysLevel* level, int count, GameObject* const* list, int goodieCount,
                           GameObject* const* goodies, int baddieCount, GameObject* const* baddies,
                           uint64_t awarenessUnion, float frameTime) {
    uint8_t& cursor = level ? level->targetCursor : s_cursorWithoutLevel;
    uint8_t& changed = level ? level->targetChanged : s_changedWithoutLevel;
    AlertStep(baddieCount, baddies);
    // With nobody to sweep the sweep is complete at once.
    bool completed = goodieCount <= 0 || baddieCount <= 0 || !goodies || !baddies;
    if (!completed) {
        if (cursor >= goodieCount) cursor = 0;  // the list shrank since the last frame
        int budget = TARGET_PASS_BUDGET;
        while (budget > 0) {
            if (SweepGoodie(goodies[cursor], baddieCount, baddies, frameTime)) changed = 1;
            budget -= baddieCount;
            if (++cursor < goodieCount) continue;
            cursor = 0;
            if (!changed) {
                completed = true;
                break;
            }
            changed = 0;
        }
    }
    if (!completed) return;
    cursor = 0;
    Commit(count, list, awarenessUnion);
}
