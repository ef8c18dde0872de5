// CPU cost of the shadow code with GL replaced by a sink: the cube's edge list, silhouette
// tests and volumes per light, and how silhouette detection and extrusion scale with mesh size.
// The lab's mesh code is timed beside it, in mesh_bench.cpp, in the same run.
#include "gl_sink.h"
#include "mesh_bench.h"

#include "app/app.h"
#include "scene/generated.h"
#include "shadow/edge_volume.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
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

// Deletes the records of a list made by buildEdgeList and empties it.
void freeEdges(EdgeList& edges)
{
    for (Edge* edge : edges)
    {
        delete edge;
    }
    edges.clear();
}

// True when both lists hold records with the same four fields in the same order.
bool sameEdges(const EdgeList& a, const std::vector<Edge>& b)
{
    if (a.size() != b.size())
    {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); i++)
    {
        const Edge& x = *a[i];
        const Edge& y = b[i];
        if (x.wingA != y.wingA || x.wingB != y.wingB || x.v0 != y.v0 || x.v1 != y.v1)
        {
            return false;
        }
    }
    return true;
}

// Every edge has two sides that run along it in opposite directions: a closed, consistently
// wound mesh.
bool closedAndConsistent(const PolygonEdges& edges)
{
    for (std::size_t e = 0; e < edges.records.size(); e++)
    {
        if (edges.sides[e] != 2 || edges.sameWayLater[e])
        {
            return false;
        }
    }
    return !edges.records.empty();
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

// n x n quads per cube face: 6 n^2 faces, from about 10^3 to 10^6.
void SphereVolume(benchmark::State& state)
{
    const Mesh& mesh = benchSphere(int(state.range(0)), false);
    // Built once, before the clock starts, in linear time; the same records buildEdgeList
    // makes (SphereBuildEdgeList checks that on the sizes it can afford). Held by value in
    // one vector, in order: the walk does not depend on what the heap held before. They lie
    // 16 bytes apart where buildEdgeList's would lie malloc's 32; that changed the time per
    // face by under 2% from 10^3 to 10^6 faces, so the vector is walked as it stands.
    PolygonEdges built = buildUniformEdges(mesh.faceCorners.data(), mesh.faceCount(), 4);
    if (!closedAndConsistent(built))
    {
        state.SkipWithError("the generated mesh is not closed and consistently wound");
        return;
    }
    const EdgeList edges = edgePointers(built.records);

    const long before = glSink.vertices;
    for (auto _ : state)
    {
        drawEdgeVolume(edges, mesh.positions.data(), sphereLight);
    }
    reportSink(state, before);
    state.counters["faces"] = double(mesh.faceCount());
    state.counters["edges"] = double(edges.size());
    state.SetItemsProcessed(state.iterations() * mesh.faceCount());
}
BENCHMARK(SphereVolume)
    ->ArgName("n")
    ->Arg(13)
    ->Arg(29)
    ->Arg(41)
    ->Arg(65)
    ->Arg(91)
    ->Arg(129)
    ->Arg(408);

// The quadratic builder itself, where it is affordable.
void SphereBuildEdgeList(benchmark::State& state)
{
    const Mesh& mesh = benchSphere(int(state.range(0)), false);
    const PolygonEdges reference = buildUniformEdges(mesh.faceCorners.data(), mesh.faceCount(), 4);
    EdgeList edges = buildEdgeList(mesh.faceCorners.data(), mesh.faceCount(), 4);
    const bool same = sameEdges(edges, reference.records);
    freeEdges(edges);
    if (!same)
    {
        state.SkipWithError("the hashed edge list differs from buildEdgeList's");
        return;
    }
    timeBuilds(state, mesh.faceCorners.data(), mesh.faceCount());
}
BENCHMARK(SphereBuildEdgeList)
    ->ArgName("n")
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond);
// A fan of triangles round one hub vertex: the hashed builder's time should grow with the
// triangles, not with their square.
void FanBuildEdges(benchmark::State& state)
{
    const int spokes = int(state.range(0));
    std::vector<int> fan;
    for (int k = 1; k <= spokes; k++)
    {
        fan.insert(fan.end(), {0, k, k + 1});
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(buildUniformEdges(fan.data(), spokes, 3));
    }
    state.SetItemsProcessed(state.iterations() * spokes);
}
BENCHMARK(FanBuildEdges)
    ->ArgName("triangles")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The cube's list, as initScene builds it; the lights start where initScene puts them.
    sceneEdges = buildEdgeList(cubeFaces[0], 6, 4);
    lightPositions[0] = {-4.0f, 7.0f, 4.5f};
    lightPositions[1] = {-4.0f, 8.0f, 4.0f};

    benchmark::Initialize(&argc, argv);
    // What Google Benchmark leaves are the mesh files to time the lab's code on.
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++)
    {
        if (argv[i][0] == '-')
        {
            std::fprintf(stderr, "shadow_bench: unknown option %s\n", argv[i]);
            return 1;
        }
        files.push_back(argv[i]);
    }
    if (!registerFileBenchmarks(files))
    {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
