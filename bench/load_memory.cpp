// Reads a mesh file as the lab does and nothing more: the memory of reading alone.
#include "meshio/load.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: load_memory MESH_FILE (prints its polygons once read)\n");
        return 2;
    }
    MeshLoad load;
    std::string reason;
    MeshLimits limits;
    limits.maxFileBytes = 65536ll << 20;
    if (!loadMeshFile(argv[1], load, reason, limits))
    {
        std::fprintf(stderr, "load_memory: %s: %s\n", argv[1], reason.c_str());
        return 1;
    }
    std::printf("%d\n", load.mesh.faceCount());
    return 0;
}
