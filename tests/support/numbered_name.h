// A name made of a prefix, a number and a suffix ("o3.", "t12"), appended to one string in steps. GCC 12
// at -O3 takes the inlined `"o" + std::to_string(n) + "."` (an insert at the front of the number's string)
// for a copy that may overlap itself and warns (-Wrestrict, an error here); appending makes no such copy.
#pragma once

#include <string>

template <typename Number>
std::string NumberedName(const char* prefix, Number number, const char* suffix = "") {
    std::string name = prefix;
    name += std::to_string(number);
    name += suffix;
    return name;
}
