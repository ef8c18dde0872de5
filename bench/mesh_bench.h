// The lab's mesh code on the CPU, timed in the same run as the shadow code's benchmarks: mesh
// files loaded, edge lists built through the hash, and each light's silhouette pass.
#pragma once

#include "scene/mesh.h"

#include <string>
#include <vector>

// A cube sphere of n (scene/generated.h), of quads or of triangles, made once per run and kept:
// the largest take a while to make, and Google Benchmark runs each benchmark several times.
const Mesh& benchSphere(int n, bool triangles);

// Where the generated spheres' light stands: placed from a sphere of radius 1 as the program's
// light 0 starts out from the cube's centre.
extern const Vec3 sphereLight;

// Registers, for each file, its loading, its edge list and its silhouette pass, named by the
// file's base name. False, with a line on standard error, when a file cannot be loaded.
bool registerFileBenchmarks(const std::vector<std::string>& files);
