// The OBJ reader: every form of corner, and every fault named with its line.
#include "mesh_bytes.h"
#include "meshio/readers.h"

#include <gtest/gtest.h>

// Polygons exactly as the file gives them, every corner form and relative indices.
TEST(Obj, GivesItsPolygonsAsWritten)
{
    const QuadTriangleFile files[] = {
        {"obj, corners of every form, negative indices",
         "# a comment\no quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
         "f 1/1 2/1/1 3//1 -1\nv +2 0 0 # after\nl 1 2\ng rest\nusemtl none\nf -4 -1 -3\n"},
    };
    expectQuadAndTriangle(files);
}

// Broken OBJ text is refused, naming the fault.
TEST(Obj, NamesEveryFault)
{
    const Refusal bad[] = {
        {MeshFormat::obj, "v 0 0 0\nv 1 0 0\nv 1.0abc 1 0\nf 1 2 3\n",
         "malformed number at line 3"},
        {MeshFormat::obj, "v 0 0\n", "malformed position at line 1"},
        {MeshFormat::obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x\n", "malformed polygon at line 4"},
        {MeshFormat::obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 0\n", "malformed polygon at line 4"},
        {MeshFormat::obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n", "index out of range at line 4"},
        {MeshFormat::obj, "v 0 0 0\nf 1 2 3\nv 1 0 0\n", "index out of range at line 2"},
        {MeshFormat::obj, "v 0 0 inf\n", "not finite at line 1"},
        {MeshFormat::obj,
         std::string("\xFF\xFEv\0 \0"
                     "0\0",
                     8),
         "UTF-16"},
        {MeshFormat::obj, "v 0 0 0\x01\n", "control byte 0x01 at line 1"},
    };
    expectRefusals(bad);
}
