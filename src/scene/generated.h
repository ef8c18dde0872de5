// Generated closed meshes of any size, for tests and benchmarks that need more than the cube.
#pragma once

#include "scene/mesh.h"

// A cube whose faces are cut into n x n cells, its corners pushed onto the unit sphere about
// the origin: 6 n^2 quads (12 n^2 triangles when split), 12 n^2 edges as quads, 6 n^2 + 2
// positions. Polygons run clockwise seen from outside, like the cube's table; a split cell's
// two triangles share its first corner's diagonal.
Mesh cubeSphere(int n, bool triangles = false);
