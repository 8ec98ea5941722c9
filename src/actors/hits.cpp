// Hit reactions, shattering and crates.
#include "actors/hits.h"

void TimedStep(TimedRecord* record, float step) {
    record->timer -= step;
    if (record->timer <= 0.0f) record->motion[0] = record->motion[1] = 0;
}

int TimedExpired(const TimedRecord* record) { return record->timer > 0.0f ? 0 : 1; }
