// The lab's command line: what to load, the scene, the method and what to do with it.
#pragma once

#include "lab/core/window_views.h"
#include "scene/camera.h"
#include "scene/up_axis.h"
#include "shadow/mesh_volume.h"
#include "shadow/method.h"

#include <string>
#include <vector>

enum class View
{
    shaded, // the frame as the window shows it
    mask,   // one light's stencil result: 255 lit, 0 shadowed, 128 no surface
    truth,  // the same, ray-cast
    diff,   // the mask in grey, disagreements with truth in magenta
    count,  // one light's stencil counts as colours
    window, // the window's frame, heads-up line included, with the views in WindowViews
};

// What the lab draws with: the fixed-function pipeline, as umbrascope does, or shaders in an
// OpenGL 3.3 core profile context, the volumes extruded on the GPU.
enum class Pipeline
{
    fixed,
    shaders
};

constexpr int maxLights = 4;

// --light and --camera coordinates lie within +-maxCoordinate: far enough for any scene the
// lab fits, near enough for float arithmetic and the ray caster.
constexpr float maxCoordinate = 1e9f;

struct LabOptions
{
    std::string checkFile; // --check: report on the mesh and exit
    std::string meshFile;  // --mesh; empty: the cube
    std::string sceneFile; // --scene: objects, lights and camera from a scene file
    bool fit = true;       // --no-fit clears it
    std::vector<Vec3> lights = {{-3.0f, 6.0f, 2.0f}, {3.0f, 5.0f, -2.0f}};
    Camera camera = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
    MethodChoice choice;                                 // --method and --two-sided
    VolumeReach volumes = VolumeReach::clamped;          // --volumes
    FarPlane far = FarPlane::infinite;                   // --far
    VolumeSource volumesFrom = VolumeSource::silhouette; // --volumes-from
    int width = 600;
    int height = 600;
    std::string snapshotFile; // --snapshot: render one frame to this PNG and exit
    View view = View::shaded;
    int maskLight = 0;
    UpAxis up = UpAxis::y;                  // --up
    long long maxFileBytes = 512ll << 20;   // --max-file-size, in MiB on the command line
    long long importerBytes = 2048ll << 20; // --import-memory, in MiB on the command line
    int importerSeconds = 20;               // --import-seconds
    long long maxMemoryBytes = -1;          // --max-memory, in MiB; -1: the memory available
    bool help = false;                      // --help: the usage on stdout, nothing else
    bool version = false;                   // --version
    WindowViews windowViews;                // --view with the window's views' names
    int step = 0;      // --step: the frame after its first K passes; 0 the whole frame
    std::string panes; // --panes, as given (parsePanes reads it, panes.h); empty for none
    int animate = 0;   // --animate: the lights after this many steps of their motion
    int magnify = 0;   // --magnify: the truth overlay with the magnifier at its K-th step; 0 none
    Pipeline pipeline = Pipeline::fixed; // --pipeline
    bool shadowMap = false;              // --method shadowmap (the shader pipeline's alone)
    int shadowMapSize = 2048;            // --shadowmap-size
    // --light and --camera were given: a scene file's own then yield to them.
    bool lightsGiven = false;
    bool cameraGiven = false;
    // --inspect: the window pixel (from the bottom left) whose story is told; -1 for none.
    int inspectX = -1;
    int inspectY = -1;
    float turntable = 0.0f; // --turntable: degrees the window's eye turns a frame; 0 still
};

// Reads argv[1..argc-1] into options; none at all is the cube in the window. Returns false
// with a one-line reason naming what is wrong: an unknown option, a missing or malformed value,
// an option given twice or with one it excludes, a stray argument.
bool parseOptions(int argc, char** argv, LabOptions& options, std::string& reason);

// The usage text, made of the option table: the synopsis, then every option with its words
// and its help, under its heading; no line wider than 72 columns.
const char* labUsage();

// "umbrascope-lab 0.9".
const char* labVersion();
