// The lab's mesh code timed on generated spheres from 10^3 to 10^6 polygons and on mesh files:
// loading, the hashed edge list and each light's silhouette pass.
#include "mesh_bench.h"

#include "lab/core/options.h"
#include "meshio/load.h"
#include "scene/generated.h"
#include "shadow/edge.h"
#include "shadow/mesh_volume.h"
#include "shadow/parallel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <map>
#include <utility>

const Vec3 sphereLight = {-4.5f, 5.5f, 3.5f};

const Mesh& benchSphere(int n, bool triangles)
{
    static std::map<std::pair<int, bool>, Mesh> made;
    const auto key = std::make_pair(n, triangles);
    auto found = made.find(key);
    if (found == made.end())
    {
        found = made.emplace(key, cubeSphere(n, triangles)).first;
    }
    return found->second;
}

namespace
{
// The sphere as the shadow code walks it, kept like the sphere itself.
const ShadowMesh& shadowSphere(int n, bool triangles)
{
    static std::map<std::pair<int, bool>, ShadowMesh> made;
    const auto key = std::make_pair(n, triangles);
    auto found = made.find(key);
    if (found == made.end())
    {
        const Mesh& mesh = benchSphere(n, triangles);
        found = made.emplace(key, makeShadowMesh(mesh, orientationOf(mesh, true))).first;
    }
    return found->second;
}

void countPolygons(benchmark::State& state, const Mesh& mesh, std::size_t edges)
{
    state.counters["polygons"] = double(mesh.faceCount());
    state.counters["edges"] = double(edges);
    state.SetItemsProcessed(state.iterations() * mesh.faceCount());
}

// The build as the lab runs it on a mesh it has loaded; what it made is freed in the loop too,
// as the lab frees it.
void timePolygonEdges(benchmark::State& state, const Mesh& mesh)
{
    std::size_t edges = 0;
    for (auto _ : state)
    {
        const PolygonEdges built =
            buildPolygonEdges(mesh.faceStarts.data(), mesh.faceCorners.data(), mesh.faceCount());
        edges = built.records.size();
        benchmark::DoNotOptimize(built.records.data());
    }
    countPolygons(state, mesh, edges);
}

// One light's silhouette as the lab finds it every frame: each polygon classified, then the
// edges whose two polygons disagree, on `threads` threads, into the same vectors frame after
// frame.
// A mesh that is not closed is a set of sheets: its pass (one thread) classifies each polygon,
// sums each edge's multiplicity and extrudes the edges, as buildLightVolume does without caps.
void timeSilhouettePass(benchmark::State& state, const ShadowMesh& mesh, const Vec3& light,
                        int threads)
{
    LightVolume volume;
    for (auto _ : state)
    {
        if (mesh.closed)
        {
            findLightSilhouette(mesh, light, threads, volume.faceLit, volume.silhouette);
        }
        else
        {
            buildLightVolume(mesh, light, false, volume, threads);
        }
        benchmark::DoNotOptimize(volume.silhouette.data());
    }
    state.counters["polygons"] = double(mesh.faceCount());
    state.counters["edges"] = double(mesh.edges.size());
    state.counters["silhouette_edges"] = double(volume.silhouette.size() / 2);
    state.counters["pass_threads"] = double(threads);
    state.SetItemsProcessed(state.iterations() * mesh.faceCount());
}

// Cube spheres of about 10^3, 10^4, 10^5 and 10^6 polygons: 6 n^2 quads or 12 n^2 triangles.
void sphereSizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"triangles", "n"});
    for (int n : {13, 41, 129, 408})
    {
        b->Args({0, n});
    }
    for (int n : {9, 29, 91, 289})
    {
        b->Args({1, n});
    }
}

void SpherePolygonEdges(benchmark::State& state)
{
    timePolygonEdges(state, benchSphere(int(state.range(1)), state.range(0) != 0));
}
BENCHMARK(SpherePolygonEdges)->Apply(sphereSizes)->Unit(benchmark::kMicrosecond);

// One thread, and every core the machine has.
void threadCounts(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"triangles", "n", "threads"});
    for (int threads : {1, hardwareThreads()})
    {
        for (int n : {13, 41, 129, 408})
        {
            b->Args({0, n, threads});
        }
        for (int n : {9, 29, 91, 289})
        {
            b->Args({1, n, threads});
        }
    }
}

// Real time: the pass spreads over threads, whose time the calling thread's clock misses.
void SilhouettePass(benchmark::State& state)
{
    timeSilhouettePass(state, shadowSphere(int(state.range(1)), state.range(0) != 0), sphereLight,
                       int(state.range(2)));
}
BENCHMARK(SilhouettePass)->Apply(threadCounts)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One sheet of about 10^5 polygons: the cube sphere of 6 x 129^2 quads without its first.
void SheetSilhouettePass(benchmark::State& state)
{
    static const ShadowMesh sheet = []
    {
        Mesh open = benchSphere(129, false);
        open.faceCorners.erase(open.faceCorners.begin(),
                               open.faceCorners.begin() + open.faceStarts[1]);
        for (std::size_t f = 1; f < open.faceStarts.size(); f++)
        {
            open.faceStarts[f - 1] = open.faceStarts[f] - 4;
        }
        open.faceStarts.pop_back();
        return makeShadowMesh(open, Orientation::none);
    }();
    timeSilhouettePass(state, sheet, sphereLight, 1);
}
BENCHMARK(SheetSilhouettePass)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A file as the lab loads it: the mesh as loaded for the edge list, fitted for the silhouette.
struct FileCase
{
    std::string path;
    Mesh loaded;
    ShadowMesh fitted;
};
std::deque<FileCase> fileCases;
} // namespace

bool registerFileBenchmarks(const std::vector<std::string>& files)
{
    for (const std::string& path : files)
    {
        MeshLoad load;
        std::string reason;
        if (!loadMeshFile(path, load, reason))
        {
            std::fprintf(stderr, "shadow_bench: %s: %s\n", path.c_str(), reason.c_str());
            return false;
        }
        FileCase& c = fileCases.emplace_back();
        c.path = path;
        c.loaded = load.mesh;
        Mesh placed = load.mesh;
        fitToScene(placed);
        const PolygonEdges edges = buildPolygonEdges(placed.faceStarts.data(),
                                                     placed.faceCorners.data(), placed.faceCount());
        bool closed = !edges.records.empty();
        for (std::size_t e = 0; e < edges.records.size(); e++)
        {
            closed = closed && edges.sides[e] == 2 && !edges.sameWayLater[e];
        }
        c.fitted = makeShadowMesh(placed, orientationOf(placed, closed));

        const std::size_t slash = path.find_last_of('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const FileCase* file = &c;
        benchmark::RegisterBenchmark(("FileLoad/" + name).c_str(),
                                     [file](benchmark::State& state)
                                     {
                                         std::size_t polygons = 0;
                                         for (auto _ : state)
                                         {
                                             MeshLoad again;
                                             std::string why;
                                             if (!loadMeshFile(file->path, again, why))
                                             {
                                                 state.SkipWithError(why.c_str());
                                                 return;
                                             }
                                             polygons = std::size_t(again.mesh.faceCount());
                                         }
                                         benchmark::DoNotOptimize(polygons);
                                         countPolygons(state, file->loaded,
                                                       file->fitted.edges.size());
                                     })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("FilePolygonEdges/" + name).c_str(),
                                     [file](benchmark::State& state)
                                     { timePolygonEdges(state, file->loaded); })
            ->Unit(benchmark::kMicrosecond);
        // The lab's first light where it stands by default.
        const Vec3 light = LabOptions{}.lights[0];
        for (int threads : {1, hardwareThreads()})
        {
            benchmark::RegisterBenchmark(
                ("FileSilhouettePass/" + name + "/threads:" + std::to_string(threads)).c_str(),
                [file, light, threads](benchmark::State& state)
                { timeSilhouettePass(state, file->fitted, light, threads); })
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}
