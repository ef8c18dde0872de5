// What the lab shows: the mesh from --mesh (or the cube), checked and placed in the scene.
#pragma once

#include "lab/core/objects.h"
#include "lab/core/options.h"
#include "lab/core/report.h"
#include "meshio/file_id.h"
#include "meshio/limits.h"

#include <string>

struct LabSource
{
    std::string name;   // the file as given, or "cube"
    Mesh mesh;          // in world space: fitted unless --no-fit; each piece wound one way
    MeshReport report;  // of the mesh as it is drawn: after winding
    int turned = 0;     // polygons windPieces reversed
    float scale = 1.0f; // the scene's unit of length: 1 fitted, else half the box's largest side
    std::vector<FileId> files; // the mesh file, then its own (MeshLoad::files); none for cube
    // --scene's objects, joined in mesh; empty for one mesh.
    std::vector<LabObject> objects;
};

// Resident bytes each polygon of a mesh takes, measured by bench/lab_bytes.sh (the peak's
// growth between spheres of 10^6 and 4 x 10^6 triangles read from OFF files): for --check, for
// the window and a snapshot, and for a snapshot that casts truth.
constexpr long long checkBytesPerPolygon = 100;
constexpr long long drawBytesPerPolygon = 280;
constexpr long long truthBytesPerPolygon = 330;

// The limits on reading every mesh file the lab reads that the command line gave
// (--max-file-size, --import-memory, --import-seconds), with the memory the run will need per
// polygon (by what it does with the mesh) and the memory it may take: --max-memory, else the
// memory available (MemAvailable in /proc/meminfo; no limit when that cannot be read).
MeshLimits meshLimits(const LabOptions& options);

// Loads options.meshFile (the cube when empty), winds its pieces one way and out of the solid
// (windPieces), reports on it and fits it. The file is read within meshLimits(options). Returns
// false with a reason naming the file when it cannot be used.
bool loadLabSource(const LabOptions& options, LabSource& source, std::string& reason);

// Why the snapshot may not be written to target: it is, by device and inode (through any link),
// one of the files the mesh was read from. Empty when target is none of them or does not exist.
std::string snapshotClash(const std::string& target, const LabSource& source);
