// Writes a cube sphere of triangles as an OFF file: the benchmarks' mesh of about a million
// polygons, loaded by the lab like any file; with --bowl only its upper half, one open sheet.
#include "scene/generated.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const bool bowl = argc == 4 && std::string(argv[3]) == "--bowl";
    if ((argc != 3 && !bowl) || std::atoi(argv[1]) < 1)
    {
        std::fprintf(stderr, "usage: sphere_off N OUT.off [--bowl] (12 N^2 triangles, or the "
                             "6 N^2 above the equator)\n");
        return 2;
    }
    const Mesh sphere = cubeSphere(std::atoi(argv[1]), true);
    Mesh mesh = sphere;
    if (bowl)
    {
        // The triangles whose corners all lie above the equator: a bowl upside down, its rim
        // open, the same positions kept (unused ones are dropped when it is loaded).
        mesh.faceStarts = {0};
        mesh.faceCorners.clear();
        for (int f = 0; f < sphere.faceCount(); f++)
        {
            const int* c = sphere.corners(f);
            if (sphere.positions[c[0]].y > 0.0f && sphere.positions[c[1]].y > 0.0f &&
                sphere.positions[c[2]].y > 0.0f)
            {
                addFace(mesh, c, 3);
            }
        }
    }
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
