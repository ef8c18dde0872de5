// The lab's scene made from a mesh, and each light's counting chosen: no GL call.
#include "lab/scene_state.h"

#include <atomic>

namespace
{
// Atomic, so meshes made on different threads still get distinct serials. The first one handed out
// is 1, which leaves 0 to a LabMesh that did not come from makeLabMesh.
std::atomic<unsigned long> meshesMade{0};

// Writes the corners of the fan triangles out one by one instead of sharing them by index: a
// position where several polygons meet needs a different normal for each polygon.
std::shared_ptr<const LabMesh> makeLabMesh(const Mesh& mesh, Orientation orientation)
{
    auto drawn = std::make_shared<LabMesh>();
    drawn->shadow = makeShadowMesh(mesh, orientation);
    drawn->box = meshBounds(mesh);
    const ShadowMesh& m = drawn->shadow;
    // Each index in triangles becomes one corner of 3 floats: 12 triangles are 36 indices and so
    // 108 floats in each array.
    drawn->corners.reserve(m.triangles.size() * 3);
    drawn->normals.reserve(m.triangles.size() * 3);
    for (int f = 0; f < m.faceCount(); f++)
    {
        const float* plane = &m.planes[std::size_t(f) * 4];
        // Polygon f owns the triangles from firstTriangle[f] up to, not including, firstTriangle[f
        // + 1]. If these are 0 and 2, t takes 0 and 1 and indices 0 to 5 are read.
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
    return countingFor(scene.choice, scene.mesh->shadow.closed, mayTouch);
}
