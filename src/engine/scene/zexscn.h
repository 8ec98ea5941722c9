// The PC scene and model images: pre-built memory images of a scene (".zep", found through a ".zes" or
// ".zep" name) and of a model (".hgp", found through a ".ghg" name), the record tree the loaders would
// build with every reference written as a byte offset from the image's data start. Loading reads the
// file into a page-aligned block of engine memory, checks and fixes up every offset, makes the device
// buffers and textures from the image's bytes and registers materials and texture-animation sets. A bad
// image is reported and nothing of it is kept.
//
// Scene image: a 64-byte header of 16 offsets (0 the record kept at scene offset 412, 1 the name table,
// 2 the texture block, 3 the material table {count, offsets}, 5 the vertex block {n, 12 bytes not used,
// n entries {size, reserved, offset}}, 6 the 480-byte scene record image, 7 the instances, 8 the array
// beside scene offset 80, 9 the specials) and the data.
// Model image: a 48-byte header of 12 offsets (1 the name table, 2 the texture block, 3 the material
// table, 5 the vertex block, 6 the 180-byte model record image).
// Names run to a zero inside the image; each primitive block's word 12 locates its indices.
#pragma once

#include <cstdint>

#include "engine/core/zefile.h"

struct ZeGeom;
struct ZeGScn;
struct ZeHGobj;

enum { ZE_XSCN_SCENE_HEADER = 64, ZE_XSCN_MODEL_HEADER = 48 };

// Loads the ".zep" image of the name into the zero-filled record. 1, or 0 (record left zero-filled)
// when the file does not open or the image is bad.
int ZeXScnReadZep(const char* name, ZeGScn* scene);
// The same with a handle the caller opened for reading on name, which serves when name is the ".zep" name
// read (else it is closed and the file opened again); the call closes it. 0 for none.
int ZeXScnReadZepOpened(const char* name, ZeFileHandle opened, ZeGScn* scene);
// The same from an image already in memory: the file's size bytes at image (4,096-aligned), fixed up in
// place into the zero-filled record, its device buffers made; file names it in reports. The image stays
// the caller's and must outlive the scene. 1, or 0 after a report (record left zero-filled).
int ZeXScnLoadZepImage(uint8_t* image, int size, const char* file, ZeGScn* scene);
// The ".hgp" image of a ".ghg" name in a new model record; null after "Failed to load a HGO<%s>" when
// there is no such file, or after a report for a bad image.
ZeHGobj* ZeHGobjReadPc(const char* name);
int ZeXScnReadHgp(const char* imageName, ZeHGobj* model);
// The tangent stream of a strip geometry, a vertex buffer of 12 bytes per vertex in the geometry's
// further-object slot.
void ZeXScnBuildTangents(ZeGeom* geometry, int flag);
