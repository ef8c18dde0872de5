// What the lab shows: the mesh from --mesh (or the cube), checked and placed in the scene.
#pragma once

#include "lab/core/options.h"
#include "lab/core/report.h"
#include "meshio/limits.h"

#include <string>

struct LabSource
{
    std::string name;   // the file as given, or "cube"
    Mesh mesh;          // in world space: fitted unless --no-fit; each piece wound one way
    MeshReport report;  // of the mesh as it is drawn: after winding
    int turned = 0;     // polygons windPieces reversed
    float scale = 1.0f; // the scene's unit of length: 1 fitted, else half the box's largest side
};

// The file limits the command line gave (--max-file-size, --import-memory, --import-seconds),
// for every mesh file the lab reads.
MeshLimits meshLimits(const LabOptions& options);

// Loads options.meshFile (the cube when empty), winds its pieces one way and out of the solid
// (windPieces), reports on it and fits it. The file is read within meshLimits(options). Returns
// false with a reason naming the file when it cannot be used.
bool loadLabSource(const LabOptions& options, LabSource& source, std::string& reason);
