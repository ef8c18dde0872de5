// Sphere-like meshes from a subdivided cube: closed, consistently wound, of any size.
#include "scene/generated.h"

#include <cmath>

Mesh cubeSphere(int n, bool triangles)
{
    Mesh mesh;
    const int side = n + 1;
    // Lattice points of the cube's surface, each made once so that faces share their corners.
    std::vector<int> index(std::size_t(side) * side * side, -1);
    auto vertexAt = [&](const int c[3])
    {
        int& slot = index[(std::size_t(c[0]) * side + c[1]) * side + c[2]];
        if (slot < 0)
        {
            const double x = 2.0 * c[0] / n - 1.0;
            const double y = 2.0 * c[1] / n - 1.0;
            const double z = 2.0 * c[2] / n - 1.0;
            const double length = std::sqrt(x * x + y * y + z * z);
            slot = int(mesh.positions.size());
            mesh.positions.push_back({float(x / length), float(y / length), float(z / length)});
        }
        return slot;
    };

    for (int axis = 0; axis < 3; axis++)
    {
        // (u, v, axis) is right-handed, so u then v turns counter-clockwise seen from +axis.
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (int level : {0, n})
        {
            for (int p = 0; p < n; p++)
            {
                for (int q = 0; q < n; q++)
                {
                    const int du[4] = {0, 1, 1, 0};
                    const int dv[4] = {0, 0, 1, 1};
                    int c[4];
                    for (int k = 0; k < 4; k++)
                    {
                        int at[3];
                        at[axis] = level;
                        at[u] = p + du[k];
                        at[v] = q + dv[k];
                        c[k] = vertexAt(at);
                    }
                    // Clockwise from outside: the far face (+axis) runs the cell backwards,
                    // the near face (-axis), seen from below, forwards.
                    const int quad[4] = {c[0], level == n ? c[3] : c[1], c[2],
                                         level == n ? c[1] : c[3]};
                    if (triangles)
                    {
                        const int first[3] = {quad[0], quad[1], quad[2]};
                        const int second[3] = {quad[0], quad[2], quad[3]};
                        addFace(mesh, first, 3);
                        addFace(mesh, second, 3);
                    }
                    else
                    {
                        addFace(mesh, quad, 4);
                    }
                }
            }
        }
    }
    return mesh;
}
