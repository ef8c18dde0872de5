// Ray-cast truth: primary rays through Embree and the analytic floor, then one shadow ray each.
#include "truth/truth.h"

#include "scene/triangulate.h"
#include "scene/winding.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace
{
struct Vec3d
{
    double x, y, z;
};

Vec3d operator-(const Vec3d& a, const Vec3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3d operator+(const Vec3d& a, const Vec3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3d operator*(const Vec3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const Vec3d& a, const Vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3d cross(const Vec3d& a, const Vec3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3d widen(const Vec3& v) { return {v.x, v.y, v.z}; }

// How far along the unit normal a shadow ray starts, so it does not hit the surface it leaves.
constexpr double shadowRayOffset = 1e-4;
} // namespace

struct TruthScene
{
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;
    // Outward normal of each triangle, by Embree primitive id; not of unit length.
    std::vector<Vec3d> normals;
    // n . p of each triangle's corners, n its normal: the side of its plane a light lies on is
    // n . light - offset, decided by the plane and not by a hit point rounded off it.
    std::vector<double> offsets;
    // A set of sheets: primary rays see either side, and the side seen is the one lit.
    bool bothSides = false;
};

void TruthSceneFree::operator()(TruthScene* scene) const
{
    if (scene->scene != nullptr)
    {
        rtcReleaseScene(scene->scene);
    }
    if (scene->device != nullptr)
    {
        rtcReleaseDevice(scene->device);
    }
    delete scene;
}

TruthScenePtr makeTruthScene(const Mesh& mesh, Orientation orientation)
{
    TruthScenePtr truth(new TruthScene);
    truth->device = rtcNewDevice(nullptr);
    if (truth->device == nullptr ||
        rtcGetDeviceProperty(truth->device, RTC_DEVICE_PROPERTY_BACKFACE_CULLING_ENABLED) != 0 ||
        rtcGetDeviceProperty(truth->device, RTC_DEVICE_PROPERTY_FILTER_FUNCTION_SUPPORTED) == 0)
    {
        return nullptr;
    }

    // Wound and split as the lab's shadow mesh is (makeShadowMesh), so each hit names the
    // triangle GL rasterised there and its normal. Each closed piece faces out of the solid by
    // itself: one orientation of the whole would turn a piece wound apart inside out. The wound
    // copy and the split are gone before Embree builds its hierarchy, the peak.
    std::vector<unsigned> indices;
    {
        const Winding outward = orientation == Orientation::none ? Winding{} : windOutward(mesh);
        std::vector<int> corners = outward.wound ? outward.mesh.faceCorners : mesh.faceCorners;
        if (!outward.wound && orientation == Orientation::outwardCw)
        {
            for (int f = 0; f < mesh.faceCount(); f++)
            {
                std::reverse(corners.begin() + mesh.faceStarts[std::size_t(f)] + 1,
                             corners.begin() + mesh.faceStarts[std::size_t(f) + 1]);
            }
        }
        const Triangulation split = triangulate(mesh.positions, mesh.faceStarts, corners);
        indices.assign(split.triangles.begin(), split.triangles.end());
    }
    truth->normals.reserve(indices.size() / 3);
    truth->offsets.reserve(indices.size() / 3);
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const Vec3d a = widen(mesh.positions[indices[t]]);
        const Vec3d b = widen(mesh.positions[indices[t + 1]]);
        const Vec3d d = widen(mesh.positions[indices[t + 2]]);
        truth->normals.push_back(cross(b - a, d - a));
        truth->offsets.push_back(dot(truth->normals.back(), a));
    }
    truth->bothSides = orientation == Orientation::none;

    // Robust traversal, so no ray slips through the shared edge of two triangles; the context
    // filter lets primary rays cull back faces while shadow rays see both sides.
    truth->scene = rtcNewScene(truth->device);
    if (truth->scene == nullptr)
    {
        return nullptr;
    }
    rtcSetSceneFlags(truth->scene, RTC_SCENE_FLAG_ROBUST | RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION);
    if (!truth->normals.empty())
    {
        RTCGeometry geometry = rtcNewGeometry(truth->device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vertices = static_cast<float*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                    3 * sizeof(float), mesh.positions.size()));
        auto* triangles = static_cast<unsigned*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                    3 * sizeof(unsigned), truth->normals.size()));
        if (vertices != nullptr && triangles != nullptr)
        {
            for (std::size_t i = 0; i < mesh.positions.size(); i++)
            {
                vertices[3 * i + 0] = mesh.positions[i].x;
                vertices[3 * i + 1] = mesh.positions[i].y;
                vertices[3 * i + 2] = mesh.positions[i].z;
            }
            std::copy(indices.begin(), indices.end(), triangles);
            rtcCommitGeometry(geometry);
            rtcAttachGeometry(truth->scene, geometry);
        }
        rtcReleaseGeometry(geometry);
    }
    // Embree holds its own copy.
    std::vector<unsigned>().swap(indices);
    rtcCommitScene(truth->scene);
    if (rtcGetDeviceError(truth->device) != RTC_ERROR_NONE)
    {
        return nullptr;
    }
    return truth;
}

namespace
{
// Embree hands the filter the context it was given: the primary ray's own data sits behind it.
struct PrimaryContext
{
    RTCIntersectContext context; // first, so a pointer to it is a pointer to the whole
    const std::vector<Vec3d>* normals;
    Vec3d direction; // in double, as the normals are
};

// GL culls a face whose outward side looks away from the eye: the primary ray passes through it.
void skipBackFaces(const RTCFilterFunctionNArguments* args)
{
    const auto* primary = reinterpret_cast<const PrimaryContext*>(args->context);
    for (unsigned i = 0; i < args->N; i++)
    {
        const unsigned id = RTCHitN_primID(args->hit, args->N, i);
        if (args->valid[i] != 0 && dot((*primary->normals)[id], primary->direction) >= 0.0)
        {
            args->valid[i] = 0;
        }
    }
}

// The distance along the ray to the floor's top side, or infinity when the ray misses it.
double floorDistance(const Ray& ray)
{
    if (!(ray.direction[1] < 0.0 && ray.origin[1] > 0.0))
    {
        return INFINITY;
    }
    const double t = -ray.origin[1] / ray.direction[1];
    const double x = ray.origin[0] + t * ray.direction[0];
    const double z = ray.origin[2] + t * ray.direction[2];
    if (std::abs(x) > floorHalfSide || std::abs(z) > floorHalfSide)
    {
        return INFINITY;
    }
    return t;
}

// The distance along the ray to the first mesh triangle facing it, or infinity; its normal in id.
double meshDistance(const TruthScene& truth, const Ray& ray, unsigned& id)
{
    PrimaryContext primary;
    rtcInitIntersectContext(&primary.context);
    primary.context.filter = truth.bothSides ? nullptr : skipBackFaces;
    primary.normals = &truth.normals;
    primary.direction = {ray.direction[0], ray.direction[1], ray.direction[2]};

    RTCRayHit hit{};
    hit.ray.org_x = float(ray.origin[0]);
    hit.ray.org_y = float(ray.origin[1]);
    hit.ray.org_z = float(ray.origin[2]);
    hit.ray.dir_x = float(ray.direction[0]);
    hit.ray.dir_y = float(ray.direction[1]);
    hit.ray.dir_z = float(ray.direction[2]);
    hit.ray.tnear = 0.0f;
    hit.ray.tfar = INFINITY;
    hit.ray.mask = ~0u;
    hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(truth.scene, &primary.context, &hit);
    if (hit.hit.geomID == RTC_INVALID_GEOMETRY_ID)
    {
        return INFINITY;
    }
    id = hit.hit.primID;
    return hit.ray.tfar;
}

// Whether the light reaches point p of a surface with outward normal n (of any length), whose
// plane is n . x = offset.
bool lightReaches(const TruthScene& truth, const Vec3d& p, const Vec3d& n, double offset,
                  const Vec3d& light)
{
    if (dot(n, light) - offset <= 0.0)
    {
        return false;
    }
    const Vec3d start = p + n * (shadowRayOffset / std::sqrt(dot(n, n)));
    const Vec3d toLight = light - start;

    // No filter: a shadow ray is stopped by either side of a triangle.
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRay ray{};
    ray.org_x = float(start.x);
    ray.org_y = float(start.y);
    ray.org_z = float(start.z);
    ray.dir_x = float(toLight.x);
    ray.dir_y = float(toLight.y);
    ray.dir_z = float(toLight.z);
    ray.tnear = 0.0f;
    ray.tfar = 1.0f; // the light itself
    ray.mask = ~0u;
    rtcOccluded1(truth.scene, &context, &ray);
    // Embree marks a ray that met anything by setting tfar to minus infinity.
    return ray.tfar >= 0.0f;
}

// What one pixel sees and whether the light reaches it, with the triangle seen and the hit
// point and normal the shadow ray leaves from.
struct PixelHit
{
    unsigned char surface = surfaceNone;
    unsigned char lit = maskUnseen;
    int triangle = -1;
    Vec3d point{}, normal{};
    double offset = 0.0;
};

PixelHit castPixel(const TruthScene& truth, const Camera& camera, int width, int height,
                   const Vec3d& light, int px, int py)
{
    PixelHit out;
    const Ray ray = pixelRay(camera, width, height, px, py);
    unsigned id = 0;
    const double tMesh = meshDistance(truth, ray, id);
    const double tFloor = floorDistance(ray);
    const double t = std::min(tMesh, tFloor);
    if (t == INFINITY)
    {
        return out;
    }
    const Vec3d origin = {ray.origin[0], ray.origin[1], ray.origin[2]};
    const Vec3d direction = {ray.direction[0], ray.direction[1], ray.direction[2]};
    const Vec3d p = origin + direction * t;
    const bool onMesh = tMesh <= tFloor;
    Vec3d n = onMesh ? truth.normals[id] : Vec3d{0.0, 1.0, 0.0};
    double offset = onMesh ? truth.offsets[id] : 0.0;
    // A sheet seen from behind shows its other side, which faces the other way.
    if (onMesh && truth.bothSides && dot(n, direction) > 0.0)
    {
        n = n * -1.0;
        offset = -offset;
    }
    out.surface = onMesh ? surfaceMesh : surfaceFloor;
    out.lit = lightReaches(truth, p, n, offset, light) ? maskLit : maskShadow;
    out.triangle = onMesh ? int(id) : -1;
    out.point = p;
    out.normal = n;
    out.offset = offset;
    return out;
}

void castRow(const TruthScene& truth, const Camera& camera, const Vec3d& light, int py,
             TruthImage& image)
{
    for (int px = 0; px < image.width; px++)
    {
        const std::size_t i = std::size_t(py) * std::size_t(image.width) + std::size_t(px);
        const PixelHit hit = castPixel(truth, camera, image.width, image.height, light, px, py);
        image.surface[i] = hit.surface;
        image.lit[i] = hit.lit;
    }
}

// The first triangle (either side) the shadow ray from p, of normal n, meets on its way to the
// light, or -1.
int firstBlocker(const TruthScene& truth, const Vec3d& p, const Vec3d& n, const Vec3d& light)
{
    const Vec3d start = p + n * (shadowRayOffset / std::sqrt(dot(n, n)));
    const Vec3d toLight = light - start;
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit hit{};
    hit.ray.org_x = float(start.x);
    hit.ray.org_y = float(start.y);
    hit.ray.org_z = float(start.z);
    hit.ray.dir_x = float(toLight.x);
    hit.ray.dir_y = float(toLight.y);
    hit.ray.dir_z = float(toLight.z);
    hit.ray.tnear = 0.0f;
    hit.ray.tfar = 1.0f;
    hit.ray.mask = ~0u;
    hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(truth.scene, &context, &hit);
    return hit.hit.geomID == RTC_INVALID_GEOMETRY_ID ? -1 : int(hit.hit.primID);
}
} // namespace

TruthImage castTruth(const TruthScene& scene, const Camera& camera, int width, int height,
                     const Vec3& light, int threads)
{
    TruthImage image;
    if (width < 1 || height < 1)
    {
        return image;
    }
    image.width = width;
    image.height = height;
    image.surface.resize(std::size_t(width) * std::size_t(height));
    image.lit.resize(image.surface.size());

    int count = threads >= 1 ? threads : int(std::thread::hardware_concurrency());
    count = std::clamp(count, 1, height);
    // Rows handed out one at a time, so a thread on empty sky takes more of them than one on
    // the mesh. Each pixel is written by one thread and depends on nothing else, so the image is
    // the same for any order.
    std::atomic<int> nextRow{0};
    const Vec3d l = widen(light);
    auto work = [&]
    {
        for (int py = nextRow++; py < height; py = nextRow++)
        {
            castRow(scene, camera, l, py, image);
        }
    };
    std::vector<std::thread> pool;
    for (int k = 1; k < count; k++)
    {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& thread : pool)
    {
        thread.join();
    }
    return image;
}

std::vector<unsigned char> boundaryPixels(const TruthImage& truth)
{
    const int w = truth.width;
    const int h = truth.height;
    std::vector<unsigned char> boundary(truth.lit.size(), 0);
    for (int py = 0; py < h; py++)
    {
        for (int px = 0; px < w; px++)
        {
            const std::size_t i = std::size_t(py) * w + px;
            for (int qy = std::max(py - 1, 0); qy <= std::min(py + 1, h - 1); qy++)
            {
                for (int qx = std::max(px - 1, 0); qx <= std::min(px + 1, w - 1); qx++)
                {
                    const std::size_t j = std::size_t(qy) * w + qx;
                    if (truth.lit[j] != truth.lit[i] || truth.surface[j] != truth.surface[i])
                    {
                        boundary[i] = 1;
                    }
                }
            }
        }
    }
    return boundary;
}

long disagreements(const std::vector<unsigned char>& mask, const TruthImage& truth,
                   bool skipBoundary)
{
    if (mask.size() != truth.lit.size())
    {
        return -1;
    }
    const std::vector<unsigned char> boundary =
        skipBoundary ? boundaryPixels(truth) : std::vector<unsigned char>(mask.size(), 0);
    long count = 0;
    for (std::size_t i = 0; i < mask.size(); i++)
    {
        if (boundary[i] == 0 && mask[i] != truth.lit[i])
        {
            count++;
        }
    }
    return count;
}

TruthPixel castTruthPixel(const TruthScene& scene, const Camera& camera, int width, int height,
                          const Vec3& light, int px, int py)
{
    const Vec3d l = widen(light);
    const PixelHit hit = castPixel(scene, camera, width, height, l, px, py);
    TruthPixel out;
    out.surface = hit.surface;
    out.lit = hit.lit;
    out.triangle = hit.triangle;
    out.point[0] = hit.point.x;
    out.point[1] = hit.point.y;
    out.point[2] = hit.point.z;
    out.facesAway = hit.surface != surfaceNone && !(dot(hit.normal, l) - hit.offset > 0.0);
    if (hit.lit == maskShadow && !out.facesAway)
    {
        out.blocker = firstBlocker(scene, hit.point, hit.normal, l);
    }
    // boundaryPixels' rule on the neighbours inside the image.
    for (int qy = std::max(py - 1, 0); qy <= std::min(py + 1, height - 1); qy++)
    {
        for (int qx = std::max(px - 1, 0); qx <= std::min(px + 1, width - 1); qx++)
        {
            const PixelHit other = castPixel(scene, camera, width, height, l, qx, qy);
            out.boundary = out.boundary || other.lit != hit.lit || other.surface != hit.surface;
        }
    }
    return out;
}
