// Which side quads the eye sees nearly edge-on.
#include "shadow/thin_sides.h"

#include <algorithm>
#include <cmath>

namespace
{
// How thin the triangle of clip-space corners a, b, c (x, y, w each) is: |det| over the
// product of the corners' lengths. The determinant's sign is the triangle's facing wherever
// its corners lie, in front of the eye or behind it; only its size near 0 is in doubt.
double thinness(const double* a, const double* b, const double* c)
{
    const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                       a[2] * (b[0] * c[1] - b[1] * c[0]);
    const double lengths =
        std::hypot(a[0], a[1], a[2]) * std::hypot(b[0], b[1], b[2]) * std::hypot(c[0], c[1], c[2]);
    return lengths > 0.0 ? std::fabs(det) / lengths : 0.0;
}
} // namespace

void findThinSides(const std::vector<float>& sides, const Camera& camera, double aspect,
                   std::vector<int>& thin)
{
    const Matrix4 view = viewMatrix(camera);
    const Matrix4 projection = infiniteProjection(aspect);
    // Only clip x, y and w decide what a triangle covers and which way it faces.
    double clip[3][4];
    const int rows[3] = {0, 1, 3};
    for (int r = 0; r < 3; r++)
    {
        for (int c = 0; c < 4; c++)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; k++)
            {
                sum += projection[std::size_t(k * 4 + rows[r])] * view[std::size_t(c * 4 + k)];
            }
            clip[r][c] = sum;
        }
    }
    const std::size_t quads = sides.size() / 16;
    for (std::size_t q = 0; q < quads; q++)
    {
        double corner[4][3];
        for (int k = 0; k < 4; k++)
        {
            const float* p = sides.data() + 16 * q + 4 * std::size_t(k);
            for (int r = 0; r < 3; r++)
            {
                corner[k][r] =
                    clip[r][0] * p[0] + clip[r][1] * p[1] + clip[r][2] * p[2] + clip[r][3] * p[3];
            }
        }
        // A GL may split the quad along either diagonal.
        const double least = std::min(
            {thinness(corner[0], corner[1], corner[2]), thinness(corner[0], corner[2], corner[3]),
             thinness(corner[0], corner[1], corner[3]), thinness(corner[1], corner[2], corner[3])});
        if (least < thinSideLimit)
        {
            thin.push_back(int(q));
        }
    }
}
