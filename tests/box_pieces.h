// Closed meshes of separate pieces, each wound its own way: the fixtures of pieces wound apart
// (boxes, and boxes beside a frame), a box inside a box, and a hollow shell.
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

// Box b's 8 positions appended (x + 2 y + 4 z of its corner, 0 at min) and its 6 quads, in
// the order -x, +x, -y, +y, -z, +z.
inline void addBox(Mesh& mesh, const BoxPiece& box)
{
    static const int quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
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

// The boxes as one mesh, box b from position 8 b and polygon 6 b.
inline Mesh boxPieces(const std::vector<BoxPiece>& boxes)
{
    Mesh mesh;
    for (const BoxPiece& box : boxes)
    {
        addBox(mesh, box);
    }
    return mesh;
}

// A square frame round the y axis, |x|, |z| <= 1 outside and >= 0.6 inside, 0 <= y <= 0.4: one
// closed piece of 16 quads with a hole through it, wound counter-clockwise seen from outside
// or clockwise. Seen from above (x to the right, z down the page):
//   0 +-----------+ 1     corners j = 0..3 at (-1, -1), (1, -1), (1, 1), (-1, 1) in (x, z),
//     |  +-----+  |       outer ring o, inner ring i (times 0.6), bottom b and top t:
//     |  | hole|  |       position 8 L + 4 q + j, L 0 bottom 1 top, q 0 outer 1 inner.
//     |  +-----+  |
//   3 +-----------+ 2
inline void addFrame(Mesh& mesh, bool ccw)
{
    const float corner[4][2] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    const int first = int(mesh.positions.size());
    for (int level = 0; level < 2; level++)
    {
        for (int ring = 0; ring < 2; ring++)
        {
            const float scale = ring == 0 ? 1.0f : 0.6f;
            for (const auto& xz : corner)
            {
                mesh.positions.push_back({xz[0] * scale, level * 0.4f, xz[1] * scale});
            }
        }
    }
    const auto at = [first](int level, int ring, int j)
    { return first + 8 * level + 4 * ring + j % 4; };
    for (int j = 0; j < 4; j++)
    {
        const int quads[4][4] = {
            {at(1, 0, j), at(1, 1, j), at(1, 1, j + 1), at(1, 0, j + 1)}, // top
            {at(0, 0, j), at(0, 0, j + 1), at(0, 1, j + 1), at(0, 1, j)}, // bottom
            {at(0, 0, j), at(1, 0, j), at(1, 0, j + 1), at(0, 0, j + 1)}, // outer wall
            {at(0, 1, j), at(0, 1, j + 1), at(1, 1, j + 1), at(1, 1, j)}, // inner wall
        };
        for (const auto& quad : quads)
        {
            int c[4] = {quad[0], quad[1], quad[2], quad[3]};
            if (!ccw)
            {
                std::reverse(c + 1, c + 4);
            }
            addFace(mesh, c, 4);
        }
    }
}

// A grate: the frame wound as given, a box resting in its hole and a box on either side, the
// boxes counter-clockwise; their volume (2.108) outweighs the frame's (1.024). Polygons 0..15
// are the frame's, then 6 per box.
inline Mesh grate(bool frameCcw)
{
    Mesh mesh;
    addFrame(mesh, frameCcw);
    addBox(mesh, {{-0.3f, 0.0f, -0.3f}, {0.3f, 0.3f, 0.3f}, true});
    addBox(mesh, {{1.5f, 0.0f, -0.5f}, {2.5f, 1.0f, 0.5f}, true});
    addBox(mesh, {{-2.5f, 0.0f, -0.5f}, {-1.5f, 1.0f, 0.5f}, true});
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
