// Loads and places the lab's mesh.
#include "lab/core/source.h"

#include "lab/core/samples.h"
#include "meshio/load.h"
#include "meshio/names.h"
#include "scene/triangulate.h"
#include "scene/up_axis.h"
#include "scene/winding.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace
{
// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
long long availableMemory()
{
    std::FILE* info = std::fopen("/proc/meminfo", "r");
    long long kib = 0;
    char line[256];
    while (info && std::fgets(line, sizeof line, info))
    {
        if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1)
        {
            break;
        }
    }
    if (info)
    {
        std::fclose(info);
    }
    return kib * 1024;
}

// A view that casts rays for truth: the snapshot's truth and diff, the window's truth overlay.
bool castsTruth(const LabOptions& options)
{
    return !options.snapshotFile.empty() &&
           (options.view == View::truth || options.view == View::diff ||
            (options.view == View::window && options.windowViews.truth));
}
} // namespace

MeshLimits meshLimits(const LabOptions& options)
{
    MeshLimits limits;
    limits.maxFileBytes = options.maxFileBytes;
    limits.importerBytes = options.importerBytes;
    limits.importerSeconds = options.importerSeconds;
    limits.memoryBytes = options.maxMemoryBytes >= 0 ? options.maxMemoryBytes : availableMemory();
    const bool check = !options.checkFile.empty();
    limits.bytesPerPolygon = check                 ? checkBytesPerPolygon
                             : castsTruth(options) ? truthBytesPerPolygon
                                                   : drawBytesPerPolygon;
    limits.use = check                          ? "for --check"
                 : castsTruth(options)          ? "for a snapshot with truth"
                 : options.snapshotFile.empty() ? "for the window"
                                                : "for a snapshot";
    return limits;
}

bool loadLabSource(const LabOptions& options, LabSource& source, std::string& reason)
{
    int degenerate = 0;
    std::vector<int> nodes; // a glTF scene's mesh nodes: MeshLoad::pieceStarts
    if (options.meshFile.empty())
    {
        source.name = "cube";
        source.mesh = cubeMesh();
    }
    else
    {
        const MeshPath file = findMesh(options.meshFile);
        source.name = printableName(file.label);
        MeshLoad load;
        if (!loadMeshFile(file.path, load, reason, meshLimits(options)))
        {
            reason = source.name + ": " + reason + printableName(file.notFound);
            return false;
        }
        source.mesh = std::move(load.mesh);
        source.files = std::move(load.files);
        degenerate = load.degenerateDropped;
        nodes = std::move(load.pieceStarts);
        // Said before the wait it announces.
        const std::string large = largePolygonNotice(source.mesh.faceStarts);
        if (!large.empty())
        {
            std::fprintf(stderr, "umbrascope-lab: %s: %s\n", source.name.c_str(), large.c_str());
        }
    }
    // A rotation, so the report below and the winding are the same either way.
    for (Vec3& p : source.mesh.positions)
    {
        p = turnUp(p, options.up);
    }

    // Several mesh nodes: an object each, fitted as a whole.
    if (nodes.size() > 1)
    {
        splitNodeObjects(source, nodes, options.fit, degenerate);
        return true;
    }

    const Mesh& m = source.mesh;
    const PolygonEdges edges =
        buildPolygonEdges(m.faceStarts.data(), m.faceCorners.data(), m.faceCount());
    source.report = reportMesh(m, edges, degenerate);
    // A solid wound either way in the file is still a solid: wound one way, it may close; and
    // closed pieces wound apart would turn some inside out under one orientation of the whole.
    Winding wound = windPieces(m);
    if (wound.turned > 0)
    {
        source.turned = wound.turned;
        source.mesh = std::move(wound.mesh);
        const PolygonEdges rewound = buildPolygonEdges(
            source.mesh.faceStarts.data(), source.mesh.faceCorners.data(), source.mesh.faceCount());
        source.report = reportMesh(source.mesh, rewound, degenerate);
    }

    if (options.fit)
    {
        fitToScene(source.mesh);
        source.scale = 1.0f;
    }
    else
    {
        const Bounds box = meshBounds(source.mesh);
        const float side =
            std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
        source.scale = side > 0.0f ? side / 2.0f : 1.0f;
    }
    return true;
}

std::string snapshotClash(const std::string& target, const LabSource& source)
{
    struct stat info;
    if (stat(target.c_str(), &info) != 0)
    {
        return "";
    }
    const FileId id{info.st_dev, info.st_ino};
    for (std::size_t k = 0; k < source.files.size(); k++)
    {
        if (source.files[k] == id)
        {
            return k == 0 ? "it is the mesh file" : "it is one of the mesh's own files";
        }
    }
    return "";
}
