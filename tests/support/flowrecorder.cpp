/*
 * Hooks itself into the flow announcements for its lifetime and appends each step to a list that
 * the query methods search. Both hooks run under the lock, but the queries take none, so a caller
 * must hold it while other threads may still announce.
 */
#include "support/flowrecorder.h"

#include <algorithm>
#include <thread>

#include "engine/core/zeflow.h"

static void Record(const char* step, int value, void* user) {
    FlowRecorder* recorder = static_cast<FlowRecorder*>(user);
    std::lock_guard<std::recursive_mutex> guard(recorder->lock);
    recorder->steps.emplace_back(step, value);
    // The lock is recursive, so a callback that announces a further step on this thread re-enters
    // here without deadlock.
    if (recorder->onStep) recorder->onStep(step, value);
}

static int Filter(const char* step, int result, void* user) {
    FlowRecorder* recorder = static_cast<FlowRecorder*>(user);
    std::lock_guard<std::recursive_mutex> guard(recorder->lock);
    return recorder->filter ? recorder->filter(step, result) : result;
}

FlowRecorder::FlowRecorder() { ZeFlowHooksSet(Record, Filter, this); }

FlowRecorder::~FlowRecorder() { ZeFlowHooksSet(nullptr, nullptr, nullptr); }

// Call it only from an onStep that is not nested in another announcement: a single unlock would
// then leave the lock held and the other threads blocked.
bool FlowRecorder::HoldUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    // Record holds the lock once around onStep; released here, the other threads' steps are recorded
    // meanwhile, and it is taken again before onStep goes on.
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + bound;
    // Tested before any wait, so a zero bound still asks once; done runs without the lock.
    bool held = done();
    while (!held && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        held = done();
    }
    lock.lock();
    return held;
}

std::vector<std::string> FlowRecorder::Names() const {
    std::vector<std::string> names;
    for (const auto& step : steps) names.push_back(step.first);
    return names;
}

std::vector<std::string> FlowRecorder::Only(const std::vector<std::string>& kept) const {
    std::vector<std::string> names;
    for (const auto& step : steps)
        if (std::find(kept.begin(), kept.end(), step.first) != kept.end()) names.push_back(step.first);
    return names;
}

int FlowRecorder::Count(const std::string& step) const {
    int count = 0;
    for (const auto& entry : steps) count += entry.first == step;
    return count;
}

int FlowRecorder::Find(const std::string& step, int from) const {
    for (int i = from; i < static_cast<int>(steps.size()); ++i)
        if (steps[i].first == step) return i;
    return -1;
}

std::vector<std::string> FlowRecorder::Between(const std::string& first, const std::string& last, int from) const {
    std::vector<std::string> names;
    const int start = Find(first, from);
    if (start < 0) return names;
    for (int i = start; i < static_cast<int>(steps.size()); ++i) {
        // Skipping the start lets first and last be the same name: A B A gives A B. If last never
        // follows, the names run to the end.
        if (i > start && steps[i].first == last) break;
        names.push_back(steps[i].first);
    }
    return names;
}

bool FlowRecorder::InOrder(const std::vector<std::string>& names, int from) const {
    int at = from;
    for (const std::string& name : names) {
        at = Find(name, at);
        if (at < 0) return false;
        // Each match is used once: for the steps A B, asking for A, A finds index 0, searches on
        // from 1 and fails.
        ++at;
    }
    return true;
}
