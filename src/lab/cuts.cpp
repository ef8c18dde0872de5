// The triangles each pass of the lab's frame can change a pixel with.
#include "lab/cuts.h"

#include <cmath>

namespace
{
// Cosine below which a triangle counts as turned away from the eye: about 3 degrees past
// edge-on. Nearer edge-on, the GL's window coordinates snapped to its subpixel grid may turn
// a tiny triangle's winding either way.
constexpr double eyeMargin = 0.05;
// Cosine below which a corner's normal points away from the light: its diffuse term is then
// 0, and rounding in the GL's own lighting cannot lift it to a visible level.
constexpr double lightMargin = 1.0e-4;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void towards(const float* from, const Vec3& to, double out[3])
{
    out[0] = double(to.x) - from[0];
    out[1] = double(to.y) - from[1];
    out[2] = double(to.z) - from[2];
}
} // namespace

void trianglesFacingEye(const LabMesh& mesh, const Vec3& eye, std::vector<unsigned>& corners)
{
    corners.clear();
    const std::size_t triangles = mesh.corners.size() / 9;
    for (std::size_t t = 0; t < triangles; t++)
    {
        const float* a = &mesh.corners[9 * t];
        const float* b = a + 3;
        const float* c = a + 6;
        const double ab[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        const double ac[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        const double n[3] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
                             ab[0] * ac[1] - ab[1] * ac[0]};
        double view[3];
        towards(a, eye, view);
        // Counter-clockwise seen from the eye when the eye lies on the side n points to.
        const double side = dot(n, view);
        if (side < -eyeMargin * std::sqrt(dot(n, n) * dot(view, view)))
        {
            continue;
        }
        const unsigned first = unsigned(3 * t);
        corners.insert(corners.end(), {first, first + 1, first + 2});
    }
}

void trianglesLitFrom(const LabMesh& mesh, const std::vector<unsigned>& facingEye,
                      const Vec3& light, std::vector<unsigned>& corners)
{
    corners.clear();
    for (std::size_t k = 0; k + 2 < facingEye.size(); k += 3)
    {
        bool lit = false;
        for (std::size_t j = 0; j < 3 && !lit; j++)
        {
            const std::size_t corner = facingEye[k + j];
            const float* p = &mesh.corners[3 * corner];
            const float* nf = &mesh.normals[3 * corner];
            const double n[3] = {nf[0], nf[1], nf[2]};
            double toLight[3];
            towards(p, light, toLight);
            lit = dot(n, toLight) > -lightMargin * std::sqrt(dot(n, n) * dot(toLight, toLight));
        }
        if (lit)
        {
            corners.insert(corners.end(), {facingEye[k], facingEye[k + 1], facingEye[k + 2]});
        }
    }
}
