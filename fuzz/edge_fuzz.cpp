// Fuzzes buildEdgeList and the hashed builders with arbitrary face tables and checks their
// lists against a plain model.
//
// Input bytes:
//   [0] face count, [1] corners per face: 0 to 239 stand for themselves, 240 to 255 for the
//       counts in specialCounts (zero, negatives and extremes);
//   [2...] one vertex index per corner, face after face: the signed byte taken modulo 8
//       (-7 to 7, so faces share edges often), except 0x7f and 0x80, which give INT_MAX and
//       INT_MIN.
// When both counts are positive the face count is cut to the whole faces the bytes hold, and
// at most maxCorners bytes are read: the builder is quadratic, and every run stays short.
// Otherwise the table has no entries and the builder must make nothing, whatever the other
// count is. A builder may still walk the faces one by one when they have no corners, so the
// face count is then cut to maxEmptyFaces.
#include "shadow/edge.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
const size_t maxCorners = 1024;
const int maxEmptyFaces = 65536;

const int specialCounts[16] = {0,           -1,      -2,          -3,          -4,      -16,
                               -1000,       -65536,  INT_MIN / 2, INT_MIN + 1, INT_MIN, 1 << 30,
                               INT_MAX - 1, INT_MAX, 65536,       1000};

int decodeCount(uint8_t byte) { return byte < 240 ? int(byte) : specialCounts[byte - 240]; }

int decodeIndex(uint8_t byte)
{
    if (byte == 0x7f)
    {
        return INT_MAX;
    }
    if (byte == 0x80)
    {
        return INT_MIN;
    }
    return int(int8_t(byte)) % 8;
}

struct Row
{
    int v0, v1, wingA, wingB;
    int sides;         // corners whose side lies on the pair
    bool sameWayLater; // a later side runs a -> b as the first one does
};

[[noreturn]] void fail(const char* rule, size_t record)
{
    std::fprintf(stderr, "edge_fuzz: %s (record %zu)\n", rule, record);
    __builtin_trap();
}

// The rules stated plainly: one row per unordered pair, in order of first meeting, made by the
// corner that meets it first; every later corner on the pair overwrites the second wing.
std::vector<Row> model(const int* table, int faceCount, int n)
{
    std::vector<Row> rows;
    std::map<std::pair<int, int>, size_t> rowOfPair;
    if (faceCount <= 0 || n <= 0)
    {
        return rows;
    }
    for (int i = 0; i < faceCount; i++)
    {
        for (int j = 0; j < n; j++)
        {
            const int a = table[size_t(i) * n + j];
            const int b = table[size_t(i) * n + (j + 1) % n];
            const int w = table[size_t(i) * n + (j + 2) % n];
            const auto pair = std::minmax(a, b);
            const auto [it, isNew] = rowOfPair.try_emplace({pair.first, pair.second}, rows.size());
            if (isNew)
            {
                rows.push_back({a, b, w, -1, 1, false});
            }
            else
            {
                Row& row = rows[it->second];
                row.wingB = w;
                row.sides++;
                row.sameWayLater = row.sameWayLater || row.v0 == a;
            }
        }
    }
    return rows;
}

// Aborts at the first rule the list breaks; want is the model's list for the same table.
void check(const EdgeList& edges, const std::vector<Row>& want, int faceCount, int n)
{
    if (faceCount <= 0 || n <= 0)
    {
        if (!edges.empty())
        {
            fail("a count of 0 or less must give an empty list", 0);
        }
        return;
    }

    std::set<const Edge*> records;
    std::set<std::pair<int, int>> pairs;
    for (size_t k = 0; k < edges.size(); k++)
    {
        const Edge* e = edges[k];
        if (e == nullptr)
        {
            fail("null pointer in the list", k);
        }
        if (!records.insert(e).second)
        {
            fail("one record listed twice", k);
        }
        const auto pair = std::minmax(e->v0, e->v1);
        if (!pairs.insert({pair.first, pair.second}).second)
        {
            fail("two records join the same unordered pair", k);
        }
    }

    if (edges.size() != want.size())
    {
        std::fprintf(stderr, "edge_fuzz: %zu records, model has %zu\n", edges.size(), want.size());
        fail("wrong number of records", edges.size());
    }
    for (size_t k = 0; k < want.size(); k++)
    {
        const Edge& e = *edges[k];
        const Row& w = want[k];
        if (!(std::minmax(e.v0, e.v1) == std::minmax(w.v0, w.v1)))
        {
            fail("records out of the order of first meeting", k);
        }
        if (e.v0 != w.v0 || e.v1 != w.v1)
        {
            fail("v0, v1 not in the producing face's direction", k);
        }
        if (e.wingA != w.wingA)
        {
            fail("wingA is not two corners after the producing corner", k);
        }
        if (e.wingB != w.wingB)
        {
            fail("wingB is not the last later corner's wing (or -1)", k);
        }
    }
}
// The hashed builders must give the same list, and count sides and directions as the model.
void checkHashed(const PolygonEdges& hashed, const std::vector<Row>& want, int faceCount, int n)
{
    std::vector<Edge> records = hashed.records;
    check(edgePointers(records), want, faceCount, n);
    if (hashed.sides.size() != want.size() || hashed.sameWayLater.size() != want.size() ||
        hashed.firstFace.size() != want.size() || hashed.lastFace.size() != want.size())
    {
        fail("per-edge tables of the wrong length", want.size());
    }
    for (size_t k = 0; k < want.size(); k++)
    {
        if (hashed.sides[k] != want[k].sides)
        {
            fail("side count differs from the model", k);
        }
        if ((hashed.sameWayLater[k] != 0) != want[k].sameWayLater)
        {
            fail("same-way flag differs from the model", k);
        }
        if ((hashed.lastFace[k] < 0) != (want[k].sides == 1))
        {
            fail("a later face is recorded exactly when one met the edge", k);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
    {
        return 0;
    }
    int faceCount = decodeCount(data[0]);
    const int n = decodeCount(data[1]);
    const size_t available = std::min(size - 2, maxCorners);

    size_t entries = 0;
    if (faceCount > 0 && n > 0)
    {
        faceCount = int(std::min(size_t(faceCount), available / size_t(n)));
        entries = size_t(faceCount) * size_t(n);
    }
    else if (n <= 0)
    {
        faceCount = std::min(faceCount, maxEmptyFaces);
    }
    // Exactly the table's size, so any read past it (or any read at all of an empty table) is
    // a heap overflow.
    std::unique_ptr<int[]> table(new int[entries]);
    for (size_t k = 0; k < entries; k++)
    {
        table[k] = decodeIndex(data[2 + k]);
    }

    const EdgeList edges = buildEdgeList(table.get(), faceCount, n);
    const std::vector<Row> want = model(table.get(), faceCount, n);
    check(edges, want, faceCount, n);

    checkHashed(buildUniformEdges(table.get(), faceCount, n), want, faceCount, n);
    // The same table as polygons of n corners each.
    if (faceCount > 0 && n > 0)
    {
        std::vector<int> starts(size_t(faceCount) + 1);
        for (int i = 0; i <= faceCount; i++)
        {
            starts[size_t(i)] = i * n;
        }
        checkHashed(buildPolygonEdges(starts.data(), table.get(), faceCount), want, faceCount, n);
    }

    // The program never frees its records; the fuzzer does, once they are checked. Left alive,
    // they pile up (about 1 GB in 150 s), and libFuzzer, seeing more allocations than frees on
    // every input, turns its per-input leak check off after a thousand inputs. Freed, the check
    // stays on and any other leak of the builder is reported at the input that makes it.
    for (const Edge* e : edges)
    {
        delete e;
    }
    return 0;
}
