// Why each light is counted as it is: auto's depth-fail told apart by the eye inside the
// light's volume and the near plane touching it, on the fitted cube.
#include "lab/core/options.h"
#include "lab/core/scene_state.h"
#include "scene/mesh.h"
#include "shadow/eye_inside.h"

#include <gtest/gtest.h>

namespace
{
// The fitted cube, [-1, 1] x [1, 3] x [-1, 1], light 0 at (-3, 6, 2). Its far top corner
// (1, 3, -1) lies on the silhouette; the ray from the light through it, (4, -3, -3) on, bounds
// the shadow. In the shadow: the cube's centre seen past the light, (1.05, 0.6, -0.7). Beside
// it: half that ray on from the corner, moved 0.02 off the cube each way, where the eye's ray
// to the light misses the corner but the near plane's rectangle reaches into the volume.
TEST(ChoiceReason, AutosDepthFailSaysWhetherTheEyeIsInsideOrTheNearPlaneTouches)
{
    Mesh cube = cubeMesh();
    fitToScene(cube);
    LabScene scene = makeLabScene(cube, Orientation::outwardCw, LabOptions());
    const Camera start = scene.camera;
    const Camera inShadow = {{1.05f, 0.6f, -0.7f}, {0.0f, 2.0f, 0.0f}};
    const Camera beside = {{3.02f, 1.52f, -2.52f}, {0.0f, 2.0f, 0.0f}};
    // Looking along -z from just behind the light: the light in the near plane's plane.
    const Camera lightInPlane = {{-3.0f, 6.0f, 2.1f}, {-3.0f, 6.0f, -10.0f}};
    struct Case
    {
        const char* name;
        Camera camera;
        Method method;
        ChoiceReason want;
        bool eyeInside;
    };
    const Case cases[] = {
        {"auto, the start eye", start, Method::autoSelect, ChoiceReason::nearPlaneClear, false},
        {"auto, the eye in the shadow", inShadow, Method::autoSelect, ChoiceReason::eyeInside,
         true},
        {"auto, the eye beside the shadow", beside, Method::autoSelect,
         ChoiceReason::nearPlaneTouches, false},
        {"zfail, the eye in the shadow", inShadow, Method::zfail, ChoiceReason::asked, true},
        {"zpass, the eye in the shadow", inShadow, Method::zpass, ChoiceReason::asked, true},
        {"zpplus, the eye in the shadow", inShadow, Method::zpplus, ChoiceReason::asked, true},
        {"zpplus, the light in the near plane", lightInPlane, Method::zpplus,
         ChoiceReason::lightInNearPlane, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.camera = c.camera;
        scene.choice.method = c.method;
        EXPECT_EQ(
            eyeInsideVolume(scene.mesh->shadow, scene.mesh->box, scene.lights[0], scene.camera.eye),
            c.eyeInside);
        const ChoiceReason reason = reasonForLight(scene, 0);
        EXPECT_EQ(reason, c.want);
        // A reason to tell is a reason for depth-fail, and nothing else is.
        const bool fail = countingForLight(scene, 0).depth == Depth::fail;
        EXPECT_EQ(*reasonText(reason, false) != '\0', fail && c.method != Method::zfail);
    }
}

// The eye's segment to the light: through a face, along a face's plane past it, ending on the
// surface, and wholly beside the box.
TEST(EyeInside, TheSegmentToTheLightMustCrossTheMesh)
{
    Mesh cube = cubeMesh();
    fitToScene(cube);
    const LabScene scene = makeLabScene(cube, Orientation::outwardCw, LabOptions());
    const Vec3 light = {0.0f, 6.0f, 0.0f};
    struct Case
    {
        const char* name;
        Vec3 eye;
        bool want;
    };
    const Case cases[] = {
        {"under the cube", {0.0f, 0.5f, 0.0f}, true},
        {"under an edge of the cube", {1.0f, 0.5f, 0.0f}, true},
        {"beside the cube", {2.0f, 0.5f, 0.0f}, false},
        {"on the top face", {0.0f, 3.0f, 0.0f}, false},
        {"in the top face's plane, beside it", {2.0f, 3.0f, 0.0f}, false},
        {"inside the cube", {0.0f, 2.0f, 0.0f}, true},
        {"above the light", {0.0f, 9.0f, 0.0f}, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(eyeInsideVolume(scene.mesh->shadow, scene.mesh->box, light, c.eye), c.want)
            << c.name;
    }
}
} // namespace
