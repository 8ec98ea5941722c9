// The seed of a property test over random cases: fixed, so that every run (CI's too) checks the same
// cases, unless ZE_TEST_SEED names another (to explore more cases by hand, or to replay one a failure
// printed).
#pragma once

#include <cstdlib>

inline unsigned TestSeed(unsigned fixed) {
    const char* text = std::getenv("ZE_TEST_SEED");
    return text && text[0] ? static_cast<unsigned>(std::strtoul(text, nullptr, 0)) : fixed;
}
