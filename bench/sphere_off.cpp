// Writes a cube sphere of triangles as an OFF file: the benchmarks' mesh of about a million
// polygons, loaded by the lab like any file.
#include "scene/generated.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3 || std::atoi(argv[1]) < 1)
    {
        std::fprintf(stderr, "usage: sphere_off N OUT.off (12 N^2 triangles)\n");
        return 2;
    }
    const Mesh mesh = cubeSphere(std::atoi(argv[1]), true);
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out)
    {
        std::perror(argv[2]);
        return 1;
    }
    std::fprintf(out, "OFF\n%zu %d 0\n", mesh.positions.size(), mesh.faceCount());
    // Nine significant digits give back every float exactly.
    for (const Vec3& p : mesh.positions)
    {
        std::fprintf(out, "%.9g %.9g %.9g\n", double(p.x), double(p.y), double(p.z));
    }
    for (int f = 0; f < mesh.faceCount(); f++)
    {
        const int* c = mesh.corners(f);
        std::fprintf(out, "3 %d %d %d\n", c[0], c[1], c[2]);
    }
    if (std::fclose(out) != 0)
    {
        std::perror(argv[2]);
        return 1;
    }
    // The count, for the caller to name what it measures.
    std::printf("%d\n", mesh.faceCount());
    return 0;
}
