// The triangles each pass of the lab's frame can change a pixel with.
#include "lab/core/cuts.h"

#include "shadow/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace
{
// Cosine below which a triangle counts as turned away from the eye: about 3 degrees past
// edge-on. Nearer edge-on, the GL's window coordinates snapped to its subpixel grid may turn
// a tiny triangle's winding either way.
constexpr double eyeMargin = 0.05;
// Cosine below which a corner's normal points away from the light: its diffuse term is then
// 0, and rounding in the GL's own lighting cannot lift it to a visible level.
constexpr double lightMargin = 1.0e-4;

// How far, in pixels, the GL's image of a triangle may lie from this file's and still be
// taken to cover a pixel centre. The GL's own error is far below it: its float transform is
// bounded per corner below (and a corner past a 64th of a pixel keeps its triangle), and
// llvmpipe snaps corners to a 256th of a pixel. A triangle whose corners each move at most
// that far stays inside the one given grown by that distance.
constexpr double pixelMargin = 1.0 / 16.0;
constexpr double cornerErrorLimit = 1.0 / 64.0;
// Unit roundoff of float.
constexpr double floatRoundoff = 1.0 / 16777216.0;

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void towards(const float* from, const Vec3& to, double out[3])
{
    out[0] = double(to.x) - from[0];
    out[1] = double(to.y) - from[1];
    out[2] = double(to.z) - from[2];
}

// Triangle t's counter-clockwise normal, not normalised.
void triangleNormal(const LabMesh& mesh, std::size_t t, double n[3])
{
    const float* a = &mesh.corners[9 * t];
    const float* b = a + 3;
    const float* c = a + 6;
    const double ab[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double ac[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    n[0] = ab[1] * ac[2] - ab[2] * ac[1];
    n[1] = ab[2] * ac[0] - ab[0] * ac[2];
    n[2] = ab[0] * ac[1] - ab[1] * ac[0];
}

// +1 when the eye lies clearly on the side triangle t's counter-clockwise normal points to (the
// GL draws it as a front face), -1 clearly on the other (a back face), 0 when it may be either.
int sideInView(const LabMesh& mesh, std::size_t t, const Vec3& eye)
{
    const float* a = &mesh.corners[9 * t];
    double n[3];
    triangleNormal(mesh, t, n);
    double view[3];
    towards(a, eye, view);
    const double side = dot(n, view);
    const double margin = eyeMargin * std::sqrt(dot(n, n) * dot(view, view));
    return side > margin ? 1 : side < -margin ? -1 : 0;
}

// True when corner's normal, negated when sign is -1, does not point clearly away from light.
bool cornerMayBeLit(const LabMesh& mesh, std::size_t corner, const Vec3& light, int sign)
{
    const float* p = &mesh.corners[3 * corner];
    const float* nf = &mesh.normals[3 * corner];
    const double n[3] = {sign * double(nf[0]), sign * double(nf[1]), sign * double(nf[2])};
    double toLight[3];
    towards(p, light, toLight);
    return dot(n, toLight) > -lightMargin * std::sqrt(dot(n, n) * dot(toLight, toLight));
}

// A view's transform from world space to the window, in double, with the bound of what the
// GL's float arithmetic can add to it.
struct WindowTransform
{
    Matrix4 clip;     // projection times view
    Matrix4 clipSize; // |projection| times |view|: bounds each float sum's terms
    double width = 0.0, height = 0.0;
};

Matrix4 product(const Matrix4& a, const Matrix4& b, bool absolute)
{
    Matrix4 m{};
    for (int c = 0; c < 4; c++)
    {
        for (int r = 0; r < 4; r++)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; k++)
            {
                const double x = a[k * 4 + r] * b[c * 4 + k];
                sum += absolute ? std::fabs(x) : x;
            }
            m[c * 4 + r] = sum;
        }
    }
    return m;
}

// Corner p's window position in x and y, false when it lies near or behind the eye (the GL
// may clip there) or when the GL's float transform of it may stray past cornerErrorLimit.
bool windowPoint(const WindowTransform& t, const float* p, double pw, double out[2])
{
    double v[3], size[3];
    const int rows[3] = {0, 1, 3};
    for (int k = 0; k < 3; k++)
    {
        const int r = rows[k];
        v[k] = t.clip[r] * p[0] + t.clip[4 + r] * p[1] + t.clip[8 + r] * p[2] + t.clip[12 + r] * pw;
        size[k] = t.clipSize[r] * std::fabs(p[0]) + t.clipSize[4 + r] * std::fabs(p[1]) +
                  t.clipSize[8 + r] * std::fabs(p[2]) + t.clipSize[12 + r] * std::fabs(pw);
    }
    const double w = v[2];
    if (!(w > 2.0 * nearPlane))
    {
        return false;
    }
    // The GL rounds both matrices to float, multiplies them and then the corner, each a sum
    // of four products: a dozen roundings of the terms' sizes at most; then the divide and the
    // viewport's scale and offset, a few more.
    const double wError = 12.0 * floatRoundoff * size[2];
    const double half[2] = {0.5 * t.width, 0.5 * t.height};
    for (int a = 0; a < 2; a++)
    {
        const double ndc = v[a] / w;
        const double ndcError =
            (12.0 * floatRoundoff * size[a] + std::fabs(ndc) * wError) / (w - wError) +
            4.0 * floatRoundoff * (std::fabs(ndc) + 1.0);
        out[a] = (ndc + 1.0) * half[a];
        if (!(half[a] * ndcError + 4.0 * floatRoundoff * std::fabs(out[a]) < cornerErrorLimit))
        {
            return false;
        }
    }
    return true;
}

// False only when the triangle of window points p holds no pixel centre of the window even
// grown by pixelMargin.
bool mayCoverPixelCentre(const WindowTransform& t, const double p[3][2])
{
    // The centres i + 0.5 inside the bounds grown by the margin, clamped to the window's.
    int from[2], to[2];
    const double size[2] = {t.width, t.height};
    for (int a = 0; a < 2; a++)
    {
        const double low = std::min({p[0][a], p[1][a], p[2][a]}) - pixelMargin;
        const double high = std::max({p[0][a], p[1][a], p[2][a]}) + pixelMargin;
        from[a] = int(std::max(std::ceil(low - 0.5), 0.0));
        to[a] = int(std::min(std::floor(high - 0.5), size[a] - 1.0));
        if (from[a] > to[a])
        {
            return false;
        }
    }
    // Beyond a few centres, the triangle is large enough to be kept without looking closer.
    if ((to[0] - from[0] + 1) * (to[1] - from[1] + 1) > 4)
    {
        return true;
    }
    const double area =
        (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
    if (area == 0.0)
    {
        return true;
    }
    const double turn = area > 0.0 ? 1.0 : -1.0;
    for (int y = from[1]; y <= to[1]; y++)
    {
        for (int x = from[0]; x <= to[0]; x++)
        {
            const double c[2] = {x + 0.5, y + 0.5};
            bool inside = true;
            // Within pixelMargin of the inner side of each edge's line.
            for (int k = 0; k < 3 && inside; k++)
            {
                const double* u = p[k];
                const double* v = p[(k + 1) % 3];
                const double edge[2] = {v[0] - u[0], v[1] - u[1]};
                const double side = turn * (edge[0] * (c[1] - u[1]) - edge[1] * (c[0] - u[0]));
                inside = side >= 0.0 || side * side <= pixelMargin * pixelMargin *
                                                           (edge[0] * edge[0] + edge[1] * edge[1]);
            }
            if (inside)
            {
                return true;
            }
        }
    }
    return false;
}

// Into corners, in order, the corners of each item 0 .. count - 1 that keep(item, out) takes
// (writing its three corners to out): the items in stretches over the machine's cores, each
// stretch's kept corners a list of its own, then the lists joined in order.
template <class Keep>
void gatherTriangles(std::size_t count, std::vector<unsigned>& corners, const Keep& keep)
{
    const int chunks = int(std::min<std::size_t>(64, (count + 16383) / 16384));
    std::vector<std::vector<unsigned>> parts(static_cast<std::size_t>(chunks));
    const auto stretch = [&](int c) { return count * std::size_t(c) / std::size_t(chunks); };
    if (chunks > 0)
    {
        runChunks(chunks, 0,
                  [&](int c)
                  {
                      std::vector<unsigned>& part = parts[std::size_t(c)];
                      unsigned triangle[3];
                      for (std::size_t i = stretch(c); i < stretch(c + 1); i++)
                      {
                          if (keep(i, triangle))
                          {
                              part.insert(part.end(), triangle, triangle + 3);
                          }
                      }
                  });
    }
    std::size_t total = 0;
    for (const std::vector<unsigned>& part : parts)
    {
        total += part.size();
    }
    corners.clear();
    corners.reserve(total);
    for (const std::vector<unsigned>& part : parts)
    {
        corners.insert(corners.end(), part.begin(), part.end());
    }
}

// Each point's window position (windowPoint), made once for the triangles of a dense mesh
// that share it, on the machine's cores: ok 0 where windowPoint gave none.
struct WindowPoints
{
    std::vector<double> xy;
    std::vector<unsigned char> ok;
};

void placePoints(const std::vector<Vec3>& positions, const WindowTransform& t, WindowPoints& out)
{
    const std::size_t count = positions.size();
    out.xy.resize(2 * count);
    out.ok.resize(count);
    const int chunks = int(std::min<std::size_t>(64, (count + 16383) / 16384));
    runChunks(chunks, 0,
              [&](int c)
              {
                  const std::size_t from = count * std::size_t(c) / std::size_t(chunks);
                  const std::size_t to = count * std::size_t(c + 1) / std::size_t(chunks);
                  for (std::size_t i = from; i < to; i++)
                  {
                      const float p[3] = {positions[i].x, positions[i].y, positions[i].z};
                      out.ok[i] = windowPoint(t, p, 1.0, &out.xy[2 * i]);
                  }
              });
}

// points: stride floats a point (x, y, z, and w when stride is 4, else w = 1), corners[k] the
// number of the point; or, with shared (whose positions[index[corner]] are those very points),
// the window points of shared placed once each.
void keepOnPixelCentres(const float* points, int stride, const Camera& camera, int width,
                        int height, std::vector<unsigned>& corners,
                        const std::vector<Vec3>* shared = nullptr,
                        const std::vector<int>* index = nullptr)
{
    WindowTransform t;
    const Matrix4 view = viewMatrix(camera);
    const Matrix4 projection = infiniteProjection(double(width) / double(height));
    t.clip = product(projection, view, false);
    t.clipSize = product(projection, view, true);
    t.width = width;
    t.height = height;
    // Worth placing every point once when the corners outnumber them.
    WindowPoints placed;
    const bool once = shared && corners.size() > 2 * shared->size();
    if (once)
    {
        placePoints(*shared, t, placed);
    }
    const auto cover = [&](const unsigned* corner)
    {
        double p[3][2];
        for (int k = 0; k < 3; k++)
        {
            if (once)
            {
                const std::size_t i = std::size_t((*index)[corner[k]]);
                if (!placed.ok[i])
                {
                    return true;
                }
                p[k][0] = placed.xy[2 * i];
                p[k][1] = placed.xy[2 * i + 1];
                continue;
            }
            const float* point = points + std::size_t(stride) * corner[k];
            if (!windowPoint(t, point, stride == 4 ? double(point[3]) : 1.0, p[k]))
            {
                return true;
            }
        }
        return mayCoverPixelCentre(t, p);
    };
    // In chunks over the machine's cores, each kept in place within its own stretch, then the
    // stretches closed up in order.
    const std::size_t triangles = corners.size() / 3;
    const int chunks = int(std::min<std::size_t>(64, (triangles + 16383) / 16384));
    std::vector<std::size_t> kept(std::size_t(chunks) + 1, 0);
    const auto stretch = [&](int c) { return triangles * std::size_t(c) / std::size_t(chunks); };
    runChunks(chunks, 0,
              [&](int c)
              {
                  std::size_t to = 3 * stretch(c);
                  for (std::size_t k = 3 * stretch(c); k < 3 * stretch(c + 1); k += 3)
                  {
                      if (cover(&corners[k]))
                      {
                          corners[to++] = corners[k];
                          corners[to++] = corners[k + 1];
                          corners[to++] = corners[k + 2];
                      }
                  }
                  kept[std::size_t(c)] = to - 3 * stretch(c);
              });
    std::size_t end = 0;
    for (int c = 0; c < chunks; c++)
    {
        const auto from = corners.begin() + long(3 * stretch(c));
        std::copy(from, from + long(kept[std::size_t(c)]), corners.begin() + long(end));
        end += kept[std::size_t(c)];
    }
    corners.resize(end);
}
} // namespace

void keepTrianglesOnPixelCentres(const LabMesh& mesh, const Camera& camera, int width, int height,
                                 std::vector<unsigned>& corners)
{
    // Corner k of the mesh is position shadow.triangles[k], bit for bit (makeLabScene's mesh;
    // one made otherwise has its corners placed one by one).
    const bool indexed = mesh.shadow.triangles.size() * 3 == mesh.corners.size();
    keepOnPixelCentres(mesh.corners.data(), 3, camera, width, height, corners,
                       indexed ? &mesh.shadow.positions : nullptr,
                       indexed ? &mesh.shadow.triangles : nullptr);
}

void keepHomogeneousTrianglesOnPixelCentres(const std::vector<float>& points, const Camera& camera,
                                            int width, int height, std::vector<unsigned>& corners)
{
    keepOnPixelCentres(points.data(), 4, camera, width, height, corners);
}

void trianglesFacingEye(const LabMesh& mesh, const Vec3& eye, std::vector<unsigned>& corners)
{
    gatherTriangles(mesh.corners.size() / 9, corners,
                    [&](std::size_t t, unsigned out[3])
                    {
                        const unsigned first = unsigned(3 * t);
                        out[0] = first;
                        out[1] = first + 1;
                        out[2] = first + 2;
                        return sideInView(mesh, t, eye) >= 0;
                    });
}

void trianglesLitFrom(const LabMesh& mesh, const std::vector<unsigned>& facingEye,
                      const Vec3& light, std::vector<unsigned>& corners)
{
    // Read whole before corners is written: the two may be one list.
    std::vector<unsigned> lit;
    gatherTriangles(facingEye.size() / 3, lit,
                    [&](std::size_t k, unsigned out[3])
                    {
                        bool may = false;
                        for (std::size_t j = 0; j < 3; j++)
                        {
                            out[j] = facingEye[3 * k + j];
                            may = may || cornerMayBeLit(mesh, out[j], light, 1);
                        }
                        return may;
                    });
    corners.swap(lit);
}

void sheetTrianglesLitFrom(const LabMesh& mesh, const Vec3& eye, const Vec3& light,
                           std::vector<unsigned>& corners)
{
    gatherTriangles(mesh.corners.size() / 9, corners,
                    [&](std::size_t t, unsigned out[3])
                    {
                        const int side = sideInView(mesh, t, eye);
                        const unsigned first = unsigned(3 * t);
                        bool lit = side == 0;
                        for (unsigned k = 0; k < 3; k++)
                        {
                            out[k] = first + k;
                            lit = lit || cornerMayBeLit(mesh, first + k, light, side);
                        }
                        return lit;
                    });
}

void groupTriangles(const LabMesh& mesh, TriangleGroups& groups)
{
    groupTrianglesByPlace(mesh, groups.triangles);
    const std::size_t count =
        (groups.triangles.size() + seenGroupTriangles - 1) / seenGroupTriangles;
    groups.bounds.assign(count, TriangleGroups::Bound{});
    runChunks(int(std::min<std::size_t>(64, count)), 0,
              [&](int c)
              {
                  const int chunks = int(std::min<std::size_t>(64, count));
                  for (std::size_t g = count * std::size_t(c) / std::size_t(chunks);
                       g < count * std::size_t(c + 1) / std::size_t(chunks); g++)
                  {
                      const std::size_t from = g * seenGroupTriangles;
                      const std::size_t to =
                          std::min(groups.triangles.size(), from + seenGroupTriangles);
                      TriangleGroups::Bound& b = groups.bounds[g];
                      // The ball: about the first corners' box centre, out to the farthest.
                      double low[3] = {INFINITY, INFINITY, INFINITY};
                      double high[3] = {-INFINITY, -INFINITY, -INFINITY};
                      double sum[3] = {0.0, 0.0, 0.0};
                      bool normals = true;
                      for (std::size_t k = from; k < to; k++)
                      {
                          const std::size_t t = groups.triangles[k];
                          const float* a = &mesh.corners[9 * t];
                          double n[3];
                          triangleNormal(mesh, t, n);
                          const double length = std::sqrt(dot(n, n));
                          normals = normals && length > 0.0 && std::isfinite(length);
                          for (int i = 0; i < 3; i++)
                          {
                              low[i] = std::min(low[i], double(a[i]));
                              high[i] = std::max(high[i], double(a[i]));
                              sum[i] += length > 0.0 ? n[i] / length : 0.0;
                          }
                      }
                      double radius = 0.0;
                      for (int i = 0; i < 3; i++)
                      {
                          b.centre[i] = 0.5 * (low[i] + high[i]);
                      }
                      const double axisLength = std::sqrt(dot(sum, sum));
                      double spread = 0.0;
                      for (std::size_t k = from; k < to; k++)
                      {
                          const std::size_t t = groups.triangles[k];
                          const float* a = &mesh.corners[9 * t];
                          double off[3];
                          for (int i = 0; i < 3; i++)
                          {
                              off[i] = double(a[i]) - b.centre[i];
                          }
                          radius = std::max(radius, std::sqrt(dot(off, off)));
                          if (axisLength > 0.0)
                          {
                              double n[3];
                              triangleNormal(mesh, t, n);
                              const double along =
                                  dot(n, sum) / (std::sqrt(dot(n, n)) * axisLength);
                              spread = std::max(spread, std::acos(std::clamp(along, -1.0, 1.0)));
                          }
                      }
                      // A little wider than measured, for the roundings of the measuring.
                      b.radius = radius * (1.0 + 1e-9) + 1e-12;
                      for (int i = 0; i < 3; i++)
                      {
                          b.axis[i] = axisLength > 0.0 ? sum[i] / axisLength : 0.0;
                      }
                      b.spread = normals && axisLength > 0.0 ? spread + 1e-9 : 4.0;
                  }
              });
    groups.meshSerial = mesh.serial;
}

void trianglesFacingEye(const LabMesh& mesh, const TriangleGroups& groups, const Vec3& eye,
                        std::vector<unsigned>& corners)
{
    // A triangle is left out when the angle between its normal and the way to the eye from its
    // first corner is past acos(-eyeMargin); a group's angles all lie within its cone's spread
    // and its ball's angular radius of the angle between the axis and the way to the ball's
    // centre. Decided whole only that much and a thousandth of a radian clear of the line.
    const double line = std::acos(-eyeMargin);
    const double clear = 1e-3;
    const std::size_t triangles = mesh.corners.size() / 9;
    std::vector<unsigned char> keep(triangles);
    const std::size_t count = groups.bounds.size();
    const int chunks = int(std::min<std::size_t>(64, count));
    runChunks(
        chunks, 0,
        [&](int c)
        {
            for (std::size_t g = count * std::size_t(c) / std::size_t(chunks);
                 g < count * std::size_t(c + 1) / std::size_t(chunks); g++)
            {
                const TriangleGroups::Bound& b = groups.bounds[g];
                const double d[3] = {double(eye.x) - b.centre[0], double(eye.y) - b.centre[1],
                                     double(eye.z) - b.centre[2]};
                const double distance = std::sqrt(dot(d, d));
                int whole = 0; // 1 all kept, -1 all left out, 0 each its own
                if (b.spread < 3.0 && distance > 2.0 * b.radius && distance > 0.0)
                {
                    const double angle =
                        std::acos(std::clamp(dot(b.axis, d) / distance, -1.0, 1.0));
                    const double wide = b.spread + std::asin(b.radius / distance);
                    whole = angle + wide < line - clear ? 1 : angle - wide > line + clear ? -1 : 0;
                }
                const std::size_t from = g * seenGroupTriangles;
                const std::size_t to = std::min(groups.triangles.size(), from + seenGroupTriangles);
                for (std::size_t k = from; k < to; k++)
                {
                    const std::size_t t = groups.triangles[k];
                    keep[t] = whole != 0 ? whole > 0 : sideInView(mesh, t, eye) >= 0;
                }
            }
        });
    gatherTriangles(triangles, corners,
                    [&](std::size_t t, unsigned out[3])
                    {
                        const unsigned first = unsigned(3 * t);
                        out[0] = first;
                        out[1] = first + 1;
                        out[2] = first + 2;
                        return keep[t] != 0;
                    });
}

void trianglesMayBeLit(const LabMesh& mesh, const Vec3& light, std::vector<unsigned char>& sides)
{
    const std::size_t triangles = mesh.corners.size() / 9;
    sides.resize(triangles);
    const int chunks = int(std::min<std::size_t>(64, (triangles + 16383) / 16384));
    runChunks(chunks, 0,
              [&](int c)
              {
                  for (std::size_t t = triangles * std::size_t(c) / std::size_t(chunks);
                       t < triangles * std::size_t(c + 1) / std::size_t(chunks); t++)
                  {
                      bool front = false, back = false;
                      for (std::size_t k = 3 * t; k < 3 * t + 3; k++)
                      {
                          front = front || cornerMayBeLit(mesh, k, light, 1);
                          back = back || cornerMayBeLit(mesh, k, light, -1);
                      }
                      sides[t] = (unsigned char)((front ? 1 : 0) | (back ? 2 : 0));
                  }
              });
}

void trianglesLitFrom(const std::vector<unsigned char>& sides,
                      const std::vector<unsigned>& facingEye, std::vector<unsigned>& corners)
{
    std::vector<unsigned> lit;
    gatherTriangles(facingEye.size() / 3, lit,
                    [&](std::size_t k, unsigned out[3])
                    {
                        for (std::size_t j = 0; j < 3; j++)
                        {
                            out[j] = facingEye[3 * k + j];
                        }
                        return (sides[out[0] / 3] & 1) != 0;
                    });
    corners.swap(lit);
}

void sheetTrianglesLitFrom(const LabMesh& mesh, const std::vector<unsigned char>& sides,
                           const Vec3& eye, std::vector<unsigned>& corners)
{
    gatherTriangles(mesh.corners.size() / 9, corners,
                    [&](std::size_t t, unsigned out[3])
                    {
                        const unsigned first = unsigned(3 * t);
                        for (unsigned k = 0; k < 3; k++)
                        {
                            out[k] = first + k;
                        }
                        const int side = sideInView(mesh, t, eye);
                        return side == 0 || (sides[t] & (side > 0 ? 1 : 2)) != 0;
                    });
}

void groupTrianglesByPlace(const LabMesh& mesh, std::vector<unsigned>& triangles)
{
    const std::size_t count = mesh.corners.size() / 9;
    const float low[3] = {mesh.box.min.x, mesh.box.min.y, mesh.box.min.z};
    const float high[3] = {mesh.box.max.x, mesh.box.max.y, mesh.box.max.z};
    std::vector<std::pair<std::uint32_t, unsigned>> keyed(count);
    for (std::size_t t = 0; t < count; t++)
    {
        std::uint32_t code = 0;
        for (int a = 0; a < 3; a++)
        {
            const float* c = &mesh.corners[9 * t + std::size_t(a)];
            const double centre = (double(c[0]) + c[3] + c[6]) / 3.0;
            const double side = double(high[a]) - low[a];
            const double at = side > 0.0 ? (centre - low[a]) / side : 0.0;
            const std::uint32_t cell = std::uint32_t(std::clamp(at * 1024.0, 0.0, 1023.0));
            // Bit k of the cell to bit 3k + a of the code.
            for (int k = 0; k < 10; k++)
            {
                code |= ((cell >> k) & 1u) << (3 * k + a);
            }
        }
        keyed[t] = {code, unsigned(t)};
    }
    std::sort(keyed.begin(), keyed.end());
    triangles.resize(count);
    for (std::size_t k = 0; k < count; k++)
    {
        triangles[k] = keyed[k].second;
    }
}

void keepSeenTriangles(const std::vector<unsigned char>& seen, std::vector<unsigned>& corners)
{
    std::size_t kept = 0;
    for (std::size_t k = 0; k + 2 < corners.size(); k += 3)
    {
        if (seen[corners[k] / 3])
        {
            corners[kept++] = corners[k];
            corners[kept++] = corners[k + 1];
            corners[kept++] = corners[k + 2];
        }
    }
    corners.resize(kept);
}

void seenCorners(const std::vector<unsigned char>& seen, std::vector<unsigned>& corners)
{
    corners.clear();
    for (std::size_t t = 0; t < seen.size(); t++)
    {
        if (seen[t])
        {
            const unsigned first = unsigned(3 * t);
            corners.insert(corners.end(), {first, first + 1, first + 2});
        }
    }
}

bool shadowScissor(const Camera& camera, int width, int height, const Bounds& box,
                   const Vec3& light, PixelRect& out)
{
    if (!(double(light.y) > double(box.max.y)))
    {
        return false;
    }
    // The floor's shadow of any point of the box above it lies within the convex hull of the
    // shadows of the corners of the box's part above the floor: the box and those 8 floor
    // points hold every receiver the volume can reach.
    const double bottom = std::max(double(box.min.y), 0.0);
    double points[16][3];
    int n = 0;
    for (int k = 0; k < 8; k++)
    {
        const double x = (k & 1) ? box.max.x : box.min.x;
        const double y = (k & 2) ? box.max.y : box.min.y;
        const double z = (k & 4) ? box.max.z : box.min.z;
        points[n][0] = x;
        points[n][1] = y;
        points[n][2] = z;
        n++;
        const double above = (k & 2) ? std::max(double(box.max.y), 0.0) : bottom;
        const double t = double(light.y) / (double(light.y) - above);
        points[n][0] = double(light.x) + (x - light.x) * t;
        points[n][1] = 0.0;
        points[n][2] = double(light.z) + (z - light.z) * t;
        n++;
    }

    const Matrix4 view = viewMatrix(camera);
    const Matrix4 projection = infiniteProjection(double(width) / double(height));
    double low[2] = {INFINITY, INFINITY};
    double high[2] = {-INFINITY, -INFINITY};
    for (const double* p : points)
    {
        double eye[4], clip[4];
        for (int r = 0; r < 4; r++)
        {
            eye[r] = view[r] * p[0] + view[4 + r] * p[1] + view[8 + r] * p[2] + view[12 + r];
        }
        for (int r = 0; r < 4; r++)
        {
            clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] +
                      projection[8 + r] * eye[2] + projection[12 + r] * eye[3];
        }
        // Behind the eye or in its plane, a point's image is not where the hull's image ends.
        if (!(clip[3] > 0.0))
        {
            return false;
        }
        for (int a = 0; a < 2; a++)
        {
            low[a] = std::min(low[a], clip[a] / clip[3]);
            high[a] = std::max(high[a], clip[a] / clip[3]);
        }
    }

    // Every point with w > 0: the hull's image is the hull of the points' images.
    const int size[2] = {width, height};
    int from[2], to[2];
    for (int a = 0; a < 2; a++)
    {
        const double lowPixel = (low[a] + 1.0) * 0.5 * size[a];
        const double highPixel = (high[a] + 1.0) * 0.5 * size[a];
        from[a] = int(std::clamp(std::floor(lowPixel) - 1.0, 0.0, double(size[a])));
        to[a] = int(std::clamp(std::ceil(highPixel) + 1.0, 0.0, double(size[a])));
    }
    out = {from[0], from[1], to[0] - from[0], to[1] - from[1]};
    return true;
}
