// A glTF scene of three nodes over one unit cube, written for the tests: two nodes at the root
// and one under a parent, so the world transform is the parent's times the node's own.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Writes folder/nodes.gltf and its buffer folder/cube.bin; returns the glTF's path. The cube
// is 0 to 1 each way, its triangles counter-clockwise seen from outside. Placed by the nodes:
//   node 0: translated by (-3, 0, 0)               box x -3..-2, y 0..1, z 0..1
//   node 1: translated by (3, 0, 0), scaled y by 2 box x 3..4, y 0..2, z 0..1
//   node 2: translated by (0, 0, -3), no mesh, the parent of
//   node 3: scaled by 0.5                          box x 0..0.5, y 0..0.5, z -3..-2.5
// With single, one node alone: the cube where it is.
inline std::string writeNodesGltf(const std::string& folder, bool single = false)
{
    const float positions[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    // Corner i is x + 2 y + 4 z; each face two triangles, outward ccw.
    const std::uint32_t indices[36] = {0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4,
                                       2, 6, 7, 2, 7, 3, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
    std::ofstream(folder + "/cube.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(positions), sizeof positions)
        .write(reinterpret_cast<const char*>(indices), sizeof indices);
    const std::string nodes = single ? R"("scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}])"
                                     : R"("scenes":[{"nodes":[0,1,2]}],"nodes":[)"
                                       R"({"mesh":0,"translation":[-3,0,0]},)"
                                       R"({"mesh":0,"translation":[3,0,0],"scale":[1,2,1]},)"
                                       R"({"translation":[0,0,-3],"children":[3]},)"
                                       R"({"mesh":0,"scale":[0.5,0.5,0.5]}])";
    const std::string json =
        R"({"asset":{"version":"2.0"},"scene":0,)" + nodes +
        R"(,"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
        R"("buffers":[{"byteLength":240,"uri":"cube.bin"}],)"
        R"("bufferViews":[{"buffer":0,"byteLength":96},{"buffer":0,"byteOffset":96,"byteLength":144}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":8,"type":"VEC3",)"
        R"("min":[0,0,0],"max":[1,1,1]},)"
        R"({"bufferView":1,"componentType":5125,"count":36,"type":"SCALAR"}]})";
    const std::string path = folder + (single ? "/single.gltf" : "/nodes.gltf");
    std::ofstream(path) << json;
    return path;
}
