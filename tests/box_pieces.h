// Closed meshes of separate boxes, each wound its own way: the fixtures of pieces wound apart,
// a box inside a box, and a hollow shell.
#pragma once

#include "scene/mesh.h"

#include <algorithm>
#include <vector>

// One box piece: its corners, and whether its quads turn counter-clockwise seen from outside
// the box (positive volume) or clockwise.
struct BoxPiece
{
    Vec3 min, max;
    bool ccw;
};

// The boxes as one mesh, box b's 8 positions from 8 b (x + 2 y + 4 z of its corner, 0 at min)
// and its 6 quads from polygon 6 b, in the order -x, +x, -y, +y, -z, +z.
inline Mesh boxPieces(const std::vector<BoxPiece>& boxes)
{
    static const int quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    Mesh mesh;
    for (const BoxPiece& box : boxes)
    {
        const int first = int(mesh.positions.size());
        for (int i = 0; i < 8; i++)
        {
            mesh.positions.push_back({i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                                      i & 4 ? box.max.z : box.min.z});
        }
        for (const auto& quad : quads)
        {
            int c[4];
            for (int k = 0; k < 4; k++)
            {
                c[k] = first + quad[k];
            }
            if (!box.ccw)
            {
                // Reversed behind the first corner, as reversed() does.
                std::reverse(c + 1, c + 4);
            }
            addFace(mesh, c, 4);
        }
    }
    return mesh;
}

// Two boxes wound counter-clockwise beside a smaller one between them wound clockwise: the
// mesh's volume is positive, and the small box's negative.
inline std::vector<BoxPiece> woundApart(bool smallCcw)
{
    return {{{-3.0f, 0.0f, -1.0f}, {-1.0f, 2.0f, 1.0f}, true},
            {{1.0f, 0.0f, -1.0f}, {3.0f, 2.0f, 1.0f}, true},
            {{-0.6f, 0.0f, -0.6f}, {0.6f, 1.2f, 0.6f}, smallCcw}};
}

// A box of side 2 with a box of side 1.2 at its centre, each wound as given.
inline std::vector<BoxPiece> boxInBox(bool outerCcw, bool innerCcw)
{
    return {{{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, outerCcw},
            {{-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}, innerCcw}};
}
