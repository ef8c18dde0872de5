// The PLY reader: ASCII and binary either way round, and every fault named.
#include "mesh_bytes.h"
#include "meshio/readers.h"

#include <gtest/gtest.h>

// Polygons exactly as the file gives them, in every encoding; skipped properties and elements.
TEST(Ply, GivesItsPolygonsAsWritten)
{
    // Builds the quad and triangle of the ASCII cases as a binary body, with numbers of more than
    // one byte written in the order that `big` picks. The header is text in both. Values are
    // packed without padding, so a reader that gets one skipped property's size wrong misreads
    // everything after it.
    auto binaryPly = [](bool big)
    {
        // With a property before x, a colour after z and an element of lists to skip.
        std::string b = std::string("ply\nformat ") +
                        (big ? "binary_big_endian" : "binary_little_endian") +
                        " 1.0\ncomment made by the test\nelement vertex 5\nproperty int id\n"
                        "property float x\nproperty float y\nproperty double z\n"
                        "property uchar red\nelement edge 1\nproperty list uchar short ends\n"
                        "element face 2\nproperty list uchar uint vertex_indices\nend_header\n";
        for (int i = 0; i < 5; i++)
        {
            const Vec3& p = quadTrianglePositions[std::size_t(i)];
            // One vertex is 4 + 4 + 4 + 8 + 1 = 21 bytes: id, x, y, z as a double, and red. The
            // mixed widths show whether each property is read by its own declared type.
            b += bytesOf(std::int32_t(i), big) + bytesOf(p.x, big) + bytesOf(p.y, big) +
                 bytesOf(double(p.z), big) + "\x7f";
        }
        // The edge's list: a count byte of 2, then two shorts, 5 bytes in all. Its length is known
        // only from its count, so it can't be skipped by a fixed size, and the faces start right
        // behind it.
        b += "\x02" + bytesOf(std::int16_t(0), big) + bytesOf(std::int16_t(1), big);
        // List counts are single bytes, so byte order doesn't touch them; the indices after them
        // are four bytes each. The quad takes 1 + 4 * 4 = 17 bytes and the triangle 1 + 3 * 4 =
        // 13.
        b += "\x04";
        for (int c : {0, 1, 2, 3})
        {
            b += bytesOf(std::uint32_t(c), big);
        }
        b += "\x03";
        for (int c : {1, 4, 2})
        {
            b += bytesOf(std::uint32_t(c), big);
        }
        return b;
    };
    // All four must give the same polygons. Between them they also cover both spellings of the
    // list's name, vertex_index and vertex_indices, and the CRLF text stops without a line ending
    // after its last face.
    const QuadTriangleFile files[] = {
        {"ply, ascii", "ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\n"
                       "property float y\nproperty float z\nelement face 2\n"
                       "property list uchar int vertex_index\nend_header\n"
                       "0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 0 0\n4 0 1 2 3\n3 1 4 2\n"},
        {"ply, ascii, CRLF, blanks about the values and blank lines between items",
         "ply\r\nformat ascii 1.0\r\nelement vertex 5\r\nproperty float x\r\n"
         "property float y\r\nproperty float z\r\nelement face 2\r\n"
         "property list uchar int vertex_index\r\nend_header\r\n"
         "0 0 0 \r\n\r\n 1 0 0\r\n1\t1 0\r\n0 1 0\r\n2 0 0\r\n4 0 1 2 3\r\n\r\n3 1 4 2"},
        {"ply, binary little-endian", binaryPly(false)},
        {"ply, binary big-endian", binaryPly(true)},
    };
    expectQuadAndTriangle(files);
}

// Broken PLY headers and bodies are refused, naming the fault.
TEST(Ply, NamesEveryFault)
{
    const std::string plyHead = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
                                "property float y\nproperty float z\nelement face 1\n"
                                "property list uchar int vertex_indices\n";
    const Refusal bad[] = {
        {MeshFormat::ply, "ply\nformat ascii 1.0\nelement vertex 3\n", "no end_header"},
        {MeshFormat::ply, "ply\nformat text 1.0\nend_header\n", "unknown PLY format"},
        {MeshFormat::ply, "ply\nelement vertex 3\nend_header\n", "no format line"},
        {MeshFormat::ply, "ply\nformat ascii 1.0\nproperty float x\nend_header\n",
         "malformed PLY header at line 3"},
        {MeshFormat::ply, "ply\nformat ascii 1.0\nelement vertex 3000000000\nend_header\n",
         "malformed element count"},
        {MeshFormat::ply, plyHead + "end_header\n0.0 0.0 0.0\n1 0 0\n0 1 0\n", "0 of 1 faces"},
        {MeshFormat::ply, plyHead + "end_header\n0 0 0\n1 0 0\n", "truncated"},
        {MeshFormat::ply, plyHead + "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n",
         "index out of range in face 0"},
        // An ASCII item is one line: a value too many or too few is named on its line, not
        // read as the next item's first.
        {MeshFormat::ply, plyHead + "end_header\n0 0 0 5\n1 0 0\n0 1 0\n3 0 1 2\n",
         "a vertex line with too many values at line 10"},
        {MeshFormat::ply, plyHead + "end_header\n0 0 0\n\n1 0 0\n0 1 0\n3 0 1 2 1\n",
         "a face line with too many values at line 14"},
        {MeshFormat::ply, plyHead + "end_header\n0 0 0\n1 0\n0 1 0\n3 0 1 2\n",
         "a vertex line with too few values at line 11"},
        {MeshFormat::ply, plyHead + "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1\n2\n",
         "a face line with too few values at line 13"},
        {MeshFormat::ply, plyHead + "end_header\n0 0 0\n1 0 0\n0 1 nan\n3 0 1 2\n",
         "not finite in vertex 2"},
        {MeshFormat::ply,
         "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_header\n0\n",
         "no x, y and z"},
    };
    expectRefusals(bad);
}
