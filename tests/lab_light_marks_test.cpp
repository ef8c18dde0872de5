// The lights' marks: a marker where a light is in view, an arrow at the window's edge towards
// one that is not, each labelled, all growing with the window.
#include "lab/core/light_marks.h"

#include "lab/core/options.h"
#include "scene/mesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(MarkerSizes, GrowByWholeStepsWithTheShorterSide)
{
    struct Case
    {
        int width, height, square, edge, ring, font;
    };
    const Case cases[] = {
        {320, 240, 7, 11, 15, 10},    {600, 600, 7, 11, 15, 10},    {1199, 1800, 7, 11, 15, 10},
        {1200, 1200, 14, 22, 30, 12}, {1800, 1800, 21, 33, 45, 18}, {1800, 200, 7, 11, 15, 10},
    };
    for (const Case& c : cases)
    {
        const MarkerSizes s = markerSizes(c.width, c.height);
        EXPECT_EQ(s.square, c.square) << c.width << "x" << c.height;
        EXPECT_EQ(s.edge, c.edge) << c.width << "x" << c.height;
        EXPECT_EQ(s.ring, c.ring) << c.width << "x" << c.height;
        EXPECT_EQ(s.font, c.font) << c.width << "x" << c.height;
    }
}

LabScene cubeScene()
{
    Mesh cube = cubeMesh();
    fitToScene(cube);
    return makeLabScene(cube, Orientation::outwardCw, LabOptions());
}

// The eye at (0, 1, 5) looking along -z: right is +x, up +y. Lights at the target, far to the
// left, behind the eye to the right (where dividing by a negative w would point left), and
// straight behind.
TEST(LightMarks, InViewAtItsPixelElseAnArrowAtTheEdgeTowardsIt)
{
    LabScene scene = cubeScene();
    scene.camera = {{0.0f, 1.0f, 5.0f}, {0.0f, 1.0f, 0.0f}};
    scene.lights = {
        {0.0f, 1.0f, 0.0f}, {-10.0f, 1.0f, 4.0f}, {3.0f, 1.0f, 8.0f}, {0.0f, 1.0f, 9.0f}};
    scene.lightOn.assign(4, true);
    struct Want
    {
        bool inView;
        double x, y, dx, dy;
    };
    for (const auto& [width, height] : {std::pair{600, 600}, {320, 240}, {1800, 1800}})
    {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        scene.width = width;
        scene.height = height;
        const MarkerSizes sizes = markerSizes(width, height);
        const double r = sizes.ring;
        const double w = width;
        const double h = height;
        const Want want[] = {
            {true, w / 2, h / 2, 0.0, 0.0},
            {false, r, h / 2, -1.0, 0.0},
            {false, w - r, h / 2, 1.0, 0.0},
            {false, w / 2, r, 0.0, -1.0},
        };
        const std::vector<LightMark> marks = placeLightMarks(scene, sizes, 14);
        ASSERT_EQ(marks.size(), 4u);
        for (int i = 0; i < 4; i++)
        {
            SCOPED_TRACE(i);
            const LightMark& m = marks[std::size_t(i)];
            EXPECT_EQ(m.label, "L" + std::to_string(i));
            EXPECT_EQ(m.inView, want[i].inView);
            EXPECT_NEAR(m.x, want[i].x, 1e-6);
            EXPECT_NEAR(m.y, want[i].y, 1e-6);
            EXPECT_NEAR(m.dx, want[i].dx, 1e-9);
            EXPECT_NEAR(m.dy, want[i].dy, 1e-9);
        }
    }
}

// At the lab's start (the default camera and lights), light 0, the one selected, is out of
// view; at any window size, every label lies inside the window, clear of its mark.
TEST(LightMarks, LabelsInsideTheWindowAndOffTheirMarks)
{
    LabScene scene = cubeScene();
    const MarkerSizes start = markerSizes(scene.width, scene.height);
    const std::vector<LightMark> atStart = placeLightMarks(scene, start, 14);
    ASSERT_EQ(atStart.size(), 2u);
    EXPECT_FALSE(atStart[0].inView);
    EXPECT_TRUE(atStart[1].inView);

    // Lights all round the eye, in view and not.
    scene.lights = {
        {-3.0f, 6.0f, 2.0f}, {3.0f, 5.0f, -2.0f}, {0.0f, 30.0f, 8.0f}, {20.0f, -5.0f, 20.0f}};
    scene.lightOn.assign(4, true);
    for (const auto& [width, height] :
         {std::pair{120, 90}, {320, 240}, {600, 600}, {1800, 200}, {200, 1800}, {1800, 1800}})
    {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        scene.width = width;
        scene.height = height;
        const MarkerSizes sizes = markerSizes(width, height);
        const int labelWidth = 2 * sizes.font;
        for (const LightMark& m : placeLightMarks(scene, sizes, labelWidth))
        {
            SCOPED_TRACE(m.label);
            EXPECT_GE(m.labelX, 0);
            EXPECT_GE(m.labelY, 0);
            EXPECT_LE(m.labelX + labelWidth, width);
            EXPECT_LE(m.labelY + sizes.font, height);
            // The mark's own point (the marker's middle, the arrow's tip) is not under it.
            const bool covered = m.x >= m.labelX && m.x <= m.labelX + labelWidth &&
                                 m.y >= m.labelY && m.y <= m.labelY + sizes.font;
            if (width >= 320 && height >= 240)
            {
                EXPECT_FALSE(covered) << m.x << ", " << m.y;
            }
            if (!m.inView)
            {
                EXPECT_NEAR(std::hypot(m.dx, m.dy), 1.0, 1e-9);
                EXPECT_TRUE(m.x >= 0.0 && m.x <= width && m.y >= 0.0 && m.y <= height);
            }
        }
    }
}
} // namespace
