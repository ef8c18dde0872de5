// A mesh file from the disk, of any format the lab reads, welded into a mesh.
#pragma once

#include "meshio/limits.h"
#include "meshio/weld.h"

#include <string>

// Loads path: a regular file within the limits, of a documented format found by
// detectMeshFormat, glTF in a child process whose crash, hang or runaway memory is one reason,
// and whose sidecars are read only from the file's own folder and below by relative path.
// Checks every index and coordinate, and welds. Returns false with a reason (without the
// path) when the file cannot be used: unreadable, not a mesh, malformed, or without a
// polygon left.
bool loadMeshFile(const std::string& path, MeshLoad& load, std::string& reason,
                  const MeshLimits& limits = MeshLimits());
