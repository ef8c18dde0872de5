// Fuzzes the scene file reader.
//
// Any bytes either give a scene within every bound the reader promises (objects, lights,
// names, sizes, turns, coordinates), or one line of reason; nothing may crash, read out of
// bounds, recurse without bound or allocate beyond what the bytes hold.
#include "scene/scene_file.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{
void require(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "scene_fuzz: %s\n", what);
        std::abort();
    }
}

void requirePoint(const Vec3& p)
{
    for (const float v : {p.x, p.y, p.z})
    {
        require(std::isfinite(v) && std::fabs(v) <= sceneMaxCoordinate,
                "a coordinate out of range");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SceneFile scene;
    std::string reason;
    if (!parseSceneFile(text, scene, reason))
    {
        require(!reason.empty() && reason.find('\n') == std::string::npos,
                "a refusal without its one line");
        return 0;
    }
    require(!scene.objects.empty() && scene.objects.size() <= std::size_t(maxSceneObjects),
            "a count of objects out of range");
    require(scene.lights.size() <= std::size_t(maxSceneLights), "too many lights");
    for (const SceneObject& o : scene.objects)
    {
        require(!o.mesh.empty(), "an empty mesh name");
        // A UTF-8 encoding of an escape may add at most 3 bytes past the bound.
        require(o.mesh.size() <= maxSceneString + 4, "a name beyond the bound");
        for (const char c : o.mesh)
        {
            require(static_cast<unsigned char>(c) >= 0x20, "a control character in a name");
        }
        require(o.size > 0.0f && o.size <= sceneMaxSize, "a size out of range");
        require(std::isfinite(o.turn) && std::fabs(o.turn) <= 36000.0f, "a turn out of range");
        requirePoint(o.position);
    }
    for (const Vec3& light : scene.lights)
    {
        requirePoint(light);
    }
    if (scene.hasCamera)
    {
        requirePoint(scene.camera.eye);
        requirePoint(scene.camera.target);
    }
    return 0;
}
