// A scene file: several meshes placed over the lab's floor, its lights and its camera, read
// from a small JSON document by a reader of our own. Pure: nothing here opens a file.
#pragma once

#include "scene/camera.h"
#include "scene/up_axis.h"

#include <string>
#include <string_view>
#include <vector>

// One object: its mesh turned onto +y by up, turned by turn degrees about the vertical axis
// through its box's centre (positive turns +x towards -z: counter-clockwise seen from above),
// scaled so its box's largest side is size, its box's bottom centre then at position.
struct SceneObject
{
    std::string mesh; // as written: resolved as --mesh names are, beside the scene file first
    Vec3 position = {0.0f, 0.0f, 0.0f};
    float size = 2.0f;
    float turn = 0.0f;
    UpAxis up = UpAxis::y;
};

struct SceneFile
{
    std::vector<SceneObject> objects; // at least one
    std::vector<Vec3> lights;         // empty: the lab's own (or --light's)
    bool hasCamera = false;
    Camera camera;
};

// What a scene file may hold: larger files, deeper nesting, more objects or lights, longer
// strings or coordinates beyond sceneMaxCoordinate are refused before anything is loaded.
constexpr long long maxSceneFileBytes = 1ll << 20;
constexpr int maxSceneDepth = 16;
constexpr int maxSceneObjects = 256;
constexpr int maxSceneLights = 4;
constexpr std::size_t maxSceneString = 4096;
constexpr float sceneMaxCoordinate = 1e9f;
constexpr float sceneMaxSize = 1e6f;

// Reads text as a scene file. Returns false with one line naming what is wrong: a JSON fault
// with its line ("line 3: expected ':'"), or the object and field ("object 2: size: must be a
// number above 0 and at most 1e+06"); an unknown or repeated field is refused, so a typo is
// never ignored.
bool parseSceneFile(std::string_view text, SceneFile& scene, std::string& reason);
