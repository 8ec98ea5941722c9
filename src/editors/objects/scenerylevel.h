// The moving scenery's part of a level's life: what a level start and a world's release do to the
// editable objects and the animated scenery.
#pragma once

struct ZeGScn;

// Before the level start's terrain reset: the objects and the scenery parameters belong to the level that
// ended, and their terrain instances are let go while that block is still current.
void SceneryLevelEnd();
// Before the level start's first placement (after the editor data location and the file locations are
// filled): the played scene goes in scene slot 0, the level's ".obj" and ".anm" are read when they exist
// and the objects set up. A missing file is nothing; a bad one is reported and the level runs without it.
void SceneryLevelStart(ZeGScn* scene);
// A world's release, before its scene is freed: the objects drawing that scene's instances go, and so
// does the scene's slot.
void SceneryWorldRelease(ZeGScn* scene);
