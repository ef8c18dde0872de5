// CPU cost of the shadow code with GL replaced by a sink: the cube's edge list, silhouette
// tests and volumes per light, and how silhouette detection and extrusion scale with mesh size.
#include "gl_sink.h"
#include "sphere_mesh.h"

#include "app/app.h"
#include "shadow/shadow.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Positions each light passes through as it moves: light 0 bobs along y between about 3.8
// and 10.2, light 1 orbits at radius 5.0 in the plane y = 8.0. One step per iteration.
std::vector<Vec3> lightPath(int light)
{
    std::vector<Vec3> path;
    if (light == 0)
    {
        for (int k = 0; k < 64; k++)
        {
            const int up = k < 32 ? k : 64 - k;
            path.push_back({-4.0f, float(3.8 + 0.2 * up), 4.5f});
        }
    }
    else
    {
        for (int k = 0; k < 314; k++)
        {
            const double angle = 0.02 * k;
            path.push_back({float(5.0 * std::cos(angle)), 8.0f, float(5.0 * std::sin(angle))});
        }
    }
    return path;
}

void reportSink(benchmark::State& state, long verticesBefore)
{
    benchmark::DoNotOptimize(glSink.sum);
    state.counters["vertices"] = benchmark::Counter(double(glSink.vertices - verticesBefore),
                                                    benchmark::Counter::kAvgIterations);
}

// Times buildEdgeList on a quad mesh. Its records are never freed by design; here they are
// freed with the clock stopped once enough have piled up, so memory stays bounded and only the
// building is timed.
void timeBuilds(benchmark::State& state, const int faces[], int faceCount)
{
    const std::size_t batch = 1 << 17;
    std::vector<EdgeList> built;
    // A closed quad mesh has 2 edges per face; no reallocation while the clock runs.
    built.reserve(batch / (2 * std::size_t(faceCount)) + 1);
    std::size_t held = 0;
    for (auto _ : state)
    {
        built.push_back(buildEdgeList(faces, faceCount, 4));
        held += built.back().size();
        if (held >= batch || built.size() == built.capacity())
        {
            state.PauseTiming();
            for (EdgeList& edges : built)
            {
                freeEdges(edges);
            }
            built.clear();
            held = 0;
            state.ResumeTiming();
        }
    }
    for (EdgeList& edges : built)
    {
        freeEdges(edges);
    }
    state.counters["faces"] = double(faceCount);
}

// -- The cube, as the program runs it --

void CubeBuildEdgeList(benchmark::State& state) { timeBuilds(state, cubeFaces[0], 6); }
BENCHMARK(CubeBuildEdgeList);

void CubeSilhouetteTests(benchmark::State& state)
{
    const int light = int(state.range(0));
    const std::vector<Vec3> path = lightPath(light);
    std::size_t step = 0;
    long silhouetteEdges = 0;
    for (auto _ : state)
    {
        const Vec3& position = path[step++ % path.size()];
        for (const Edge* edge : sceneEdges)
        {
            bool firstFacesLight = false;
            silhouetteEdges += isSilhouetteEdge(*edge, cubeVertices, position, firstFacesLight);
            benchmark::DoNotOptimize(firstFacesLight);
        }
    }
    benchmark::DoNotOptimize(silhouetteEdges);
    state.counters["silhouette_edges"] =
        benchmark::Counter(double(silhouetteEdges), benchmark::Counter::kAvgIterations);
}
BENCHMARK(CubeSilhouetteTests)->ArgName("light")->Arg(0)->Arg(1);

// Light state.range(0)'s volume drawn passes times an iteration, the light stepping along its
// animation path.
void drawCubeVolumes(benchmark::State& state, int passes)
{
    const int light = int(state.range(0));
    const std::vector<Vec3> path = lightPath(light);
    std::size_t step = 0;
    const long before = glSink.vertices;
    for (auto _ : state)
    {
        lightPositions[light] = path[step++ % path.size()];
        for (int pass = 0; pass < passes; pass++)
        {
            drawShadowVolume(light);
        }
    }
    reportSink(state, before);
}

// One drawShadowVolume call: one counting pass.
void CubeShadowVolume(benchmark::State& state) { drawCubeVolumes(state, 1); }
BENCHMARK(CubeShadowVolume)->ArgName("light")->Arg(0)->Arg(1);

// A light's share of a frame: its volume drawn twice, for the two counting passes.
void CubeShadowVolumesPerLightFrame(benchmark::State& state) { drawCubeVolumes(state, 2); }
BENCHMARK(CubeShadowVolumesPerLightFrame)->ArgName("light")->Arg(0)->Arg(1);

// -- Larger meshes --

// A light placed from a sphere of radius 1 as light 0 starts out from the cube's centre.
const Vec3 meshLight = {-4.5f, 5.5f, 3.5f};

// n x n quads per cube face: 6 n^2 faces, from about 10^3 to 10^5.
void SphereVolume(benchmark::State& state)
{
    const QuadMesh mesh = cubeSphere(int(state.range(0)));
    // Built once, before the clock starts, in linear time; the same records buildEdgeList
    // makes (SphereBuildEdgeList checks that on the sizes it can afford).
    const MeshEdges meshEdges = hashedEdgeList(mesh.faces.data(), mesh.faceCount(), 4);
    const EdgeList& edges = meshEdges.list;
    if (!closedAndConsistent(edges, mesh.faces.data(), mesh.faceCount(), 4))
    {
        state.SkipWithError("the generated mesh is not closed and consistently wound");
        return;
    }

    const long before = glSink.vertices;
    for (auto _ : state)
    {
        drawEdgeVolume(edges, mesh.vertices.data(), meshLight);
    }
    reportSink(state, before);
    state.counters["faces"] = double(mesh.faceCount());
    state.counters["edges"] = double(edges.size());
    state.SetItemsProcessed(state.iterations() * mesh.faceCount());
}
BENCHMARK(SphereVolume)->ArgName("n")->Arg(13)->Arg(29)->Arg(41)->Arg(65)->Arg(91)->Arg(129);

// The quadratic builder itself, where it is affordable.
void SphereBuildEdgeList(benchmark::State& state)
{
    const QuadMesh mesh = cubeSphere(int(state.range(0)));
    const MeshEdges reference = hashedEdgeList(mesh.faces.data(), mesh.faceCount(), 4);
    EdgeList edges = buildEdgeList(mesh.faces.data(), mesh.faceCount(), 4);
    const bool same = sameEdges(edges, reference.list);
    freeEdges(edges);
    if (!same)
    {
        state.SkipWithError("the hashed edge list differs from buildEdgeList's");
        return;
    }
    timeBuilds(state, mesh.faces.data(), mesh.faceCount());
}
BENCHMARK(SphereBuildEdgeList)
    ->ArgName("n")
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // The cube's list, as initScene builds it; the lights start where initScene puts them.
    sceneEdges = buildEdgeList(cubeFaces[0], 6, 4);
    lightPositions[0] = {-4.0f, 7.0f, 4.5f};
    lightPositions[1] = {-4.0f, 8.0f, 4.0f};

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
