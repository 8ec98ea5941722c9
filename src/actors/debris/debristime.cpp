// Debris over time: clocks, one-off requests, placed emitters, pre-warming, setters and the event wheels.
#include "actors/debris/debristime.h"

#include <cmath>
#include <cstring>

#include "actors/debris/debris.h"
#include "actors/debris/debrisemit.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "frontend/audio/audio.h"
#include "game/world/levels.h"

// Creates particles and retires their blocks against two clocks, one of which stands still while
// the game is paused. A one-off request finds or makes an emitter attached to the type, writes all
// its births at once and leaves the blocks' removal to the event wheel. A placed emitter hangs on
// the emitter wheel instead and, when its slot comes round, makes the births that have fallen due
// since its last one. DebrisUpdate runs the passes in a fixed order, since the emitter passes
// share the wheel's current slot and the advance must come after them. Stored times are absolute
// clock times, so a clock rebase has to shift them all together.
uint8_t DebrisGlobalSwitches[DEBRIS_SWITCHES];
const ZeVec3* DebrisCameraPosition;

namespace {

float TimeRandom() { return ZeRandFloatSeeded(&DebrisSys.randomTimes); }

// A type's births, cycles and events must all use this one clock; mixing the two would make ages
// meaningless.
float Now(const DebrisType* t) { return DebrisSys.clocks[DebrisTypeClock(t)]; }

// Largest slot ring of one emitter of the type.
int RingLimit(const DebrisType* t) { return DEBRIS_EMITTER_BLOCKS * DebrisTypeBlockSlots(t); }

// The whole matrix is replaced, translation row included, so a position written there earlier by
// DebrisEmitterSetPosition is lost.
void SetMatrix(DebrisEmitter* e, const ZeMtx* matrix) {
    if (matrix)
        e->emission = *matrix;
    else
        ZeMtxIdentity(&e->emission);
}

// Rebuilds the emitter's particle ring. 100 ordinary particles need (100 + 31) / 32 = 4 blocks;
// the ring still wraps at 100, not at 128. The limit is 32 x 32 = 1024 slots, or 32 x 12 = 384 for
// Glass.
void SetBudget(DebrisEmitter* e, int particles) {
    const DebrisType* t = DebrisTypeGet(e->type);
    // The old blocks go before the early return, so a budget of 0 is the way to give the buffers
    // up.
    if (e->blockCount) DebrisEmitterLetBlocksGo(e);
    if (!t || particles <= 0) return;
    const int per = DebrisTypeBlockSlots(t);
    if (particles > RingLimit(t)) particles = RingLimit(t);
    // On failure the mark is not set here, so an active placed emitter without buffers asks again
    // on its next visit.
    if (!DebrisEmitterGrow(e, t, (particles + per - 1) / per)) return;
    e->slots = e->slotsCopy = static_cast<int16_t>(particles);
    e->ringIndex = 0;
    e->buffersMark = e->blockCount;
}

// The range of the type's sounds around an emitter.
float SoundRange(const DebrisType* t) {
    // The first non-zero distance wins. With all three at 0 the range is 0, which no camera
    // distance is below, so a placed emitter stays silent.
    if (t->soundCutOff != 0.0f) return t->soundCutOff;
    if (t->drawCutOff != 0.0f) return t->drawCutOff;
    return t->cutOff;
}

// Several of the type's sounds may share a control and then all play, at the emitter's reference
// position rather than at a particle's.
void PlaySounds(const DebrisEmitter* e, const DebrisType* t, int control, float volume) {
    for (const DebrisSound& sound : t->sounds)
        if (sound.index != -1 && sound.control == control) PlaySfxEx(sound.index, &e->position.x, volume, 1.0f);
}

// The births of a one-off request: ticks births from the first at the interval into an attached emitter
// of the type. Returns the emitter's index, or -1 when nothing was emitted.
int EmitTicks(int typeIndex, DebrisType* t, const ZeVec3* position, const ZeVec3* velocity, const ZeMtx* matrix,
              const ZeMtx* orientation, uint16_t priority, uint8_t userByte, float first, float interval, int ticks,
              float latest) {
    DebrisTables& d = DebrisSys;
    // Ghost copies take slots of their own: 10 ticks of a type with 2 ghosts need 30.
    const int k = ticks * (DebrisTypeGhosts(t) + 1);
    // A request that could not fit even an empty emitter is refused whole, before any emitter is
    // allocated.
    if (ticks <= 0 || k > RingLimit(t)) return -1;
    // The emitter: the first attached slot whose emitter has room, or a free slot given a new emitter.
    DebrisEmitter* e = nullptr;
    int index = -1;
    // Taken by reference, because a new emitter's index is written back into the type's table
    // below.
    for (int16_t& slot : t->attached) {
        if (slot != -1) {
            DebrisEmitter* held = &d.emitters[slot];
            // Room is measured against the largest ring, not the blocks held now: an ordinary
            // emitter at 1000 slots still takes 24 more, and the blocks are added afterwards.
            if (held->slots + k <= RingLimit(t)) {
                e = held;
                index = slot;
                break;
            }
        } else if ((index = DebrisEmitterAlloc()) >= 0) {
            e = &d.emitters[index];
            DebrisEmitterInit(e, typeIndex);
            e->active = 1;
            // Only a new emitter takes the orientation, userByte and priority of the request; one
            // that joins a held emitter shares what the first request set.
            if (orientation) {
                e->orientation = *orientation;
                // The orientation is meant to turn velocities, so it must carry no translation.
                e->orientation.m[3][0] = e->orientation.m[3][1] = e->orientation.m[3][2] = 0.0f;
            }
            // The request's place goes into birthOffset instead, which lets one emitter serve
            // requests at different places.
            DebrisEmitterSetPosition(DebrisEmitterHandleOf(index), 0.0f, 0.0f, 0.0f);
            e->userByte = userByte;
            e->priority = priority;
            // Later requests for the type find the emitter through this entry.
            slot = static_cast<int16_t>(index);
            break;
        }
    }
    if (!e) return -1;
    const int per = DebrisTypeBlockSlots(t);
    // The blocks held may have spare slots: with one ordinary block and 20 slots used, 10 more
    // fit, while 20 more make 40 and need (40 + 31) / 32 = 2 blocks.
    if (e->blockCount * per < e->slots + k && !DebrisEmitterGrow(e, t, (e->slots + k + per - 1) / per)) {
        // The emission is dropped whole; an emitter made for it and left empty goes back.
        if (!e->blockCount) DebrisEmitterFree(e);
        return -1;
    }
    // Widened before the births, because the ring index wraps at this size and would otherwise run
    // over the particles of earlier requests.
    e->slots = static_cast<int16_t>(e->slots + k);
    e->birthOffset = *position;
    e->birthVelocity = velocity ? *velocity : ZeVec3{0, 0, 0};
    // Set on each request, null included, so that no matrix of an earlier request lingers.
    SetMatrix(e, matrix);
    e->lastEmission = latest;
    e->cycleStart = Now(t);
    const int spheres = DebrisTypeSpheres(t);
    for (int i = 0; i < ticks; ++i) {
        // Birth times may lie ahead of the clock; such a particle is not alive until the clock
        // reaches its birth. Multiplying rather than adding up keeps rounding errors from growing
        // along the series.
        const float tick = first + static_cast<float>(i) * interval;
        DebrisParticle* p = e->emit(e, t, tick);
        if (i == 0 && spheres) DebrisSphereRecord(p, tick, t, e, 1);
    }
    // Every block not yet timed is timed for removal one particle life (and the ghosts' spread) ahead;
    // the newest block, which took the latest births, is timed again from now.
    const int clock = DebrisTypeClock(t);
    const int frames = DebrisBlockLifeFrames(t);
    const int newest = e->blockCount - 1;
    for (int i = 0; i <= newest; ++i) {
        DebrisEvent* ev = e->blocks[i]->event;
        if (ev->wheelSlot >= 0) continue;
        ev->emitter = e;
        // The newest block is appended once below, after the others, as it would be again here.
        if (i < newest) DebrisEventAppend(ev, clock, 0, frames, DEBRIS_EVENT_REMOVAL);
        // Reached only by blocks that were on no wheel, so each block is counted once even when
        // the newest is appended again later.
        ++e->blocksTimed;
    }
    // The newest block may already be waiting with a removal timed for an earlier request;
    // appending it again moves that removal back to cover the births just made.
    if (newest >= 0) DebrisEventAppend(e->blocks[newest]->event, clock, 0, frames, DEBRIS_EVENT_REMOVAL);
    e->slotsCopy = e->slots;
    e->buffersMark = e->blockCount;
    return index;
}

// The requests' shared start: the type, the camera rules and the first tick. False when the
// request emits nothing.
bool RequestStart(int type, const ZeVec3* position, float rate, DebrisType** t, float* interval, float* latest) {
    // Written as a negated comparison so that a NaN rate is refused too; the interval below
    // divides by it.
    if (!DebrisSys.enabled || !position || !(rate > 0.0f)) return false;
    *t = DebrisTypeGet(type);
    if (!*t || !((*t)->life > 0.0f)) return false;
    const float d = DebrisCameraDistance(position);
    // The near limit is inclusive and the far one exclusive, and a cutOff of 0 means no far limit.
    if (d < (*t)->cutOn || ((*t)->cutOff > 0.0f && d >= (*t)->cutOff)) return false;
    *interval = 1.0f / rate;
    *latest = *interval * std::floor(Now(*t) / *interval);
    // Births lie on a grid of whole intervals counted from clock 0: at rate 10 and clock 3.27 the
    // latest grid point is 3.2 and the next 3.3. Requests at one rate therefore line up whenever
    // they are made.
    return true;
}

// The ticks first + i x interval below the end, at most 99.
int TicksBefore(float first, float interval, float end) {
    // The end itself is excluded: from 3.3 at 0.1 up to 3.55 the ticks are 3.3, 3.4 and 3.5, so 3.
    int ticks = 0;
    while (ticks < DEBRIS_MAX_TICKS && first + static_cast<float>(ticks) * interval < end) ++ticks;
    return ticks;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Requests.

int DebrisEmitAt(int type, const ZeVec3* position, const ZeVec3* velocity, float rate, float duration,
                 const ZeMtx* matrix, const ZeMtx* orientation, uint16_t priority, uint8_t userByte) {
    // Returns the emitter's table index, not a handle, or -1 when nothing was emitted.
    DebrisType* t;
    float interval, latest;
    if (!RequestStart(type, position, rate, &t, &interval, &latest)) return -1;
    // A caller may ask each frame for one frame's duration and still get the rate. At rate 10 and
    // clock 3.27 the next birth, 3.3, lies past 3.287 and nothing is made; a frame later the end
    // is 3.303 and one birth falls inside.
    const int ticks = TicksBefore(latest + interval, interval, Now(t) + duration);
    return EmitTicks(type, t, position, velocity, matrix, orientation, priority, userByte, latest + interval, interval,
                     ticks, latest);
}

// The caller's handle is written only when something was emitted; otherwise it keeps its old
// value. The last parameter is ignored.
void DebrisEmitOnce(int32_t* handle, int type, const ZeVec3* position, int) {
    DebrisType* t = DebrisTypeGet(type);
    if (!t) return;
    float interval, latest;
    // A type whose own rate is 0 or less emits nothing here.
    if (!RequestStart(type, position, t->rate, &t, &interval, &latest)) return;
    // One emitting period, a tick at least.
    int ticks = TicksBefore(latest + interval, interval, Now(t) + t->onTime + TimeRandom() * t->randomOnTime);
    // A slow rate or a short on time can leave no grid point inside the period.
    if (ticks == 0) ticks = 1;
    const int index = EmitTicks(type, t, position, nullptr, nullptr, nullptr, DebrisPriorityOf(t), 0,
                                latest + interval, interval, ticks, latest);
    if (handle && index >= 0) *handle = DebrisEmitterHandleOf(index);
}

void DebrisEmitSimple(int type, const ZeVec3* point, int rate, float seconds, const ZeVec3* velocity,
                      const ZeMtx* emission, const ZeMtx* orientation) {
    // Looked up here just for its priority; DebrisEmitAt looks it up again and applies the camera
    // rules.
    const DebrisType* t = DebrisTypeGet(type);
    if (t) DebrisEmitAt(type, point, velocity, rate, seconds, emission, orientation, DebrisPriorityOf(t), 0);
}

void DebrisEmitPerSecond(int type, const ZeVec3* point, float rate, float seconds) {
    DebrisType* t;
    float interval, latest;
    if (!RequestStart(type, point, rate, &t, &interval, &latest)) return;
    const float now = Now(t);
    // Rounding up puts the first birth at or after now, so a clock exactly on a grid point gives a
    // birth at once, where DebrisEmitAt would start one interval later.
    const float first = interval * std::ceil(now / interval);
    const int ticks = TicksBefore(first, interval, now + seconds);
    EmitTicks(type, t, point, nullptr, nullptr, nullptr, DebrisPriorityOf(t), 0, first, interval, ticks,
              first - interval);
}

void DebrisEmitRate(int type, const ZeVec3* point, int rate, float seconds, const ZeMtx* emission,
                    const ZeMtx* orientation) {
    const DebrisType* t = DebrisTypeGet(type);
    if (t) DebrisEmitAt(type, point, nullptr, rate, seconds, emission, orientation, DebrisPriorityOf(t), 0);
}

void DebrisEmitCount(int type, const ZeVec3* point, int count, const ZeMtx* emission, const ZeMtx* orientation) {
    DebrisType* t = DebrisTypeGet(type);
    if (!t || count <= 0) return;
    float interval, latest;
    // The rate serves only to pass the shared checks, since the births below use an interval of 0;
    // the 1 stands in so that a type without a rate can still be emitted by count.
    if (!RequestStart(type, point, t->rate > 0 ? t->rate : 1, &t, &interval, &latest)) return;
    if (count > DEBRIS_MAX_TICKS) count = DEBRIS_MAX_TICKS;
    // Every birth now.
    const float now = Now(t);
    EmitTicks(type, t, point, nullptr, emission, orientation, DebrisPriorityOf(t), 0, now, 0.0f, count, now);
}

const DebrisContent DebrisContentNames = {"sparkle"};

void PickupSparkleEmit(const ZeVec3* position, int count) {
    // The type found last, looked up again only when its entry no longer holds it.
    static int sparkle = -1;
    // An index of -1 gives null, so the first call searches. The name is compared because the
    // table entry may since have been given to another type.
    const DebrisType* t = DebrisTypeGet(sparkle);
    if (!t || strncmp(t->name, DebrisContentNames.sparkle, sizeof t->name) != 0)
        sparkle = DebrisTypeFind(DebrisContentNames.sparkle);
    // Index 0 is the null template, so only positive indices are emitted.
    if (sparkle > 0) DebrisEmitCount(sparkle, position, count, nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// The per-frame update.

void DebrisUpdate(int paused) {
    DebrisTables& d = DebrisSys;
    if (!d.enabled) return;
    // Advanced before the pause check, so types drawn in panel mode go on moving while the game is
    // paused.
    d.clocks[DEBRIS_FREE_CLOCK] += DEBRIS_FRAME_STEP;
    if (d.clocks[DEBRIS_FREE_CLOCK] > DEBRIS_REBASE_AT) DebrisClockRebase(DEBRIS_FREE_CLOCK);
    DebrisEventsUpdate(DEBRIS_FREE_CLOCK);
    if (paused) return;
    d.clocks[DEBRIS_GAME_CLOCK] += DEBRIS_FRAME_STEP;
    if (d.clocks[DEBRIS_GAME_CLOCK] > DEBRIS_REBASE_AT) DebrisClockRebase(DEBRIS_GAME_CLOCK);
    ++d.frameCounter;
    // The order matters: switches set active before the update reads it, scheduling turns the
    // resulting state into a wait, and the advance files each emitter by that wait.
    DebrisSwitchesApply();
    DebrisFrameHook();
    DebrisEmittersUpdate();
    DebrisEmittersSchedule();
    DebrisEmitterWheelAdvance();
    DebrisEventsUpdate(DEBRIS_GAME_CLOCK);
}

void DebrisFrameHook() {}

// Takes the same amount off the clock and off the times stored against it, so differences stay as
// they were: clock 900.01 with a birth at 899.5 becomes 100.01 and 99.5, still an age of 0.51.
// Keeping the clock small preserves float precision. A new field that holds a clock time must be
// shifted here as well.
void DebrisClockRebase(int clock) {
    DebrisTables& d = DebrisSys;
    d.clocks[clock] -= DEBRIS_REBASE_BY;
    for (int i = 0; i < d.emitterCount; ++i) {
        DebrisEmitter& e = d.emitters[i];
        const DebrisType* t = e.type ? DebrisTypeGet(e.type) : nullptr;
        // Only times on the rebased clock move; those of the other clock would be thrown 800
        // seconds off.
        if (!t || DebrisTypeClock(t) != clock) continue;
        for (float* time : {&e.rampStart, &e.lastEmission, &e.cycleStart, &e.previousCycleStart, &e.cycleEnd,
                            &e.nextSphereTime})
            *time -= DEBRIS_REBASE_BY;
        for (DebrisSphere& s : e.spheres) s.birth -= DEBRIS_REBASE_BY;
    }
    // The particles of every drawn chain on the clock, the emitters' and the orphans' alike.
    for (DebrisDrawNode* list : d.drawLists)
        for (DebrisDrawNode* n = list; n; n = n->next) {
            if (!n->type || DebrisTypeClock(n->type) != clock) continue;
            for (DebrisBlock* b = n->first; b; b = b->next) {
                DebrisParticle* p = b->Slots();
                // Empty slots move too, which does no harm: a birth of -1e10 stays far in the
                // past.
                for (int s = 0; s < b->slotCount; ++s) p[s].birth -= DEBRIS_REBASE_BY;
            }
        }
    // A bounce event finds its particle by an equal birth time, so both must shift by the same
    // amount. The bounce time itself counts from birth and stays.
    for (const DebrisSlotList& slot : d.eventWheels[clock].slots)
        for (DebrisEvent* ev = slot.first; ev; ev = ev->next) ev->birth -= DEBRIS_REBASE_BY;
    for (int i = 1; i < d.typeCount; ++i) {
        const DebrisType* t = DebrisTypeGet(i);
        if (t && t->renderBlock && DebrisTypeClock(t) == clock) t->renderBlock->time -= DEBRIS_REBASE_BY;
    }
}

namespace {

// A bounce of the particle that scheduled it, unless its slot has a later particle or its block went back.
DebrisParticle* BounceParticle(const DebrisEvent* ev, const DebrisType** t) {
    *t = DebrisTypeGet(ev->type);
    DebrisBlock* b = ev->block;
    // The epoch catches a block that was returned and taken again while the event waited.
    if (!*t || !b || !b->taken || b->epoch != ev->epoch || ev->slot < 0 || ev->slot >= b->slotCount) return nullptr;
    DebrisParticle* p = &b->Slots()[ev->slot];
    // Exact float equality serves as an identity test here; a later particle in the slot has
    // another birth time.
    return p->birth == ev->birth ? p : nullptr;
}

// Keeps an event on its wheel for the frames from now: a part turn moves it ahead, a whole turn waits.
void Reschedule(DebrisEvent* ev, int frames) {
    // Works only for an event in the slot being processed, because a long wait simply leaves it
    // there for the next turn. 70 frames: it stays with 38 left, stays again with 6, then moves 6
    // slots ahead, and 32 + 32 + 6 = 70.
    if (frames < DEBRIS_WHEEL_SLOTS)
        DebrisEventAppend(ev, ev->clock, frames, 0, ev->kind);
    else
        ev->frames = frames - DEBRIS_WHEEL_SLOTS;
}

// The particle keeps its birth time, and its birth height and velocity are rewritten so that the
// formula g t^2 + v t + h gives the path after the bounce.
void BounceY(DebrisEvent* ev) {
    const DebrisType* t;
    DebrisParticle* p = BounceParticle(ev, &t);
    if (!p) return DebrisEventFree(ev);
    const float g = t->gravity, time = ev->time;
    // The vertical speed at the bounce is reflected, keeping the factor; the birth height moves so that
    // the path stays continuous.
    const float w = 2.0f * g * time;
    const float vy = p->velocity.y;
    // With g = -5, velocity 0, time 1 and factor 0.5, w is -10 and the result 10 x 0.5 + 10 = 15.
    // The speed just after the bounce is 15 - 10 = 5 upwards, half of the 10 it fell with.
    const float bounced = -(vy + w) * ev->factor - w;
    p->position.y -= (bounced - vy) * time;
    p->velocity.y = bounced;
    float first, second;
    // The earlier root is the bounce just made and the later one the next contact. With the
    // numbers above and a birth height 5 over the plane, the new height is -10 and the roots are 1
    // and 2. A contact at or past the end of life is not scheduled.
    if (DebrisBallisticSolve(g, bounced, p->position.y - ev->plane, &first, &second) && second < t->life) {
        // Both times count from birth, so their difference is the wait from now.
        const int frames = DebrisFrames(second - time);
        if (frames != 0) {
            ev->time = second;
            return Reschedule(ev, frames);
        }
        // Equal roots come without gravity, where the single contact is the present one; the
        // particle then flies on with its reflected velocity.
        if (first != second) {
            // The next bounce is less than a frame away: the particle comes to rest on the plane.
            p->position.y = ev->plane;
            p->velocity.y = 0.0f;
        }
    }
    // No further bounce is due, so the event goes back.
    DebrisEventFree(ev);
}

// Reflects a particle off a vertical wall whose normal is the X axis turned about Y. The event is
// used once and freed, whether or not its particle is still there.
void BounceXZ(DebrisEvent* ev) {
    const DebrisType* t;
    DebrisParticle* p = BounceParticle(ev, &t);
    if (p) {
        const ZeVec3 x{1.0f, 0.0f, 0.0f};
        ZeVec3 n;
        ZeVec3RotateY(&n, &x, ev->wallAngle);
        // Here g is the speed along the wall's normal, not gravity.
        const float g = p->velocity.x * n.x + p->velocity.z * n.z;
        // Taking off factor + 1 times the normal part reverses it and scales it by the factor,
        // leaving motion along the wall alone. For normal (1, 0, 0), velocity (-4, 0, 2) and
        // factor 0.5 the result is (2, 0, 2).
        const float vx = p->velocity.x - (ev->factor + 1.0f) * g * n.x;
        const float vz = p->velocity.z - (ev->factor + 1.0f) * g * n.z;
        // The birth position moves so that old and new paths meet at the bounce. In that example
        // at time 0.5, x shifts by -6 x 0.5 = -3, and -3 + 1 equals the old -2.
        p->position.x += (p->velocity.x - vx) * ev->time;
        p->position.z += (p->velocity.z - vz) * ev->time;
        p->velocity.x = vx;
        p->velocity.z = vz;
    }
    DebrisEventFree(ev);
}

}  // namespace

// Handles one wheel slot per call, so a slot stands for one frame of its clock. A block leaves in
// stages 4 frames apart: expiry or removal, then release, then return to its pool.
void DebrisEventsUpdate(int clock) {
    DebrisEventWheel& wheel = DebrisSys.eventWheels[clock];
    DebrisEvent* next = nullptr;
    for (DebrisEvent* ev = wheel.slots[wheel.current].first; ev; ev = next) {
        // Saved first, because the handling below moves or frees the event.
        next = ev->next;
        // Frames still left mean the wait is longer than the turn just completed.
        if (ev->frames != 0) {
            Reschedule(ev, ev->frames);
            continue;
        }
        DebrisBlock* b = ev->block;
        switch (ev->kind) {
            case DEBRIS_EVENT_EXPIRY:
            case DEBRIS_EVENT_GLASS_EXPIRY:
                DebrisBlockOrphanExpire(b);
                DebrisEventAppend(ev, clock, 4, 0,
                                  ev->kind == DEBRIS_EVENT_EXPIRY ? DEBRIS_EVENT_RELEASE : DEBRIS_EVENT_GLASS_RELEASE);
                break;
            case DEBRIS_EVENT_REMOVAL: {
                DebrisEmitter* e = ev->emitter;
                // Cleared before the block leaves, so the event no longer points to an emitter
                // through its release and return stages.
                ev->emitter = nullptr;
                if (e) DebrisEmitterBlockRemove(e, b);
                DebrisEventAppend(ev, clock, 4, 0, b->glass ? DEBRIS_EVENT_GLASS_RELEASE : DEBRIS_EVENT_RELEASE);
                break;
            }
            case DEBRIS_EVENT_RELEASE:
            case DEBRIS_EVENT_GLASS_RELEASE:
                // The release stage only passes time here: it files the return another 4 frames
                // on.
                DebrisEventAppend(ev, clock, 4, 0,
                                  ev->kind == DEBRIS_EVENT_RELEASE ? DEBRIS_EVENT_RETURN : DEBRIS_EVENT_GLASS_RETURN);
                break;
            case DEBRIS_EVENT_RETURN:
            case DEBRIS_EVENT_GLASS_RETURN: DebrisBlockReturn(b); break;
            case DEBRIS_EVENT_BOUNCE_Y: BounceY(ev); break;
            case DEBRIS_EVENT_BOUNCE_XZ: BounceXZ(ev); break;
            default: DebrisEventFree(ev); break;
        }
    }
    // Advanced last, because appends count from the current slot: an event filed 4 ahead from slot
    // 10 lands in 14 and is handled 4 frames later.
    wheel.current = (wheel.current + 1) % DEBRIS_WHEEL_SLOTS;
}

// ---------------------------------------------------------------------------------------------------
// Placed emitters: the four passes over the current emitter wheel slot.

void DebrisSwitchesApply() {
    // An id outside the table leaves active as it was. The distance and group tests of the update
    // come later and may still turn the emitter off.
    for (DebrisEmitter* e = DebrisSys.emitterWheel[DebrisSys.emitterWheelCurrent]; e; e = e->next)
        if (e->switchType == 1 && e->switchId >= 0 && e->switchId < DEBRIS_SWITCHES)
            e->active = DebrisGlobalSwitches[e->switchId];
}

namespace {

// One visit: decides whether the emitter is active, takes buffers if needed, makes the births due
// up to the next frame while stepping the on and off periods, and finally settles active for the
// next visit.
void EmitterUpdate(DebrisEmitter* e) {
    DebrisType* t = DebrisTypeGet(e->type);
    if (!t) return;
    const int32_t handle = DebrisEmitterHandleOf(static_cast<int>(e - DebrisSys.emitters));
    const float now = Now(t);
    const float d = DebrisCameraDistance(&e->position);
    e->cameraDistance = d;
    const int level = DebrisLevelSwitch;
    // Group 0 belongs to every level, and level 0 admits every group.
    const bool grouped = level == 0 || e->groupId == 0 || e->groupId == level;
    if (e->active) {
        // Repeating types are not switched off by distance.
        if (!t->repeat && (d < t->cutOn || (t->cutOff > 0.0f && d > t->cutOff))) e->active = 0;
        if (!grouped) e->active = 0;
    }
    const float range = SoundRange(t);
    float volume = 1.0f;
    if (d < range) {
        for (const DebrisSound& sound : t->sounds)
            if (sound.index != -1) SfxMarkCallback(sound.index);
        // Falls linearly from 1 at the emitter to 0 at the range: 10 away with a range of 40 gives
        // 0.75. The enclosing test ensures the range is above 0.
        volume = (range - d) / range;
    }
    const bool audible = e->hasSounds && d < range;
    if (audible && e->active) PlaySounds(e, t, DEBRIS_SOUND_CONTINUOUS, volume);
    // The forced modes come after the distance and group tests and so override them, as well as a
    // switch.
    if (e->onMode == 0) e->active = 0;
    if (e->onMode == 2) e->active = 1;
    if (e->active && !e->buffersMark) SetBudget(e, t->budget);
    // Computed afresh from the time since rampStart instead of added to, so irregular visits do
    // not change the drift.
    ZeVec3Scale(&e->birthOffset, &e->driftVelocity, now - e->rampStart);

    if (t->rate > 0 && t->life > 0.0f) {
        const float interval = 1.0f / static_cast<float>(t->rate);
        const int spheres = DebrisTypeSpheres(t);
        // Carries on from the last birth time, not from now, which keeps the rate exact however
        // far apart the visits are.
        float v = e->lastEmission + interval;
        // The window reaches one frame ahead: a rate of 120 visited every frame gives about 2
        // births a visit. When the tick cap stops the loop, the remainder is left for the next
        // visit.
        for (int tick = 0; now + DEBRIS_FRAME_STEP > v && tick < DEBRIS_MAX_TICKS; ++tick) {
            bool emit = true;
            // True once per change of period, with the order of the two times telling which. With
            // start 10 and end 12, a tick at 12.1 ends the period; a pause of 3 sets the start to
            // 15, and a later tick past 15 finds start after end and opens a new period.
            if (v > e->cycleEnd && v > e->cycleStart) {
                if (e->cycleStart < e->cycleEnd) {
                    // The emitting period has ended: the pause follows.
                    const float off = t->offTime + TimeRandom() * t->randomOffTime;
                    e->previousCycleStart = e->cycleStart;
                    e->cycleStart = e->cycleEnd + off;
                    if (audible && e->active) PlaySounds(e, t, DEBRIS_SOUND_OFF_EDGE, volume);
                    if (off > 0.0f) {
                        // The tick jumps over the pause without a birth, and lastEmission follows
                        // it, so the emitter waits until the clock catches up.
                        v += off;
                        emit = false;
                    }
                } else {
                    e->cycleEnd = e->cycleStart + t->onTime + TimeRandom() * t->randomOnTime;
                    if (audible && e->active) PlaySounds(e, t, DEBRIS_SOUND_ON_EDGE, volume);
                    // Counted as a period opens; the one that brings the count to 0 emits nothing
                    // and ends the emitter. A count of 0 never reaches the decrement.
                    if (e->cyclesLeft != 0 && --e->cyclesLeft == 0) {
                        e->skip = 33;
                        DebrisEmitterEnd(handle);
                        // The emitter has been released, so nothing below may touch it.
                        return;
                    }
                }
            }
            // Active does not guarantee blocks, since taking the budget may have failed.
            if (emit && e->blockCount && e->active) {
                DebrisParticle* p = e->emit(e, t, v);
                // At most one sphere a visit, from the first tick.
                if (tick == 0 && spheres) DebrisSphereRecord(p, v, t, e, 0);
                if (audible) PlaySounds(e, t, DEBRIS_SOUND_PER_PARTICLE, volume);
            }
            // Moves on even when nothing was born, so an emitter that becomes active later does
            // not release a backlog.
            e->lastEmission = v;
            v += interval;
        }
    }
    if (!e->active) {
        // Takes effect on the next visit, as this one's births are over. An emitter still out of
        // range or out of its group gives its blocks back.
        if (d >= t->cutOn && (t->cutOff == 0.0f || d <= t->cutOff) && grouped) e->active = 1;
        if (!e->active && e->buffersMark) SetBudget(e, 0);
    }
}

}  // namespace

void DebrisEmittersUpdate() {
    DebrisEmitter* next = nullptr;
    for (DebrisEmitter* e = DebrisSys.emitterWheel[DebrisSys.emitterWheelCurrent]; e; e = next) {
        // Saved because an emitter whose cycles run out is released during its own update.
        next = e->next;
        if (e->skip == 0) EmitterUpdate(e);
    }
}

void DebrisEmittersSchedule() {
    for (DebrisEmitter* e = DebrisSys.emitterWheel[DebrisSys.emitterWheelCurrent]; e; e = e->next) {
        // Still waiting from an earlier schedule; the update passed it over as well.
        if (e->skip != 0) continue;
        const DebrisType* t = DebrisTypeGet(e->type);
        // Active emitters, and those with a fixed pause, come back next frame. The others wait 50
        // to 57 frames, the random part spreading them over different slots.
        if (e->active || (t && t->offTime != 0.0f && t->randomOffTime == 0.0f))
            e->skip = 1;
        else
            e->skip = static_cast<int16_t>(50 + (static_cast<int>(TimeRandom() * 32768.0f) & 7));
    }
}

// Files each emitter of the current slot by its skip count. A skip of 54 stays in place for a full
// turn with 22 left, then moves 22 slots ahead with 0 left, so it is updated after exactly 54
// frames.
void DebrisEmitterWheelAdvance() {
    DebrisTables& d = DebrisSys;
    auto timersDown = [](DebrisEmitter* e, int frames) {
        if (!e->hasSounds) return;
        // Timers stop at 0, and one holding 9999 is never counted down.
        for (int16_t& timer : e->soundTimers)
            if (timer > 0 && timer != 9999) timer = static_cast<int16_t>(timer > frames ? timer - frames : 0);
    };
    DebrisEmitter* next = nullptr;
    for (DebrisEmitter* e = d.emitterWheel[d.emitterWheelCurrent]; e; e = next) {
        next = e->next;
        const DebrisType* t = DebrisTypeGet(e->type);
        if (t && DebrisTypeSpheres(t)) {
            // Damaging effects are visited every frame.
            DebrisWheelInsert(e, 1);
            if (e->skip > 0) --e->skip;
            timersDown(e, 1);
        } else if (e->skip >= DEBRIS_WHEEL_SLOTS) {
            e->skip = static_cast<int16_t>(e->skip - DEBRIS_WHEEL_SLOTS);
            timersDown(e, DEBRIS_WHEEL_SLOTS);
        } else {
            // At least one slot ahead, so an emitter never lands in the slot being walked.
            const int ahead = e->skip > 0 ? e->skip : 1;
            DebrisWheelInsert(e, ahead);
            timersDown(e, ahead);
            // Cleared because the distance along the wheel now stands for the wait, and the update
            // runs only at 0.
            e->skip = 0;
        }
    }
    d.emitterWheelCurrent = (d.emitterWheelCurrent + 1) % DEBRIS_WHEEL_SLOTS;
}

// Fills an emitter as if it had been running already: births are made with past times, so the
// particles appear at their proper ages. 0 seconds means one particle life; a negative time does
// nothing.
void DebrisEmitterPrewarm(int32_t emitter, float seconds) {
    DebrisEmitter* e = DebrisEmitterGet(emitter);
    DebrisType* t = e ? DebrisTypeGet(e->type) : nullptr;
    if (!t || seconds < 0.0f) return;
    if (seconds == 0.0f) seconds = t->life;
    const float now = Now(t);
    if (!e->buffersMark) SetBudget(e, t->budget);
    e->active = 1;
    // Without blocks there is nowhere to put particles, and the interval needs a positive rate.
    if (!e->blockCount || t->rate <= 0 || !(t->life > 0.0f)) return;
    const float interval = 1.0f / static_cast<float>(t->rate);
    e->lastEmission = now - seconds;
    const int spheres = DebrisTypeSpheres(t);
    float v = e->lastEmission + interval;
    for (int tick = 0; v < now + DEBRIS_FRAME_STEP && tick < DEBRIS_MAX_PREWARM_TICKS; ++tick, v += interval) {
        DebrisParticle* p = e->emit(e, t, v);
        // Recorded on every tick, unlike the update's first tick only, as this one call spans a
        // long stretch of time.
        if (spheres) DebrisSphereRecord(p, v, t, e, 0);
    }
}

float DebrisCameraDistance(const ZeVec3* position) {
    // With no camera the distance is 0, which passes any far limit but fails a cutOn above 0.
    if (!DebrisCameraPosition || !position) return 0.0f;
    return ZeVec3Dist(position, DebrisCameraPosition, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Setters.

void DebrisEmitterSetMatrix(int32_t emitter, const ZeMtx* matrix) {
    // This also replaces the translation held in the emission matrix, so a position has to be set
    // after the matrix, not before.
    if (DebrisEmitter* e = DebrisEmitterGet(emitter)) SetMatrix(e, matrix);
}

void DebrisEmitterSetRotation(int32_t emitter, int rotationY, int rotationZ) {
    DebrisEmitter* e = DebrisEmitterGet(emitter);
    if (!e) return;
    e->emitRotation[0] = static_cast<uint16_t>(rotationY);
    e->emitRotation[1] = static_cast<uint16_t>(rotationZ);
    float translation[3];
    // The emitter's position sits in this row and the identity would wipe it, so it is saved and
    // put back.
    memcpy(translation, e->emission.m[3], sizeof translation);
    ZeMtxIdentity(&e->emission);
    // Z is applied before Y; rotations do not commute, so swapping the calls would aim the
    // emission elsewhere.
    ZeMtxRotateC(&e->emission, rotationZ);
    ZeMtxRotateB(&e->emission, rotationY);
    memcpy(e->emission.m[3], translation, sizeof translation);
}

void DebrisEmitterSetTilt(int32_t emitter, int rotationY, int rotationZ, int extra) {
    DebrisEmitter* e = DebrisEmitterGet(emitter);
    if (!e) return;
    e->tilt[0] = static_cast<uint16_t>(rotationY);
    e->tilt[1] = static_cast<uint16_t>(rotationZ);
    // Kept for reference only; the matrix below is built from the two angles alone.
    e->tilt[2] = static_cast<uint16_t>(extra);
    ZeMtxIdentity(&e->orientation);
    ZeMtxRotateC(&e->orientation, rotationZ);
    ZeMtxRotateB(&e->orientation, rotationY);
}

void DebrisEmitterSetOrientation(int32_t emitter, const ZeMtx* orientation) {
    DebrisEmitter* e = DebrisEmitterGet(emitter);
    if (!e) return;
    if (orientation)
        e->orientation = *orientation;
    else
        ZeMtxIdentity(&e->orientation);
    // Cleared because the draw applies this matrix to velocities, which a translation must not
    // shift.
    e->orientation.m[3][0] = e->orientation.m[3][1] = e->orientation.m[3][2] = 0.0f;
}

void DebrisEmitterSetPosition(int32_t emitter, float x, float y, float z) {
    DebrisEmitter* e = DebrisEmitterGet(emitter);
    if (!e) return;
    // The position is held twice: here for camera distance and sound, and in the emission matrix
    // for births. Particles already born keep their world positions.
    e->position = {x, y, z};
    e->emission.m[3][0] = x;
    e->emission.m[3][1] = y;
    e->emission.m[3][2] = z;
}

void DebrisEmitterHide(int32_t emitter, int hidden) {
    // Births and sounds go on while hidden; the update does not look at this flag.
    if (DebrisEmitter* e = DebrisEmitterGet(emitter)) e->hidden = hidden ? 1 : 0;
}

void DebrisEmitterSetSwitch(int32_t emitter, int switchType, int switchId, float switchVar) {
    DebrisEmitter* e = DebrisEmitterGet(emitter);
    if (!e) return;
    e->switchType = switchType;
    // An id outside the table becomes -1, which DebrisSwitchesApply passes over; following a
    // switch also needs switchType 1.
    e->switchId = switchId >= 0 && switchId < DEBRIS_SWITCHES ? switchId : -1;
    e->switchVar = switchVar;
}

void DebrisEmitterSetBounce(int32_t emitter, int bounceWord, int wallAngle, float planeOffset, float factor) {
    DebrisEmitter* e = DebrisEmitterGet(emitter);
    if (!e) return;
    e->bounceWord = static_cast<int16_t>(bounceWord);
    e->wallAngle = static_cast<int16_t>(wallAngle);
    // Bounces already scheduled carry their own plane and factor, so a change here does not reach
    // them.
    e->planeOffset = planeOffset;
    e->bounceFactor = factor;
}

void DebrisEmitterSetGroup(int32_t emitter, int groupId) {
    if (DebrisEmitter* e = DebrisEmitterGet(emitter)) e->groupId = static_cast<int16_t>(groupId);
}

void DebrisEmitterSetScene(int32_t emitter, const void* scene) {
    if (DebrisEmitter* e = DebrisEmitterGet(emitter)) e->scene = scene;
}

void DebrisEmitterSetBudget(int32_t emitter, int particles) {
    // The present blocks are let go even when the number is unchanged, so the ring starts empty.
    if (DebrisEmitter* e = DebrisEmitterGet(emitter)) SetBudget(e, particles);
}

void DebrisEmitterEnd(int32_t emitter) {
    // The release takes the handle by address; working on a copy leaves the caller's value
    // unchanged.
    int32_t handle = emitter;
    DebrisEmitterRelease(&handle);
}

namespace {
// Handle of the one emitter currently forced on, -1 for none.
int32_t s_keptEmitter = -1;
}

void DebrisEmitterKeepSelected(const int32_t* emitter) {
    const int32_t wanted = emitter ? *emitter : -1;
    if (wanted != s_keptEmitter) {
        // The emitter kept before returns to camera distance control, whatever mode it had
        // earlier.
        if (DebrisEmitter* before = DebrisEmitterGet(s_keptEmitter)) before->onMode = 1;
        s_keptEmitter = wanted;
    }
    // Set again on each call, so the emitter stays forced on even if its mode was changed in
    // between.
    if (DebrisEmitter* e = DebrisEmitterGet(wanted)) e->onMode = 2;
}
