// The lab's two pipelines side by side, headless on EGL into a framebuffer object: frames per
// second with the lights standing and with light 1 moving every frame, and the calling
// thread's CPU time per frame, for the fixed pipeline and the shaders (volumes, and a shadow
// map per light: kept while its light stands, drawn again when it moves).
// Prints CSV: a header, then one row per mesh, setting and motion:
//   mesh,polygons,width,height,pipeline,method,lights,rounds,fps,frame_cpu_ms,frames
// fps is the median of the rounds' frame rates; frame_cpu_ms the calling thread's CPU time
// (CLOCK_THREAD_CPUTIME_ID) per frame over all rounds, glFinish included, as a swap would wait.
// Each round of every setting and motion is run in turn before the next round, so a change in
// the machine's load falls on all of them alike.
// Usage: lab_pipelines --size WxH --rounds R --period SECONDS MESH...   ("cube" is the lab's)
#include "lab/core/source.h"
#include "lab/gl/headless.h"
#include "lab/gl/render.h"
#include "lab/gl/shader_frame.h"
#include "lab/gl/snapshot.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct Setting
{
    const char* pipeline;
    const char* method;
    bool moving;
};
const Setting settings[] = {
    {"fixed", "auto", false},  {"fixed", "auto", true},         {"shaders", "auto", false},
    {"shaders", "auto", true}, {"shaders", "shadowmap", false}, {"shaders", "shadowmap", true},
};
constexpr int settingRows = int(sizeof settings / sizeof settings[0]);

struct Contexts
{
    void* fixed = nullptr;
    void* core = nullptr;
};

struct Measured
{
    std::vector<double> fps;
    double cpu = 0.0;
    long frames = 0;
};

// Light 1 on a circle about the mesh, a step further each frame.
void moveLight(LabScene& scene, long frame, const Vec3& start)
{
    const double angle = 0.02 * double(frame);
    const double radius = std::hypot(double(start.x), double(start.z));
    scene.lights[1].x = float(radius * std::cos(angle));
    scene.lights[1].z = float(radius * std::sin(angle));
}

void drawFrame(const Setting& s, LabScene& scene, LabGl& fixedGl, ShaderGl& shaderGl)
{
    if (std::strcmp(s.pipeline, "fixed") == 0)
    {
        renderLabFrame(fixedGl, scene);
    }
    else
    {
        renderShaderFrame(shaderGl, scene);
    }
    glFinish();
}

void round(const Setting& s, LabScene& scene, LabGl& fixedGl, ShaderGl& shaderGl,
           const Contexts& contexts, double period, Measured& out)
{
    const bool fixed = std::strcmp(s.pipeline, "fixed") == 0;
    makeHeadlessCurrent(fixed ? contexts.fixed : contexts.core);
    scene.pipeline = fixed ? Pipeline::fixed : Pipeline::shaders;
    scene.shadowMap = std::strcmp(s.method, "shadowmap") == 0;
    const Vec3 start = scene.lights[1];
    if (!fixed)
    {
        std::string reason;
        if (!prepareShaderGl(shaderGl, scene, reason))
        {
            std::fprintf(stderr, "lab_pipelines: %s\n", reason.c_str());
            std::exit(1);
        }
    }
    // One frame first, so a first frame's uploads and map are not in the round.
    drawFrame(s, scene, fixedGl, shaderGl);
    long frames = 0;
    const double cpuStart = threadCpuSeconds();
    const auto begin = Clock::now();
    double elapsed = 0.0;
    while (elapsed < period)
    {
        if (s.moving)
        {
            moveLight(scene, frames + 1, start);
        }
        drawFrame(s, scene, fixedGl, shaderGl);
        frames++;
        elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    }
    out.cpu += threadCpuSeconds() - cpuStart;
    out.frames += frames;
    out.fps.push_back(double(frames) / elapsed);
    scene.lights[1] = start;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
} // namespace

int main(int argc, char** argv)
{
    int width = 600, height = 600, rounds = 3;
    double period = 1.0;
    std::vector<std::string> meshes;
    for (int i = 1; i < argc; i++)
    {
        const std::string arg = argv[i];
        if (arg == "--size" && i + 1 < argc)
        {
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        }
        else if (arg == "--rounds" && i + 1 < argc)
        {
            rounds = std::atoi(argv[++i]);
        }
        else if (arg == "--period" && i + 1 < argc)
        {
            period = std::atof(argv[++i]);
        }
        else
        {
            meshes.push_back(arg);
        }
    }
    if (meshes.empty() || rounds < 1 || width < 1 || height < 1)
    {
        std::fprintf(stderr, "usage: lab_pipelines --size WxH --rounds R --period SECONDS "
                             "MESH...\n");
        return 2;
    }

    Contexts contexts;
    std::string reason;
    if (!openHeadlessContext(reason, GlProfile::compatibility, &contexts.fixed) ||
        !openOffscreenTarget(width, height) ||
        !openHeadlessContext(reason, GlProfile::core33, &contexts.core) ||
        !openOffscreenTarget(width, height))
    {
        std::fprintf(stderr, "lab_pipelines: no contexts: %s\n", reason.c_str());
        return 1;
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("# raster threads %s\n", threads ? threads : "default");
    std::printf("mesh,polygons,width,height,pipeline,method,lights,rounds,fps,frame_cpu_ms,"
                "frames\n");
    for (const std::string& mesh : meshes)
    {
        LabOptions options;
        options.width = width;
        options.height = height;
        if (mesh != "cube")
        {
            options.meshFile = mesh;
        }
        LabSource source;
        if (!loadLabSource(options, source, reason))
        {
            std::fprintf(stderr, "lab_pipelines: %s\n", reason.c_str());
            return 1;
        }
        LabScene scene = makeLabScene(source.mesh, source.report.orientation, options);
        makeHeadlessCurrent(contexts.fixed);
        initLabGl(scene);
        // Each mesh's GL objects made anew, in the context they belong to.
        LabGl fixedGl;
        ShaderGl shaderGl;
        std::vector<Measured> measured(settingRows);
        for (int r = 0; r < rounds; r++)
        {
            for (int k = 0; k < settingRows; k++)
            {
                round(settings[k], scene, fixedGl, shaderGl, contexts, period, measured[k]);
            }
        }
        const std::size_t slash = mesh.find_last_of('/');
        const std::string name = slash == std::string::npos ? mesh : mesh.substr(slash + 1);
        for (int k = 0; k < settingRows; k++)
        {
            const Measured& m = measured[std::size_t(k)];
            std::printf("%s,%d,%d,%d,%s,%s,%s,%d,%.1f,%.3f,%ld\n", name.c_str(),
                        source.report.polygons, width, height, settings[k].pipeline,
                        settings[k].method, settings[k].moving ? "moving" : "standing", rounds,
                        median(m.fps), 1000.0 * m.cpu / double(m.frames), m.frames);
        }
        // fixedGl's names are the fixed context's.
        makeHeadlessCurrent(contexts.fixed);
    }
    return 0;
}
