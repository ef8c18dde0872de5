// The mesh report's counts and its lines.
#include "lab/core/report.h"

// Tallies a welded mesh's edges by how many polygon sides meet on each, and prints the finished
// counts as fixed lines of text. reportMesh reads edges.records and edges.sides by the same index,
// and the closed flag gathered in that walk is handed to orientationOf, so the orientation can
// only be worked out after the loop. printReport works from the filled MeshReport and takes the
// edge-list time from its caller.
MeshReport reportMesh(const Mesh& mesh, const PolygonEdges& edges, int degenerateDropped)
{
    MeshReport r;
    r.polygons = mesh.faceCount();
    r.degenerateDropped = degenerateDropped;
    r.vertices = int(mesh.positions.size());
    r.edges = (long long)edges.records.size();
    r.closed = true;
    for (std::size_t e = 0; e < edges.records.size(); e++)
    {
        // Once one edge fails, closed stays false and closesEdge is not called again; a mesh
        // without edges stays closed.
        r.closed = r.closed && closesEdge(edges, e);
        const int sides = edges.sides[e];
        if (sides == 1)
        {
            r.open++;
        }
        else if (sides >= 3)
        {
            r.nonManifold++;
        }
        else if (edges.sameWayLater[e])
        {
            // Reached only when sides is neither 1 nor 3 or more, so an edge adds to at most one
            // of the three counts.
            r.inconsistent++;
        }
    }
    r.orientation = orientationOf(mesh, r.closed);
    // For a closed cube of quads this is 8 - 12 + 6 = 2.
    r.euler = r.vertices - r.edges + r.polygons;
    return r;
}

const char* orientationName(Orientation orientation)
{
    switch (orientation)
    {
    case Orientation::outwardCcw:
        return "outward-ccw";
    case Orientation::outwardCw:
        return "outward-cw";
    case Orientation::none:
        break;
    }
    return "none";
}

void printReport(std::FILE* out, const std::string& file, const MeshReport& r,
                 long long edgeListMicroseconds)
{
    std::fprintf(out, "file: %s\n", file.c_str());
    std::fprintf(out, "polygons: %d\n", r.polygons);
    std::fprintf(out, "degenerate polygons dropped: %d\n", r.degenerateDropped);
    std::fprintf(out, "vertices: %d\n", r.vertices);
    std::fprintf(out, "edges: %lld\n", r.edges);
    std::fprintf(out, "open edges: %lld\n", r.open);
    std::fprintf(out, "non-manifold edges: %lld\n", r.nonManifold);
    std::fprintf(out, "inconsistent edges: %lld\n", r.inconsistent);
    std::fprintf(out, "closed: %s\n", r.closed ? "yes" : "no");
    std::fprintf(out, "orientation: %s\n", orientationName(r.orientation));
    std::fprintf(out, "euler characteristic: %lld\n", r.euler);
    std::fprintf(out, "edge list: %lld us\n", edgeListMicroseconds);
}
