// The silhouette pass split over threads: each chunk of a job run once, and the same lit bytes,
// edges, sides and caps as one thread gives, on generated and fetched meshes.
#include "meshio/load.h"
#include "scene/generated.h"
#include "shadow/mesh_volume.h"
#include "shadow/parallel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
// Thread counts to hold against one: a few, an odd one, all cores, and more than a small
// machine has, so the pool grows past its cores.
const int threadCounts[] = {2, 3, 7, 0, 32};

bool sameFloats(const std::vector<float>& a, const std::vector<float>& b)
{
    // memcmp may not be given the null pointer of an empty vector.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// Every array of the volume for light, caps included, on threads threads against one.
void expectSameForAnyThreads(const ShadowMesh& mesh, const Vec3& light, const std::string& label)
{
    LightVolume one;
    buildLightVolume(mesh, light, true, one, 1);
    for (int threads : threadCounts)
    {
        LightVolume many;
        buildLightVolume(mesh, light, true, many, threads);
        const std::string where = label + ", " + std::to_string(threads) + " threads";
        ASSERT_EQ(many.faceLit, one.faceLit) << where;
        ASSERT_EQ(many.silhouette, one.silhouette) << where;
        EXPECT_TRUE(sameFloats(many.sides, one.sides)) << where;
        EXPECT_EQ(many.lightCap, one.lightCap) << where;
        EXPECT_EQ(many.darkCap, one.darkCap) << where;
        EXPECT_TRUE(sameFloats(many.farPositions, one.farPositions)) << where;
    }
}

// A cube sphere with every eleventh polygon left out: open edges all over, on both sides of
// any chunk boundary.
Mesh holedSphere(int n)
{
    const Mesh whole = cubeSphere(n, true);
    Mesh holed;
    holed.positions = whole.positions;
    for (int f = 0; f < whole.faceCount(); f++)
    {
        if (f % 11 != 5)
        {
            addFace(holed, whole.corners(f), whole.cornerCount(f));
        }
    }
    return holed;
}

// The unit sphere's lights: far off, just outside the surface, and inside, where no polygon
// faces the light.
const Vec3 sphereLights[] = {{3.0f, 1.0f, 2.0f}, {0.3f, 1.05f, -0.2f}, {0.1f, 0.2f, 0.3f}};
} // namespace

TEST(RunChunks, EveryChunkRunsOnceWhateverTheThreads)
{
    struct Case
    {
        int chunks, threads;
    };
    const Case cases[] = {{0, 4}, {1, 4}, {5, 1}, {7, 3}, {64, 0}, {1000, 16}, {3, 32}};
    for (const Case& c : cases)
    {
        // Many jobs in a row: a worker that ran late must never run a chunk of an old job.
        for (int job = 0; job < 50; job++)
        {
            std::vector<int> runs(std::size_t(c.chunks), 0);
            runChunks(c.chunks, c.threads, [&](int k) { runs[std::size_t(k)] += 1 + job; });
            EXPECT_EQ(runs, std::vector<int>(std::size_t(c.chunks), 1 + job))
                << c.chunks << " chunks on " << c.threads << " threads, job " << job;
        }
    }
}

TEST(RunChunks, OneThreadRunsEveryChunkOnTheCaller)
{
    std::vector<std::thread::id> ran(9);
    runChunks(9, 1, [&](int k) { ran[std::size_t(k)] = std::this_thread::get_id(); });
    EXPECT_EQ(ran, std::vector<std::thread::id>(9, std::this_thread::get_id()));
}

TEST(RunChunks, CallersOnSeveralThreadsEachGetTheirWholeJob)
{
    std::vector<std::vector<int>> sums(4, std::vector<int>(37, 0));
    std::vector<std::thread> callers;
    for (std::size_t t = 0; t < sums.size(); t++)
    {
        callers.emplace_back(
            [&sums, t]
            {
                for (int job = 0; job < 20; job++)
                {
                    runChunks(37, 0, [&](int k) { sums[t][std::size_t(k)] += int(t) + 1; });
                }
            });
    }
    for (std::thread& caller : callers)
    {
        caller.join();
    }
    for (std::size_t t = 0; t < sums.size(); t++)
    {
        EXPECT_EQ(sums[t], std::vector<int>(37, 20 * (int(t) + 1))) << "caller " << t;
    }
}

TEST(LightSilhouette, MatchesTheOnePolygonAtATimeDefinition)
{
    // Odd counts of polygons, so the pass's pairs of faces end on a single one, and a mesh
    // with open edges.
    const Mesh meshes[] = {cubeSphere(3), cubeSphere(5, true), holedSphere(7)};
    for (const Mesh& source : meshes)
    {
        const ShadowMesh mesh = makeShadowMesh(source, Orientation::outwardCw);
        for (const Vec3& light : sphereLights)
        {
            std::vector<unsigned char> want(std::size_t(mesh.faceCount()));
            for (std::size_t f = 0; f < want.size(); f++)
            {
                const float* p = &mesh.planes[4 * f];
                const double d = double(p[0]) * light.x + double(p[1]) * light.y +
                                 double(p[2]) * light.z + double(p[3]);
                want[f] = d > 0.0;
            }
            std::vector<int> wantEdges;
            for (const EdgeFaces& e : mesh.edges)
            {
                const bool litA = want[std::size_t(e.faceA)];
                const bool litB = e.faceB >= 0 && want[std::size_t(e.faceB)];
                if (litA != litB)
                {
                    wantEdges.push_back(litA ? e.v0 : e.v1);
                    wantEdges.push_back(litA ? e.v1 : e.v0);
                }
            }

            std::vector<unsigned char> lit;
            std::vector<int> edges;
            classifyFaces(mesh, light, lit);
            findSilhouette(mesh, lit, edges);
            EXPECT_EQ(lit, want) << mesh.faceCount() << " polygons";
            EXPECT_EQ(edges, wantEdges) << mesh.faceCount() << " polygons";
            findLightSilhouette(mesh, light, 1, lit, edges);
            EXPECT_EQ(lit, want) << mesh.faceCount() << " polygons";
            EXPECT_EQ(edges, wantEdges) << mesh.faceCount() << " polygons";
        }
    }
}

TEST(LightSilhouette, AnyThreadCountGivesTheOneThreadVolumeOnGeneratedMeshes)
{
    // From under 2 * 10^4 polygons, a pass of a few chunks, to 10^6 triangles; quads, and
    // triangles whose count is no multiple of the chunk size.
    struct Case
    {
        Mesh mesh;
        const char* name;
    };
    const Case cases[] = {
        {cubeSphere(40, true), "19,200 triangles"},
        {cubeSphere(75), "33,750 quads"},
        {holedSphere(61), "40,602 triangles with holes"},
        {cubeSphere(289, true), "1,002,252 triangles"},
    };
    for (const Case& c : cases)
    {
        const ShadowMesh mesh = makeShadowMesh(c.mesh, Orientation::outwardCw);
        for (const Vec3& light : sphereLights)
        {
            expectSameForAnyThreads(mesh, light, c.name);
        }
        // Not a comparison of empty arrays: the far light sees a rim.
        std::vector<unsigned char> lit;
        std::vector<int> edges;
        findLightSilhouette(mesh, sphereLights[0], 0, lit, edges);
        EXPECT_GT(edges.size(), 200u) << c.name;
    }
}

TEST(LightSilhouette, AnyThreadCountGivesTheOneThreadVolumeOnTheFetchedMeshes)
{
    const char* dir = std::getenv("LAB_MESHES");
    if (!dir || !std::filesystem::is_directory(dir))
    {
        GTEST_SKIP() << "the test meshes could not be fetched (LAB_MESHES names no folder)";
    }
    int large = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
    {
        if (entry.path().extension() != ".off")
        {
            continue;
        }
        MeshLoad load;
        std::string reason;
        if (!loadMeshFile(entry.path().string(), load, reason))
        {
            // Some of the files are broken on purpose; the lab refuses them.
            continue;
        }
        fitToScene(load.mesh);
        const ShadowMesh mesh = makeShadowMesh(load.mesh, Orientation::none);
        large += mesh.faceCount() > 40000;
        // The lab's two default lights, and one inside the mesh's box.
        const Vec3 lights[] = {{-3.0f, 6.0f, 2.0f}, {3.0f, 5.0f, -2.0f}, {0.1f, 1.9f, 0.05f}};
        for (const Vec3& light : lights)
        {
            expectSameForAnyThreads(mesh, light, entry.path().filename().string());
        }
    }
    // The folder held the meshes big enough to be split: bunny00, armadillo and others.
    EXPECT_GE(large, 3);
}
