// glTF 2.0 and GLB through assimp, in a child process the importer's faults cannot leave.
#pragma once

#include "meshio/file_id.h"
#include "meshio/limits.h"
#include "meshio/raw_polygons.h"

#include <string>

// Imports the file at path, whose bytes are already read, with assimp's glTF 2.0 importer
// alone, in a forked child limited to limits.importerBytes of memory and
// limits.importerSeconds; the child hands the polygons back through a pipe, placed by the
// node tree. Sidecar files (buffers, images) are opened only below the file's own folder, by
// relative path, as regular files within limits.maxFileBytes. Returns false with one line of
// reason for a refused sidecar, a crash, a hang, too much memory or a malformed file. Appends
// to files every sidecar it read and every image file the materials name that exists.
bool importGltf(const std::string& path, const std::string& bytes, const MeshLimits& limits,
                RawPolygons& raw, std::vector<FileId>& files, std::string& reason);
