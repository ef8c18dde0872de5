// The lab's frame, drawn back to back in a window with buffer swaps as the lab draws when its
// frame rate is on: frames per second for each counting method and window size, then the GPU
// time of each pass from GL_TIME_ELAPSED queries read back frames later, never in their own,
// with the CPU time the calling thread spent in each pass; then, in frames of their own, the
// fragments the volume draws give.
// Prints CSV (bench/report.py reads it): a header, then one row per size and setting of
//   mesh,polygons,width,height,method,sides,arrays,volumes,counted,round_fps,frames,ambient_ms,
//   counting_ms,lit_ms,timed_frames,dropped,timed_fps,ambient_cpu_ms,counting_cpu_ms,
//   lit_cpu_ms,frame_cpu_ms,raster_threads,volume_passing,volume_rasterised,reached
// sides is two-pass or two-sided; arrays buffers (the lab's way: GL buffers, each volume kept
// until its light moves) or client (every volume rebuilt each frame, all drawn from client
// memory); volumes infinite or clamped, how far the volumes reach; counted what each light was
// counted with (auto decides per light) and round_fps the frame rate of each round, both
// space-separated; frames all untimed frames drawn; the pass times are means per frame over
// timed_frames frames, dropped frames whose results had not come back three frames later,
// timed_fps the frame rate while they were timed. The _cpu_ms columns are the calling thread's
// CPU time (CLOCK_THREAD_CPUTIME_ID) per timed frame in each pass's GL calls and in the whole
// frame with its swap: on llvmpipe that thread does the vertex work, setup and binning.
// raster_threads is LP_NUM_THREADS as the process found it ("default" when unset).
// volume_passing is the fragments of every light's volume draws in one frame that pass the
// depth test as counting has it (a GL_SAMPLES_PASSED query), volume_rasterised the same with
// the depth test off: every fragment the volume draws rasterise inside the scissor. reached is
// how far each light's volume reached as it was counted (space-separated): a clamped setting
// keeps the infinite volume where the clamped one would count otherwise.
// Usage: lab_frames [--mesh FILE] [--camera EX,EY,EZ,TX,TY,TZ] --sizes N,N,... --settings S,S,...
//        --rounds R --period SECONDS --timed SECONDS
// --camera places the eye and its target as the lab's --camera does (default the lab's).
// S is zpass, zfail, auto or zpplus, then -two-sided for the one-pass form, then -client for client
// memory, then -no-cuts for every pass drawing the whole mesh and -no-scissor for every volume
// counted over the whole window (each adds its own words to arrays), then -infinite for
// volumes reaching to infinity instead of clamped ones, then -far-clamp for a finite far plane
// with depth clamping and -polygons for one volume per polygon (each adds its word to arrays),
// then -moving for a scene's object 0 moved every frame, to and fro by a tenth of the scene's
// unit along x (adds " moving" to arrays).
// then -shared-vertices for every cut indexed into the mesh's buffer rather than a small one drawn
// from its own copy of its corners, then -truth for the window's frame with the truth view on (the
// differences from ray-cast truth drawn over it, no heads-up line, no markers; the pass times and
// CPU columns are then the shaded passes' alone) and -orbit for the eye turning 1 degree a frame
// about the target as
// --turntable 1 turns it (each adds its word to arrays). Every setting starts from --camera.
// --scene FILE draws a scene file's objects instead of a mesh (its lights and camera the file's
// unless --camera is given); mesh is then the scene file's name.
#include "lab/core/camera_control.h"
#include "lab/core/objects.h"
#include "lab/core/source.h"
#include "lab/gl/frame.h"
#include "lab/gl/render.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/freeglut.h>
#include <GL/glext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

struct Setting
{
    MethodChoice choice;
    bool buffered;
    bool cuts = true;
    bool scissor = true;
    VolumeReach volumes = VolumeReach::clamped;
    FarPlane far = FarPlane::infinite;
    VolumeSource volumesFrom = VolumeSource::silhouette;
    bool moving = false;
    bool truth = false;
    bool orbit = false;
    bool cutVertices = true;
};

struct Result
{
    std::vector<double> fps; // one per round
    long frames = 0;
    double ambient = 0.0, counting = 0.0, lit = 0.0; // ns summed over timed frames
    long timed = 0;
    long dropped = 0;
    double timedFps = 0.0;
    // The calling thread's CPU time in ns, summed over the timed frames.
    double ambientCpu = 0.0, countingCpu = 0.0, litCpu = 0.0, frameCpu = 0.0;
    long cpuFrames = 0;
    long long passing = 0, rasterised = 0;
    std::string counted, reached;
};

LabScene* scene = nullptr;
FrameViews* views = nullptr; // the window's frame: its GL objects and the truth view's
LabGl* gl = nullptr;         // views's GL objects
LabControl control;          // the truth view alone on, for the -truth settings
const Setting* current = nullptr;
bool reshaped = false;

// The frames are drawn by main's loops; GLUT wants a display callback all the same.
void display() {}

void reshape(int width, int height)
{
    scene->width = width;
    scene->height = height;
    reshaped = true;
}

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The setting's object 0 is moved before each frame.
bool movingObject = false;
int moves = 0;

// The setting's next view: one degree more of the turntable when it orbits.
void nextView()
{
    if (current->orbit)
    {
        scene->camera = turnCamera(scene->camera, 1.0);
    }
}

// One frame as the lab's window draws it: the frame (with the truth view over it for -truth),
// the swap, the window's events.
void drawFrame()
{
    if (movingObject && !scene->mesh->parts.empty())
    {
        SceneObject placed = scene->mesh->parts[0].placed;
        placed.position.x += (moves++ % 2 == 0 ? 0.1f : -0.1f);
        placeSceneObject(*scene, 0, placed);
    }
    if (current->truth)
    {
        drawLabFrame(*views, *scene, control, -1.0, nullptr);
    }
    else
    {
        renderLabFrame(*gl, *scene);
    }
    glutSwapBuffers();
    glutMainLoopEvent();
    nextView();
}

// -- GPU pass timers: a ring of frames of queries, each read three frames after its own --

constexpr int ringSize = 3;
// The ambient pass, then a counting and a lit pass for each light.
constexpr int queriesPerFrame = 1 + 2 * maxLights;

struct TimedFrame
{
    GLuint queries[queriesPerFrame] = {};
    int kind[queriesPerFrame] = {}; // 0 ambient, 1 counting, 2 lit
    int used = 0;
    bool pending = false;
};
TimedFrame ring[ringSize];
TimedFrame* timing = nullptr;
bool queryActive = false;

void beginQuery(int kind)
{
    if (timing->used < queriesPerFrame)
    {
        timing->kind[timing->used] = kind;
        glBeginQuery(GL_TIME_ELAPSED, timing->queries[timing->used]);
        queryActive = true;
    }
}

void endQuery()
{
    if (queryActive)
    {
        glEndQuery(GL_TIME_ELAPSED);
        queryActive = false;
        timing->used++;
    }
}

// -- The calling thread's CPU time per pass --

double threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1e9 * double(now.tv_sec) + double(now.tv_nsec);
}

// The pass running and when it began on the thread's clock; the sums of the frames so far.
int cpuKind = -1; // 0 ambient, 1 counting, 2 lit, -1 between passes
double cpuFrom = 0.0;
double cpuSums[3] = {};

void beginCpu(int kind)
{
    cpuKind = kind;
    cpuFrom = threadCpuNs();
}

void endCpu()
{
    if (cpuKind >= 0)
    {
        cpuSums[cpuKind] += threadCpuNs() - cpuFrom;
        cpuKind = -1;
    }
}

// The ambient pass runs from the frame's start to the first light's counting. The thread's
// clock is read outside the GPU queries, which so do not time it.
void timePass(LabPass pass, bool begin)
{
    if (begin)
    {
        endQuery();
        endCpu();
        beginCpu(pass == LabPass::counting ? 1 : 2);
        beginQuery(pass == LabPass::counting ? 1 : 2);
    }
    else
    {
        endQuery();
        endCpu();
    }
}

// Adds a frame's results to result when all have come back; false when they have not.
bool collect(TimedFrame& frame, Result& result)
{
    for (int q = 0; q < frame.used; q++)
    {
        GLint done = 0;
        glGetQueryObjectiv(frame.queries[q], GL_QUERY_RESULT_AVAILABLE, &done);
        if (!done)
        {
            return false;
        }
    }
    double* sums[3] = {&result.ambient, &result.counting, &result.lit};
    for (int q = 0; q < frame.used; q++)
    {
        GLuint64 ns = 0;
        glGetQueryObjectui64v(frame.queries[q], GL_QUERY_RESULT, &ns);
        *sums[frame.kind[q]] += double(ns);
    }
    result.timed++;
    return true;
}

// Frames with their passes timed for at least `period` seconds, and enough for the ring to come
// round once; results are read back only once ringSize - 1 later frames have been drawn, then
// at the end after a glFinish.
void timeFrames(double period, Result& result)
{
    long long frame = 0;
    cpuSums[0] = cpuSums[1] = cpuSums[2] = 0.0;
    const double cpuStart = threadCpuNs();
    const auto start = Clock::now();
    while (seconds(start) < period || frame <= ringSize)
    {
        TimedFrame& slot = ring[frame % ringSize];
        if (slot.pending && !collect(slot, result))
        {
            result.dropped++;
        }
        slot.used = 0;
        slot.pending = true;
        timing = &slot;

        beginCpu(0);
        beginQuery(0);
        renderLabFrame(*gl, *scene, allPasses, timePass);
        endQuery();
        endCpu();

        glutSwapBuffers();
        glutMainLoopEvent();
        nextView();
        frame++;
    }
    result.timedFps = double(frame) / seconds(start);
    result.frameCpu = threadCpuNs() - cpuStart;
    result.ambientCpu = cpuSums[0];
    result.countingCpu = cpuSums[1];
    result.litCpu = cpuSums[2];
    result.cpuFrames = frame;
    glFinish();
    for (TimedFrame& slot : ring)
    {
        if (slot.pending && !collect(slot, result))
        {
            result.dropped++;
        }
        slot.pending = false;
    }
}

// -- Fragments of the volume draws, in frames of their own --

GLuint fragmentQuery = 0;

// The fragments every light's volume draws give in one frame: each counting pass inside a
// GL_SAMPLES_PASSED query, with the depth test as counting has it or off, so every fragment
// rasterised inside the scissor counts. Clears and the other passes add none. The frame waits
// for each result; its counts and picture are thrown away.
long long volumeFragments(bool depthTest)
{
    long long sum = 0;
    const PassHook count = [&](LabPass pass, bool begin)
    {
        if (pass != LabPass::counting)
        {
            return;
        }
        if (begin)
        {
            if (!depthTest)
            {
                glDisable(GL_DEPTH_TEST);
            }
            glBeginQuery(GL_SAMPLES_PASSED, fragmentQuery);
        }
        else
        {
            glEndQuery(GL_SAMPLES_PASSED);
            glEnable(GL_DEPTH_TEST);
            GLuint64 samples = 0;
            glGetQueryObjectui64v(fragmentQuery, GL_QUERY_RESULT, &samples);
            sum += (long long)samples;
        }
    };
    renderLabFrame(*gl, *scene, allPasses, count);
    glutSwapBuffers();
    glutMainLoopEvent();
    return sum;
}

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
    {
        parts.push_back(part);
    }
    return parts;
}

// True when text ends with suffix, which is then cut off it.
bool cutSuffix(std::string& text, const std::string& suffix)
{
    if (text.size() <= suffix.size() ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
    {
        return false;
    }
    text.resize(text.size() - suffix.size());
    return true;
}

bool parseSetting(const std::string& text, Setting& setting)
{
    std::string method = text;
    setting.moving = cutSuffix(method, "-moving");
    setting.orbit = cutSuffix(method, "-orbit");
    setting.cutVertices = !cutSuffix(method, "-shared-vertices");
    setting.truth = cutSuffix(method, "-truth");
    setting.volumesFrom =
        cutSuffix(method, "-polygons") ? VolumeSource::polygons : VolumeSource::silhouette;
    setting.far = cutSuffix(method, "-far-clamp") ? FarPlane::clamp : FarPlane::infinite;
    setting.volumes = cutSuffix(method, "-infinite") ? VolumeReach::infinite : VolumeReach::clamped;
    setting.scissor = !cutSuffix(method, "-no-scissor");
    setting.cuts = !cutSuffix(method, "-no-cuts");
    setting.buffered = !cutSuffix(method, "-client");
    setting.choice.twoSided = cutSuffix(method, "-two-sided");
    return parseMethod(method, setting.choice.method);
}

void apply(LabScene& labScene, LabGl& labGl, const Setting& setting, const Camera& camera)
{
    current = &setting;
    labScene.camera = camera;
    labScene.choice = setting.choice;
    labScene.volumeReach = setting.volumes;
    labScene.farPlane = setting.far;
    labScene.volumesFrom = setting.volumesFrom;
    labGl.buffered = setting.buffered;
    labGl.cuts = setting.cuts;
    labGl.scissor = setting.scissor;
    movingObject = setting.moving;
    labGl.cutVertices = setting.cutVertices;
}

// The arrays column: buffers or client, then what the setting turned off.
std::string arraysName(const Setting& setting)
{
    std::string name = setting.buffered ? "buffers" : "client";
    name += setting.cuts ? "" : " no-cuts";
    name += setting.scissor ? "" : " no-scissor";
    name += setting.far == FarPlane::clamp ? " far-clamp" : "";
    name += setting.volumesFrom == VolumeSource::polygons ? " polygons" : "";
    name += setting.moving ? " moving" : "";
    name += setting.cutVertices ? "" : " shared-vertices";
    name += setting.truth ? " truth" : "";
    name += setting.orbit ? " orbit" : "";
    return name;
}

int usage()
{
    std::fputs("usage: lab_frames [--mesh FILE | --scene FILE] [--camera EX,EY,EZ,TX,TY,TZ] "
               "--sizes N,... "
               "--settings S,... --rounds R "
               "--period SECONDS --timed SECONDS\n",
               stderr);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    LabOptions options;
    std::vector<int> sizes;
    std::vector<Setting> settings;
    int rounds = 0;
    double period = 0.0;
    double timedPeriod = 0.0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--mesh")
        {
            options.meshFile = value;
        }
        else if (flag == "--scene")
        {
            options.sceneFile = value;
        }
        else if (flag == "--camera")
        {
            float c[6];
            if (std::sscanf(value.c_str(), "%f,%f,%f,%f,%f,%f", &c[0], &c[1], &c[2], &c[3], &c[4],
                            &c[5]) != 6)
            {
                return usage();
            }
            options.camera = {{c[0], c[1], c[2]}, {c[3], c[4], c[5]}};
            options.cameraGiven = true;
        }
        else if (flag == "--sizes")
        {
            for (const std::string& size : split(value))
            {
                sizes.push_back(std::atoi(size.c_str()));
            }
        }
        else if (flag == "--settings")
        {
            for (const std::string& text : split(value))
            {
                Setting setting;
                if (!parseSetting(text, setting))
                {
                    return usage();
                }
                settings.push_back(setting);
            }
        }
        else if (flag == "--rounds")
        {
            rounds = std::atoi(value.c_str());
        }
        else if (flag == "--period")
        {
            period = std::atof(value.c_str());
        }
        else if (flag == "--timed")
        {
            timedPeriod = std::atof(value.c_str());
        }
        else
        {
            return usage();
        }
    }
    if (argc % 2 != 1 || sizes.empty() || settings.empty() || rounds < 1 || !(period > 0.0) ||
        !(timedPeriod > 0.0))
    {
        return usage();
    }

    LabSource source;
    std::string reason;
    SceneFile sceneFile;
    const bool loaded = options.sceneFile.empty()
                            ? loadLabSource(options, source, reason)
                            : loadLabSceneFile(options, source, sceneFile, reason) &&
                                  takeSceneSettings(sceneFile, options, reason);
    if (!loaded)
    {
        std::fprintf(stderr, "lab_frames: %s\n", reason.c_str());
        return 1;
    }
    options.width = options.height = sizes.front();
    LabScene labScene = makeLabSceneOf(source, options);
    const Camera startCamera = labScene.camera;
    scene = &labScene;
    const std::size_t slash = source.name.find_last_of('/');
    const std::string name =
        slash == std::string::npos ? source.name : source.name.substr(slash + 1);

    int glutArgc = 1;
    char* glutArgv[] = {argv[0], nullptr};
    glutInit(&glutArgc, glutArgv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(sizes.front(), sizes.front());
    glutCreateWindow(("lab_frames - " + name).c_str());
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    initLabGl(labScene);
    // The ray caster only when a setting draws the truth view: it is a moment's work.
    bool truth = false;
    for (const Setting& setting : settings)
    {
        truth = truth || setting.truth;
    }
    FrameViews frameViews = makeFrameViews(source, labScene, truth);
    views = &frameViews;
    LabGl& labGl = frameViews.gl;
    gl = &labGl;
    control = makeLabControl(labScene, source.scale, true);
    control.windowViews.truth = true;
    control.markers = false;
    control.hud = false;
    for (TimedFrame& slot : ring)
    {
        glGenQueries(queriesPerFrame, slot.queries);
    }
    glGenQueries(1, &fragmentQuery);
    const char* threads = std::getenv("LP_NUM_THREADS");
    const std::string rasterThreads = threads && *threads ? threads : "default";

    std::printf("mesh,polygons,width,height,method,sides,arrays,volumes,counted,round_fps,"
                "frames,ambient_ms,counting_ms,lit_ms,timed_frames,dropped,timed_fps,"
                "ambient_cpu_ms,counting_cpu_ms,lit_cpu_ms,frame_cpu_ms,raster_threads,"
                "volume_passing,volume_rasterised,reached\n");
    for (int size : sizes)
    {
        // The window takes its size once the server has it; frames wait for that.
        reshaped = false;
        glutReshapeWindow(size, size);
        const auto asked = Clock::now();
        while (!(reshaped && labScene.width == size && labScene.height == size))
        {
            glutMainLoopEvent();
            if (seconds(asked) > 10.0)
            {
                std::fprintf(stderr, "lab_frames: the window did not take %dx%d\n", size, size);
                return 1;
            }
        }

        std::vector<Result> results(settings.size());
        // Settings take turns within each round, so a change of load touches them alike.
        for (int round = 0; round < rounds; round++)
        {
            for (std::size_t s = 0; s < settings.size(); s++)
            {
                apply(labScene, labGl, settings[s], startCamera);
                // A frame or two in the new setting before the clock: its first frame may
                // compile state the others reuse.
                drawFrame();
                drawFrame();
                long frames = 0;
                const auto start = Clock::now();
                while (seconds(start) < period || frames < 3)
                {
                    drawFrame();
                    frames++;
                }
                results[s].fps.push_back(double(frames) / seconds(start));
                results[s].frames += frames;
            }
        }
        for (std::size_t s = 0; s < settings.size(); s++)
        {
            apply(labScene, labGl, settings[s], startCamera);
            drawFrame();
            Result& r = results[s];
            timeFrames(timedPeriod, r);
            r.passing = volumeFragments(true);
            r.rasterised = volumeFragments(false);
            for (std::size_t i = 0; i < labScene.lights.size(); i++)
            {
                r.counted += i ? " " : "";
                r.counted += depthName(labScene.countedWith[i].depth);
                r.reached += i ? " " : "";
                r.reached +=
                    labScene.volumes[i].reach == VolumeReach::clamped ? "clamped" : "infinite";
            }
            std::string roundFps;
            for (double fps : r.fps)
            {
                char figure[32];
                std::snprintf(figure, sizeof figure, "%s%.2f", roundFps.empty() ? "" : " ", fps);
                roundFps += figure;
            }
            const double perFrame = r.timed > 0 ? 1e6 * double(r.timed) : 1.0;
            const double perCpuFrame = 1e6 * double(r.cpuFrames);
            std::printf("%s,%d,%d,%d,%s,%s,%s,%s,%s,%s,%ld,%.4f,%.4f,%.4f,%ld,%ld,%.2f,%.4f,"
                        "%.4f,%.4f,%.4f,%s,%lld,%lld,%s\n",
                        name.c_str(), source.report.polygons, labScene.width, labScene.height,
                        methodName(settings[s].choice.method),
                        settings[s].choice.twoSided ? "two-sided" : "two-pass",
                        arraysName(settings[s]).c_str(),
                        settings[s].volumes == VolumeReach::clamped ? "clamped" : "infinite",
                        r.counted.c_str(), roundFps.c_str(), r.frames, r.ambient / perFrame,
                        r.counting / perFrame, r.lit / perFrame, r.timed, r.dropped, r.timedFps,
                        r.ambientCpu / perCpuFrame, r.countingCpu / perCpuFrame,
                        r.litCpu / perCpuFrame, r.frameCpu / perCpuFrame, rasterThreads.c_str(),
                        r.passing, r.rasterised, r.reached.c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
