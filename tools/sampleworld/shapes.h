// Shapes of the sample world, each given once and turned into both its drawn geometry (scene and model
// writers) and its collision faces (terrain writer), so what is seen is what is stood on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/scene_files.h"
#include "support/terrain_file.h"

// A flat four-cornered face, corners in order around it (the drawn side is the one they wind
// anticlockwise about, seen from outside), with its colour and how many times its texture repeats.
struct ShapeFace {
    ZeVec3 corners[4];
    uint32_t colour = 0xFFFFFFFF;
    float repeat = 1.0f;
};

// The faces of an axis-aligned box from lo to hi, outward-facing; bottom left out when open.
std::vector<ShapeFace> ShapeBox(ZeVec3 lo, ZeVec3 hi, uint32_t colour, float repeat = 1.0f, bool bottom = true);
// A ball about its centre, faceted into rings from pole to pole and segments round the y axis.
std::vector<ShapeFace> ShapeBall(float radius, int rings, int segments, uint32_t colour);
// Shades each face's colour as a light toward which the vector points would (the scene's objects are drawn
// unlit): full where the face looks at it, ambient where it looks away.
void ShapeShade(std::vector<ShapeFace>* faces, ZeVec3 towardLight, float ambient);
// Four walls just outside the edge of a square floor about the origin, each thickness through and height
// high, faced as ShapeBox faces them.
std::vector<ShapeFace> ShapeWallsRound(float floorHalf, float thickness, float height, float repeat = 1.0f,
                                       bool bottom = true);
// An upward-facing rectangle at height y.
ShapeFace ShapeFloor(float x0, float z0, float x1, float z1, float y, uint32_t colour, float repeat);
// A slope rising along +z from (x0, y0, z0) to (x1, y1, z1).
ShapeFace ShapeRamp(float x0, float z0, float y0, float x1, float z1, float y1, uint32_t colour);

// A 16 x 16 texture of 8 x 8 squares in two colours (light at the corner): a floor of it shows its
// texturing, its perspective and its motion past the camera.
std::string ShapeCheckerDds(uint32_t light, uint32_t dark);
// An 8 x 8 texture of a pale ring on clear: a ripple on water.
std::string ShapeRippleDds();

// Drawn geometry: an indexed triangle list with each face's normal, on one material.
FixtureGeometry ShapeGeometry(const std::vector<ShapeFace>& faces, int material);
// A scene object of the faces' geometry on one material, its box round them.
FixtureObject ShapeObject(const std::vector<ShapeFace>& faces, int material);
// Collision faces for the terrain writer, offset by origin (pieces hold faces relative to their place).
std::vector<TerFace> ShapeTerrain(const std::vector<ShapeFace>& faces, ZeVec3 origin = {0.0f, 0.0f, 0.0f});

// Places an instance of the scene's object at the point under the name; with special, also a scene special
// of that name on it. Returns the instance's index.
int ShapePlace(FixtureScene* scene, int object, ZeVec3 at, const char* name, bool special);

// A terrain file of one piece at the origin holding every face of the shapes.
std::string ShapeTerrainFile(const std::vector<std::vector<ShapeFace>>& shapes);

// A camera rail along +z: its tube (corners a top left, b top right, c bottom right, d bottom left) and
// the camera spline above and behind it, each a line of points.
struct ShapeRail {
    float startZ, step;
    int points;
    float halfWidth, bottom, top;
    float cameraHeight, cameraBack;
};
// Camera rail 0's splines ("sock_cam_00", "sock_a_00" to "sock_d_00").
std::vector<FixtureSpline> ShapeRailSplines(const ShapeRail& rail);
