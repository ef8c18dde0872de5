// The lab's scene made from a mesh, and each light's counting chosen: no GL call.
#include "lab/core/scene_state.h"

#include "shadow/eye_inside.h"
#include "shadow/near_start.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
std::atomic<unsigned long> meshesMade{0};

// The box's 8 corners and the floor's 4, whose hull holds every receiver.
constexpr int receiverCorners = 12;
void receiverHull(const Bounds& box, double out[receiverCorners * 3])
{
    for (int k = 0; k < 8; k++)
    {
        out[3 * k] = (k & 1) ? box.max.x : box.min.x;
        out[3 * k + 1] = (k & 2) ? box.max.y : box.min.y;
        out[3 * k + 2] = (k & 4) ? box.max.z : box.min.z;
    }
    for (int k = 0; k < 4; k++)
    {
        out[24 + 3 * k] = (k & 1) ? floorHalfSide : -floorHalfSide;
        out[24 + 3 * k + 1] = 0.0;
        out[24 + 3 * k + 2] = (k & 2) ? floorHalfSide : -floorHalfSide;
    }
}

std::shared_ptr<const LabMesh> makeLabMesh(const Mesh& mesh, Orientation orientation)
{
    auto drawn = std::make_shared<LabMesh>();
    drawn->shadow = makeShadowMesh(mesh, orientation);
    drawn->box = meshBounds(mesh);
    const ShadowMesh& m = drawn->shadow;
    drawn->corners.reserve(m.triangles.size() * 3);
    drawn->normals.reserve(m.triangles.size() * 3);
    for (int f = 0; f < m.faceCount(); f++)
    {
        const float* plane = &m.planes[std::size_t(f) * 4];
        for (int t = m.firstTriangle[std::size_t(f)]; t < m.firstTriangle[std::size_t(f) + 1]; t++)
        {
            for (int k = 0; k < 3; k++)
            {
                const Vec3& p = m.positions[std::size_t(m.triangles[std::size_t(3 * t + k)])];
                drawn->corners.insert(drawn->corners.end(), {p.x, p.y, p.z});
                drawn->normals.insert(drawn->normals.end(), {plane[0], plane[1], plane[2]});
            }
        }
    }
    drawn->serial = ++meshesMade;
    return drawn;
}
} // namespace

LabScene makeLabScene(const Mesh& mesh, Orientation orientation, const LabOptions& options)
{
    LabScene scene;
    scene.mesh = makeLabMesh(mesh, orientation);
    scene.lights = options.lights;
    scene.lightOn.assign(scene.lights.size(), true);
    scene.camera = options.camera;
    scene.width = options.width;
    scene.height = options.height;
    scene.choice = options.choice;
    scene.volumeReach = options.volumes;
    scene.farPlane = options.far;
    scene.volumesFrom = options.volumesFrom;
    scene.volumes.resize(scene.lights.size());
    scene.countedWith.assign(scene.lights.size(), Counting{});
    return scene;
}

// Here rather than beside the drawing: the key handling, which draws nothing, lists the passes.
Counting countingForLight(const LabScene& scene, int light)
{
    // The near plane's test only where its answer can change the choice.
    const bool mayTouch =
        scene.choice.method == Method::autoSelect &&
        nearPlaneMayTouchVolume(scene.camera, double(scene.width) / double(scene.height),
                                scene.lights[std::size_t(light)], scene.mesh->box);
    // Depth-pass from the light needs its projection, which a light in the near plane's plane
    // has none of.
    NearStart start;
    const bool inNearPlane =
        scene.choice.method == Method::zpplus &&
        !nearStartFrom(scene.camera, double(scene.width) / double(scene.height),
                       scene.lights[std::size_t(light)], start);
    // Volumes per polygon stack a layer per polygon, as sheets do: their two-pass counts wrap.
    const bool oneLayer =
        scene.mesh->shadow.closed && scene.volumesFrom == VolumeSource::silhouette;
    return countingFor(scene.choice, oneLayer, mayTouch, inNearPlane);
}

ChoiceReason reasonForLight(const LabScene& scene, int light)
{
    const Vec3& position = scene.lights[std::size_t(light)];
    const double aspect = double(scene.width) / double(scene.height);
    const bool mayTouch = scene.choice.method == Method::autoSelect &&
                          nearPlaneMayTouchVolume(scene.camera, aspect, position, scene.mesh->box);
    NearStart start;
    const bool inNearPlane = scene.choice.method == Method::zpplus &&
                             !nearStartFrom(scene.camera, aspect, position, start);
    // Each triangle against the eye's ray only when the answer names a touch.
    const bool inside = mayTouch && eyeInsideVolume(scene.mesh->shadow, scene.mesh->box, position,
                                                    scene.camera.eye);
    return choiceReason(scene.choice, mayTouch, inside, inNearPlane);
}

VolumeReach reachForLight(const LabScene& scene, int light, Counting counting)
{
    if (scene.volumeReach == VolumeReach::infinite)
    {
        return VolumeReach::infinite;
    }
    const Vec3& position = scene.lights[std::size_t(light)];
    const Bounds& box = scene.mesh->box;
    const Vec3& eye = scene.camera.eye;
    // The receivers lie in the hull of the floor's corners and the box's: the farthest of those
    // from the eye is the farthest receiver.
    double corners[receiverCorners * 3];
    receiverHull(box, corners);
    double farthest = 0.0;
    for (int k = 0; k < receiverCorners; k++)
    {
        const double d[3] = {corners[3 * k] - eye.x, corners[3 * k + 1] - eye.y,
                             corners[3 * k + 2] - eye.z};
        farthest = std::max(farthest, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    }
    const double aspect = double(scene.width) / double(scene.height);
    Vec3 near[4];
    nearPlaneCorners(scene.camera, aspect, near);
    double nearLowest = near[0].y;
    for (const Vec3& c : near)
    {
        nearLowest = std::min(nearLowest, double(c.y));
    }
    return clampedCountsAsInfinite(position.y, box.min.y, box.max.y, counting.depth == Depth::fail,
                                   eye.y, farthest, nearLowest)
               ? VolumeReach::clamped
               : VolumeReach::infinite;
}

Matrix4 labProjection(const LabScene& scene)
{
    const double aspect = double(scene.width) / double(scene.height);
    if (scene.farPlane == FarPlane::infinite)
    {
        return infiniteProjection(aspect);
    }
    double corners[receiverCorners * 3];
    receiverHull(scene.mesh->box, corners);
    return finiteProjection(aspect, farPlaneBeyond(scene.camera, corners, receiverCorners));
}
