// Records the steps the program's fixed sequences announce (engine/core/zeflow.h), lets a test act on a
// step as it is announced, and lets it choose the results the sequences branch on.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class FlowRecorder {
public:
    FlowRecorder();
    ~FlowRecorder();
    FlowRecorder(const FlowRecorder&) = delete;
    FlowRecorder& operator=(const FlowRecorder&) = delete;

    // Every announced step, with its value, in order.
    std::vector<std::pair<std::string, int>> steps;
    // Called at each announced step (after it is recorded).
    std::function<void(const std::string& step, int value)> onStep;
    // Chooses a branched-on result; by default the real one.
    std::function<int(const std::string& step, int result)> filter;

    std::vector<std::string> Names() const;
    // The announced names that are among kept, in order (the phases of a run, say).
    std::vector<std::string> Only(const std::vector<std::string>& kept) const;
    int Count(const std::string& step) const;
    // The index of the first occurrence at or after from, -1 when none.
    int Find(const std::string& step, int from = 0) const;
    // The names from the first occurrence of first up to (not including) the next occurrence of last.
    std::vector<std::string> Between(const std::string& first, const std::string& last, int from = 0) const;
    // True when the names occur in this order (not necessarily next to each other) from index from.
    bool InOrder(const std::vector<std::string>& names, int from = 0) const;
    void Clear() { steps.clear(); }
    // From inside onStep: holds the announcing thread, with the lock released so that the other threads
    // go on announcing their steps, until done() answers true or bound has passed (a slowed worker waits
    // for frames to pass instead of sleeping a fixed time). True when done() answered true.
    bool HoldUntil(const std::function<bool()>& done, std::chrono::milliseconds bound);
    // Held while a step is recorded or filtered: a load on the background worker announces its steps
    // from that thread (the callbacks run under it).
    std::recursive_mutex lock;
};
