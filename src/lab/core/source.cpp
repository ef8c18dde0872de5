// Loads and places the lab's mesh.
#include "lab/core/source.h"

#include "lab/core/samples.h"
#include "scene/mesh_file.h"
#include "scene/up_axis.h"
#include "scene/winding.h"

#include <algorithm>

MeshLimits meshLimits(const LabOptions& options)
{
    MeshLimits limits;
    limits.maxFileBytes = options.maxFileBytes;
    limits.importerBytes = options.importerBytes;
    limits.importerSeconds = options.importerSeconds;
    return limits;
}

bool loadLabSource(const LabOptions& options, LabSource& source, std::string& reason)
{
    int degenerate = 0;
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
        degenerate = load.degenerateDropped;
    }
    // A rotation, so the report below and the winding are the same either way.
    for (Vec3& p : source.mesh.positions)
    {
        p = turnUp(p, options.up);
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
