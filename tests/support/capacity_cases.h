// Capacity tables: the fixed lists of a module, each filled through the module's own calls to its capacity
// and one past, as one table of cases a module. The one past must be refused or reported, and nothing may be
// written outside a list (the address sanitizer watches the modules' arrays).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/capture.h"

struct CapacityCase {
    const char* list;
    int capacity;
    // Reported when n passes the capacity and only then; null: the one past is refused without a report.
    const char* report;
    // Fills the list with n entries through the module's calls and checks what it kept.
    std::function<void(int n)> fillAndCheck;
    // The sizes tried; empty: the capacity and one past.
    std::vector<int> sizes = {};
};

// Runs every case at each of its sizes; reset puts the module back before each run.
inline void RunCapacityCases(const std::vector<CapacityCase>& cases, ReportCapture& reports,
                             const std::function<void()>& reset = [] {}) {
    for (const CapacityCase& c : cases) {
        const std::vector<int> sizes = c.sizes.empty() ? std::vector<int>{c.capacity, c.capacity + 1} : c.sizes;
        for (const int n : sizes) {
            SCOPED_TRACE(::testing::Message() << c.list << ", " << n);
            reset();
            reports.Clear();
            c.fillAndCheck(n);
            if (c.report) {
                EXPECT_EQ(reports.Has(c.report), n > c.capacity) << reports.All();
            }
        }
    }
}
