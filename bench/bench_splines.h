// A scene of splines made in the engine's memory as a loaded scene's are (the records, their names and
// their points laid out after the scene record), for the benchmarks of the rails and the spline followers.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zemem.h"
#include "engine/scene/zegscn.h"

struct BenchSpline {
    std::string name;           // at most 31 characters
    std::vector<float> points;  // x, y, z per point
};

class BenchSplineScene {
public:
    explicit BenchSplineScene(const std::vector<BenchSpline>& splines) {
        size_t floats = 0;
        for (const BenchSpline& spline : splines) floats += spline.points.size();
        const size_t count = splines.size();
        const size_t bytes = sizeof(ZeGScn) + count * (sizeof(ZeSpline) + NAME_BYTES) + floats * sizeof(float);
        memory_ = static_cast<uint8_t*>(ZE_ALLOC(int(bytes)));
        std::memset(memory_, 0, bytes);
        scene = reinterpret_cast<ZeGScn*>(memory_);
        auto* records = reinterpret_cast<ZeSpline*>(memory_ + sizeof(ZeGScn));
        auto* names = reinterpret_cast<char*>(records + count);
        auto* points = reinterpret_cast<float*>(names + count * NAME_BYTES);
        for (size_t s = 0; s < count; ++s) {
            char* name = names + NAME_BYTES * s;
            std::snprintf(name, NAME_BYTES, "%s", splines[s].name.c_str());
            std::memcpy(points, splines[s].points.data(), splines[s].points.size() * sizeof(float));
            records[s].count = uint16_t(splines[s].points.size() / 3);
            records[s].stride = 12;
            records[s].name = name;
            records[s].points = reinterpret_cast<uint8_t*>(points);
            points += splines[s].points.size();
        }
        scene->splines = records;
        scene->splineCount = int(count);
    }
    ~BenchSplineScene() { ZE_FREE(memory_); }
    BenchSplineScene(const BenchSplineScene&) = delete;
    BenchSplineScene& operator=(const BenchSplineScene&) = delete;

    const ZeSpline* Spline(int index) const { return scene->splines.get() + index; }

    ZeGScn* scene = nullptr;

private:
    static constexpr size_t NAME_BYTES = 32;
    uint8_t* memory_ = nullptr;
};

// The six splines of a straight sock along x (camera, a, b, c, d, mid), points step apart at z offset z;
// jitter lifts every second and third point by that much, so that the segments are not all level.
inline void BenchSockSplines(int sock, int points, float step, float z, float jitter, std::vector<BenchSpline>* out) {
    const char* prefixes[] = {"sock_cam_", "sock_a_", "sock_b_", "sock_c_", "sock_d_", "sock_mid_"};
    const float offsets[][2] = {{4, -6}, {2, -1}, {2, 1}, {0, 1}, {0, -1}, {1, 0}};
    for (int k = 0; k < 6; ++k) {
        BenchSpline spline;
        char name[32];
        std::snprintf(name, sizeof name, "%s%.2i", prefixes[k], sock);
        spline.name = name;
        for (int i = 0; i < points; ++i)
            spline.points.insert(spline.points.end(),
                                 {step * float(i), offsets[k][0] + jitter * float(i % 3), z + offsets[k][1]});
        out->push_back(spline);
    }
}
