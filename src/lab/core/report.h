// The mesh report: what a mesh file holds and whether its shadows can be counted with caps.
#pragma once

#include "scene/mesh.h"
#include "shadow/edge.h"

#include <cstdio>
#include <string>

// The counts of the report, from a welded mesh and its edges.
struct MeshReport
{
    int polygons = 0;
    int degenerateDropped = 0;
    int vertices = 0;           // distinct positions the polygons use
    long long edges = 0;        // distinct undirected edges
    long long open = 0;         // edges with exactly one polygon
    long long nonManifold = 0;  // edges with three or more polygons
    long long inconsistent = 0; // two polygons that run along the edge the same way
    bool closed = false;
    Orientation orientation = Orientation::none;
    long long euler = 0;
};

MeshReport reportMesh(const Mesh& mesh, const PolygonEdges& edges, int degenerateDropped);

// "outward-ccw", "outward-cw" or "none".
const char* orientationName(Orientation orientation);

// Prints the report's lines, "file: ..." to "edge list: N us", to out.
void printReport(std::FILE* out, const std::string& file, const MeshReport& report,
                 long long edgeListMicroseconds);
