// The ray-cast truth against answers worked out from the geometry of the fitted cube and floor.
#include "truth/truth.h"

#include "box_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace
{
// The cube fitted to the scene: [-1, 1] x [1, 3] x [-1, 1], its table clockwise from outside.
Mesh fittedCube()
{
    Mesh cube = cubeMesh();
    fitToScene(cube);
    return cube;
}

struct Pixel
{
    int px, py;
};

// The pixel GL draws world point p into, through the lab's view and projection matrices.
Pixel pixelOf(const Camera& camera, int width, int height, const Vec3& p)
{
    const Matrix4 view = viewMatrix(camera);
    const Matrix4 projection = infiniteProjection(double(width) / height);
    const double world[4] = {p.x, p.y, p.z, 1.0};
    double eye[4] = {}, clip[4] = {};
    for (int r = 0; r < 4; r++)
    {
        for (int c = 0; c < 4; c++)
        {
            eye[r] += view[c * 4 + r] * world[c];
        }
    }
    for (int r = 0; r < 4; r++)
    {
        for (int c = 0; c < 4; c++)
        {
            clip[r] += projection[c * 4 + r] * eye[c];
        }
    }
    return {int(std::floor((clip[0] / clip[3] + 1.0) / 2.0 * width)),
            int(std::floor((clip[1] / clip[3] + 1.0) / 2.0 * height))};
}

// A world point, and what the pixel it projects into must hold.
struct Probe
{
    const char* what;
    Vec3 point;
    unsigned char surface, lit;
};

void expectProbes(const TruthImage& image, const Camera& camera, const std::vector<Probe>& probes)
{
    for (const Probe& probe : probes)
    {
        SCOPED_TRACE(probe.what);
        const Pixel at = pixelOf(camera, image.width, image.height, probe.point);
        ASSERT_TRUE(at.px >= 0 && at.px < image.width && at.py >= 0 && at.py < image.height);
        const std::size_t i = std::size_t(at.py) * image.width + at.px;
        EXPECT_EQ(int(image.surface[i]), int(probe.surface));
        EXPECT_EQ(int(image.lit[i]), int(probe.lit));
    }
}

// Straight down from 30 above the floor: 600 pixels span 34.6 units of floor, 0.058 each.
const Camera overhead = {{0.0f, 30.0f, 0.001f}, {0.0f, 0.0f, 0.0f}};
const Vec3 lightAbove = {0.0f, 10.0f, 0.0f};

TEST(CastTruth, OverheadLightShadowsTheFloorSquareUnderTheCube)
{
    // The cube's top edges at y = 3 throw the shadow out to |x|, |z| < 10 / 7 = 1.4286; the
    // eye sees the floor past the top's silhouette at 30 / 27 = 1.111, so the visible shadow is
    // the ring between the two, at least half a pixel from both edges at every floor probe.
    const TruthScenePtr scene = makeTruthScene(fittedCube(), Orientation::outwardCw);
    ASSERT_TRUE(scene);
    const TruthImage image = castTruth(*scene, overhead, 600, 600, lightAbove);
    expectProbes(image, overhead,
                 {
                     {"shadow ring, +x side", {1.27f, 0.0f, 0.0f}, surfaceFloor, maskShadow},
                     {"shadow ring, -z side", {0.0f, 0.0f, -1.27f}, surfaceFloor, maskShadow},
                     {"shadow ring, a corner", {-1.3f, 0.0f, 1.3f}, surfaceFloor, maskShadow},
                     {"just inside the edge", {1.38f, 0.0f, 0.2f}, surfaceFloor, maskShadow},
                     {"just outside the edge", {-1.48f, 0.0f, 0.2f}, surfaceFloor, maskLit},
                     {"past the corner", {1.6f, 0.0f, -1.6f}, surfaceFloor, maskLit},
                     {"far floor", {12.0f, 0.0f, -9.0f}, surfaceFloor, maskLit},
                     {"cube top, centre", {0.0f, 3.0f, 0.0f}, surfaceMesh, maskLit},
                     {"cube top, a corner", {0.8f, 3.0f, -0.8f}, surfaceMesh, maskLit},
                 });
}

TEST(CastTruth, NothingIsSeenAboveTheHorizonOrPastTheFloorsEdge)
{
    // Eye 2 above the floor at z = 15, looking along +z, away from the cube. A row at
    // normalised height y < 0 meets the floor at z = 15 + 2 / (-y tan 30): row 9 (y = -0.703)
    // at z = 19.93, row 10 (y = -0.672) at z = 20.16, past the floor's edge.
    const TruthScenePtr scene = makeTruthScene(fittedCube(), Orientation::outwardCw);
    ASSERT_TRUE(scene);
    const Camera horizon = {{0.0f, 2.0f, 15.0f}, {0.0f, 2.0f, 30.0f}};
    const TruthImage image = castTruth(*scene, horizon, 64, 64, lightAbove);
    for (int py = 0; py < 64; py++)
    {
        for (int px = 0; px < 64; px++)
        {
            SCOPED_TRACE(testing::Message() << "pixel " << px << ", " << py);
            const std::size_t i = std::size_t(py) * 64 + px;
            EXPECT_EQ(int(image.surface[i]), int(py <= 9 ? surfaceFloor : surfaceNone));
            EXPECT_EQ(int(image.lit[i]), int(py <= 9 ? maskLit : maskUnseen));
        }
    }
}

TEST(CastTruth, FloorIsSeenFromAboveOnlyAndLitOnlyFromAbove)
{
    const TruthScenePtr scene = makeTruthScene(fittedCube(), Orientation::outwardCw);
    ASSERT_TRUE(scene);
    const Vec3 lightBelow = {3.0f, -1.0f, 2.0f};

    // A light below the floor's plane: nothing stands between it and the floor, but the floor
    // faces away from it; so does the cube's top.
    const TruthImage fromAbove = castTruth(*scene, overhead, 600, 600, lightBelow);
    expectProbes(fromAbove, overhead,
                 {
                     {"floor beside the cube", {1.27f, 0.0f, 0.0f}, surfaceFloor, maskShadow},
                     {"far floor", {12.0f, 0.0f, -9.0f}, surfaceFloor, maskShadow},
                     {"cube top", {0.0f, 3.0f, 0.0f}, surfaceMesh, maskShadow},
                 });

    // From below the floor is culled: the eye sees the cube's bottom through it, lit by the
    // light below (the floor casts no shadow) and dark under the light above (it faces away).
    const Camera underneath = {{0.0f, -30.0f, 0.001f}, {0.0f, 0.0f, 0.0f}};
    const TruthImage belowLit = castTruth(*scene, underneath, 600, 600, lightBelow);
    expectProbes(belowLit, underneath,
                 {
                     {"floor from below", {12.0f, 0.0f, -9.0f}, surfaceNone, maskUnseen},
                     {"cube bottom", {0.3f, 1.0f, 0.2f}, surfaceMesh, maskLit},
                 });
    const TruthImage belowDark = castTruth(*scene, underneath, 600, 600, lightAbove);
    expectProbes(belowDark, underneath,
                 {
                     {"floor from below", {12.0f, 0.0f, -9.0f}, surfaceNone, maskUnseen},
                     {"cube bottom", {0.3f, 1.0f, 0.2f}, surfaceMesh, maskShadow},
                 });
}

TEST(CastTruth, TheNearerOfFloorAndMeshIsSeen)
{
    // The cube moved 4 down, to [-1, 1] x [-3, -1] x [-1, 1]: under the floor, which hides it from
    // above and is culled from below.
    Mesh sunk = fittedCube();
    for (Vec3& p : sunk.positions)
    {
        p.y -= 4.0f;
    }
    const TruthScenePtr scene = makeTruthScene(sunk, Orientation::outwardCw);
    ASSERT_TRUE(scene);
    const Camera underneath = {{0.0f, -30.0f, 0.001f}, {0.0f, 0.0f, 0.0f}};
    expectProbes(castTruth(*scene, overhead, 600, 600, lightAbove), overhead,
                 {{"floor over the cube", {0.2f, 0.0f, 0.3f}, surfaceFloor, maskLit}});
    expectProbes(castTruth(*scene, underneath, 600, 600, lightAbove), underneath,
                 {{"cube's bottom", {0.2f, -3.0f, 0.3f}, surfaceMesh, maskShadow}});
}

TEST(CastTruth, APolygonSeenFromBehindIsPassedYetShadowsTheFloorUpToTheLight)
{
    // One quad at y = 2 over |x|, |z| <= 1, counter-clockwise seen from below: it faces down.
    Mesh quad;
    quad.positions = {
        {-1.0f, 2.0f, -1.0f}, {1.0f, 2.0f, -1.0f}, {1.0f, 2.0f, 1.0f}, {-1.0f, 2.0f, 1.0f}};
    const int corners[4] = {0, 1, 2, 3};
    addFace(quad, corners, 4);
    const TruthScenePtr scene = makeTruthScene(quad, Orientation::outwardCcw);
    ASSERT_TRUE(scene);

    // From above the eye looks through its back at the floor, which it still shadows out to
    // |x|, |z| < 10 / 8 = 1.25.
    expectProbes(castTruth(*scene, overhead, 600, 600, lightAbove), overhead,
                 {
                     {"floor under the quad", {0.0f, 0.0f, 0.0f}, surfaceFloor, maskShadow},
                     {"inside the shadow's edge", {1.15f, 0.0f, 0.3f}, surfaceFloor, maskShadow},
                     {"outside the shadow's edge", {1.35f, 0.0f, 0.0f}, surfaceFloor, maskLit},
                 });

    // A light at y = 1.8, under the quad: the quad lies on the line from the floor through the
    // light, but past the light, so the floor is lit.
    const Vec3 lightUnder = {0.0f, 1.8f, 0.0f};
    expectProbes(
        castTruth(*scene, overhead, 600, 600, lightUnder), overhead,
        {
            {"floor under the light", {0.0f, 0.0f, 0.0f}, surfaceFloor, maskLit},
            {"quad on the line, past the light", {1.2f, 0.0f, 0.0f}, surfaceFloor, maskLit},
        });

    // From below the quad faces the eye and the light.
    const Camera underneath = {{0.0f, -30.0f, 0.001f}, {0.0f, 0.0f, 0.0f}};
    expectProbes(castTruth(*scene, underneath, 600, 600, lightUnder), underneath,
                 {{"quad from below", {0.2f, 2.0f, 0.3f}, surfaceMesh, maskLit}});
}

// From above the +x, +z corner with the light above the -z side: the eye sees the lit top and
// x = 1 face, the z = 1 face turned from the light, lit floor and the floor's shadow.
const Camera oblique = {{6.0f, 7.0f, 9.0f}, {0.0f, 1.5f, 0.0f}};
const Vec3 obliqueLight = {4.0f, 10.0f, -3.0f};

// How many pixels hold each (surface, lit) pair.
std::map<std::pair<int, int>, int> classCounts(const TruthImage& image)
{
    std::map<std::pair<int, int>, int> counts;
    for (std::size_t i = 0; i < image.lit.size(); i++)
    {
        counts[{image.surface[i], image.lit[i]}]++;
    }
    return counts;
}

TEST(CastTruth, EitherWindingOfTheSameSolidGivesTheSameImage)
{
    const Mesh cube = fittedCube();
    const TruthScenePtr clockwise = makeTruthScene(cube, Orientation::outwardCw);
    const TruthScenePtr counterClockwise = makeTruthScene(reversed(cube), Orientation::outwardCcw);
    ASSERT_TRUE(clockwise && counterClockwise);
    const TruthImage a = castTruth(*clockwise, oblique, 160, 120, obliqueLight);
    const TruthImage b = castTruth(*counterClockwise, oblique, 160, 120, obliqueLight);

    // Every class present, so the comparison is between full pictures.
    const auto counts = classCounts(a);
    for (const auto& seen : {std::pair<int, int>{surfaceFloor, maskLit},
                             {surfaceFloor, maskShadow},
                             {surfaceMesh, maskLit},
                             {surfaceMesh, maskShadow}})
    {
        EXPECT_GT(counts.count(seen) ? counts.at(seen) : 0, 100)
            << "surface " << seen.first << ", lit " << seen.second;
    }
    EXPECT_EQ(a.surface, b.surface);
    EXPECT_EQ(a.lit, b.lit);
}

// Pieces wound apart, given as read with the orientation of the whole: truth sees the same
// solid as when every piece is wound out of it. Fitted, woundApart's small box spans
// [-0.2, 0.2] x [1, 1.4] x [-0.2, 0.2] between two boxes 2/3 high, the grate's frame
// |x|, |z| <= 0.4, >= 0.24, 1 <= y <= 1.16 (its boxes 0.4 high), and boxInBox's cavity
// [-0.6, 0.6] x [1.4, 2.6] x [-0.6, 0.6] inside the box [-1, 1] x [1, 3] x [-1, 1]; from inside
// the cavity every wall is in the shell's shadow.
TEST(CastTruth, EachClosedPieceIsSeenFromOutOfTheSolid)
{
    struct Row
    {
        const char* what;
        Mesh asRead, right;
        Camera camera;
        std::vector<Probe> probes;
    };
    const Camera front = {{0.0f, 4.0f, 8.0f}, {0.0f, 1.5f, 0.0f}};
    const Camera inCavity = {{0.1f, 2.0f, 0.2f}, {0.3f, 1.8f, -0.6f}};
    const Row rows[] = {
        {"a small box wound the other way",
         boxPieces(woundApart(false)),
         boxPieces(woundApart(true)),
         front,
         {{"the small box's top", {0.0f, 1.4f, 0.0f}, surfaceMesh, maskLit},
          {"its front, turned from the light", {0.0f, 1.2f, 0.2f}, surfaceMesh, maskShadow}}},
        {"a frame wound against the boxes",
         grate(false),
         grate(true),
         front,
         {{"the frame's near rail", {0.0f, 1.16f, 0.32f}, surfaceMesh, maskLit}}},
        {"a box inside a box, both wound as solids",
         boxPieces(boxInBox(true, true)),
         boxPieces(boxInBox(true, false)),
         inCavity,
         {{"the cavity's far wall", {0.3f, 1.8f, -0.6f}, surfaceMesh, maskShadow}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Mesh asRead = row.asRead;
        Mesh right = row.right;
        fitToScene(asRead);
        fitToScene(right);
        const TruthScenePtr a = makeTruthScene(asRead, orientationOf(asRead, true));
        const TruthScenePtr b = makeTruthScene(right, orientationOf(right, true));
        ASSERT_TRUE(a && b);
        const TruthImage seen = castTruth(*a, row.camera, 600, 600, obliqueLight);
        const TruthImage want = castTruth(*b, row.camera, 600, 600, obliqueLight);
        expectProbes(want, row.camera, row.probes);
        expectProbes(seen, row.camera, row.probes);
        ASSERT_EQ(seen.lit.size(), want.lit.size());
        long differing = 0;
        for (std::size_t i = 0; i < want.lit.size(); i++)
        {
            differing += seen.surface[i] != want.surface[i] || seen.lit[i] != want.lit[i];
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(CastTruth, ThreadCountDoesNotChangeTheImage)
{
    const TruthScenePtr scene = makeTruthScene(fittedCube(), Orientation::outwardCw);
    ASSERT_TRUE(scene);
    const TruthImage one = castTruth(*scene, oblique, 160, 120, obliqueLight, 1);
    // 3 splits the rows unevenly; 500 is more threads than rows; 0 is the machine's count.
    for (int threads : {3, 500, 0})
    {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const TruthImage many = castTruth(*scene, oblique, 160, 120, obliqueLight, threads);
        EXPECT_EQ(many.width, 160);
        EXPECT_EQ(many.height, 120);
        EXPECT_EQ(many.surface, one.surface);
        EXPECT_EQ(many.lit, one.lit);
    }
}

// A 6 x 4 truth, drawn top row first (stored bottom row first): F lit floor, S floor in
// shadow, M lit mesh (differs from F in surface only).
//   row 3:  F F F F F F
//   row 2:  F F F F F M
//   row 1:  F F S F F F
//   row 0:  F F F F F F
TruthImage drawnTruth()
{
    TruthImage truth;
    truth.width = 6;
    truth.height = 4;
    truth.surface.assign(24, surfaceFloor);
    truth.lit.assign(24, maskLit);
    truth.lit[1 * 6 + 2] = maskShadow;
    truth.surface[2 * 6 + 5] = surfaceMesh;
    return truth;
}

TEST(TruthMask, BoundaryIsEveryPixelWithADifferentNeighbourInsideTheImage)
{
    // Pixel (0, 3) is 0: its row-order predecessor is M, but that is not a neighbour.
    const std::vector<unsigned char> want = {
        0, 1, 1, 1, 0, 0, // row 0
        0, 1, 1, 1, 1, 1, // row 1
        0, 1, 1, 1, 1, 1, // row 2
        0, 0, 0, 0, 1, 1, // row 3
    };
    EXPECT_EQ(boundaryPixels(drawnTruth()), want);
}

TEST(TruthMask, DisagreementsCountMaskPixelsOffTruthWithAndWithoutBoundaries)
{
    const TruthImage truth = drawnTruth();
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, unsigned char>> changes; // index, mask value
        long all, offBoundary;
    };
    const Case cases[] = {
        {"the truth itself", {}, 0, 0},
        {"one pixel off any boundary", {{0, maskShadow}}, 1, 1},
        {"boundary pixels only", {{1 * 6 + 2, maskLit}, {2 * 6 + 5, maskUnseen}}, 2, 0},
        {"both", {{3 * 6 + 0, maskUnseen}, {3 * 6 + 5, maskShadow}}, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> mask = truth.lit;
        for (const auto& [index, value] : c.changes)
        {
            mask[std::size_t(index)] = value;
        }
        EXPECT_EQ(disagreements(mask, truth, false), c.all);
        EXPECT_EQ(disagreements(mask, truth, true), c.offBoundary);
    }
    EXPECT_EQ(disagreements(std::vector<unsigned char>(23, maskLit), truth, false), -1);
}
} // namespace
