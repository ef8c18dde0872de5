// Scene files: what a good one gives field by field, and the one line each bad one gets.
#include "scene/scene_file.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Every field given, off its default, and a second object left to its defaults.
TEST(SceneFile, ReadsEveryFieldAndDefaultsTheRest)
{
    const char* text = R"({
        "objects": [
            {"mesh": "bunny00.off", "position": [1.5, 0, -2e0], "size": 0.5, "turn": -30,
             "up": "-z"},
            {"mesh": "sub/cube \u00e9.off"}
        ],
        "lights": [[-3, 6, 2], [3, 5.25, -2]],
        "camera": {"eye": [0, 4, 8], "target": [0, 1.5, 0]}
    })";
    SceneFile scene;
    std::string reason;
    // ASSERT stops the test here on a refusal, since the lines below index into the lists; the
    // streamed reason then shows what the parser objected to.
    ASSERT_TRUE(parseSceneFile(text, scene, reason)) << reason;
    ASSERT_EQ(scene.objects.size(), 2u);
    const SceneObject& a = scene.objects[0];
    EXPECT_EQ(a.mesh, "bunny00.off");
    EXPECT_EQ(a.position.x, 1.5f);
    EXPECT_EQ(a.position.y, 0.0f);
    EXPECT_EQ(a.position.z, -2.0f);
    EXPECT_EQ(a.size, 0.5f);
    EXPECT_EQ(a.turn, -30.0f);
    EXPECT_EQ(a.up, UpAxis::negZ);
    const SceneObject& b = scene.objects[1];
    // U+00E9 takes two bytes in UTF-8: its top bits 00011 give c3 and its low six 101001 give a9.
    // The '.' ends the \xa9 escape; a hex digit right after it would be read as part of the
    // escape.
    EXPECT_EQ(b.mesh, "sub/cube \xc3\xa9.off");
    EXPECT_EQ(b.position.x, 0.0f);
    EXPECT_EQ(b.position.y, 0.0f);
    EXPECT_EQ(b.position.z, 0.0f);
    // An object that gives only its mesh stands at the origin with size 2, no turn and y up. A
    // change to a default in SceneObject has to be matched here.
    EXPECT_EQ(b.size, 2.0f);
    EXPECT_EQ(b.turn, 0.0f);
    EXPECT_EQ(b.up, UpAxis::y);
    ASSERT_EQ(scene.lights.size(), 2u);
    EXPECT_EQ(scene.lights[1].y, 5.25f);
    ASSERT_TRUE(scene.hasCamera);
    EXPECT_EQ(scene.camera.eye.z, 8.0f);
    EXPECT_EQ(scene.camera.target.y, 1.5f);
}

// The smallest file accepted is one object with a mesh. Absent lights leave the list empty, and
// hasCamera stays false, so a caller can tell a camera that was not given from one that was.
TEST(SceneFile, LightsAndCameraAreOptional)
{
    SceneFile scene;
    std::string reason;
    ASSERT_TRUE(parseSceneFile(R"({"objects":[{"mesh":"a.off"}]})", scene, reason)) << reason;
    EXPECT_TRUE(scene.lights.empty());
    EXPECT_FALSE(scene.hasCamera);
}

struct Bad
{
    // Owns its text, because some rows are built at run time from repeated characters.
    std::string text;
    const char* reason;
};

// Each bad file's line names the place: the JSON fault's line, or the object and its field.
TEST(SceneFile, RefusesEachFaultNamingItsPlace)
{
    // 20 levels against a limit of 16, closed again in balance so that depth is the fault met and
    // not an early end.
    const std::string deep = std::string(20, '[') + std::string(20, ']');
    // 5000 bytes against a limit of 4096, with the string and brackets closed properly so that
    // length is the fault.
    const std::string longName = R"({"objects":[{"mesh":")" + std::string(5000, 'a') + "\"}]}";
    const Bad bad[] = {
        // The JSON itself.
        {"", "line 1: the file ends where a value was expected"},
        {"{\"objects\": [\n{\"mesh\" \"a.off\"}]}", "line 2: expected ':' after \"mesh\""},
        {R"({"objects": [{"mesh": "a.off"}]} x)", "line 1: text after the scene's closing '}'"},
        {R"({"objects": [{"mesh": "a.off"},]})", "line 1: unexpected character ']'"},
        {R"({"objects": [{"mesh": "a.off", "size": 01}]})", "line 1: a malformed number"},
        {R"({"objects": [{"mesh": "a.off", "size": +1}]})", "line 1: unexpected character '+'"},
        {R"({"objects": [{"mesh": "a.off", "size": 1.}]})", "line 1: a malformed number"},
        {R"({"objects": [{"mesh": "a.off", "size": 1e999}]})",
         "line 1: a number beyond the range of a double"},
        {R"({"objects": [{"mesh": "a.off)", "line 1: a string is not closed"},
        {"{\"objects\": [{\"mesh\": \"a\tb.off\"}]}",
         "line 1: a control character inside a string"},
        {R"({"objects": [{"mesh": "a\u0000b.off"}]})",
         "line 1: a control character inside a string"},
        {R"({"objects": [{"mesh": "a\nb.off"}]})",
         "line 1: the escape \\n has no place in a file name"},
        {R"({"objects": [{"mesh": "a\ud800.off"}]})",
         "line 1: a \\u escape of a high surrogate without its low one"},
        {R"({"objects": [{"mesh": "a\u12"}]})", "line 1: a \\u escape needs 4 hex digits"},
        {deep, "line 1: nested deeper than 16 levels"},
        {longName, "line 1: a string longer than 4096 bytes"},
        {std::string(maxSceneFileBytes + 1, ' '), "larger than 1048576 bytes"},
        // The scene's shape.
        {"[]", "the scene must be one object {\"objects\": [...]}"},
        {R"({"objects": []})", "objects: must be a list of 1 to 256 objects"},
        {R"({"lights": [[0, 1, 0]]})", "objects: must be a list of 1 to 256 objects"},
        {R"({"objects": [{"mesh": "a.off"}], "light": []})", "light: no such field"},
        {R"({"objects": [{"mesh": "a.off"}], "camera": {"eye": [0, 1, 2]}, "camera": {}})",
         "camera: given twice"},
        // Each field of an object, named with its object.
        {R"({"objects": [{"mesh": "a.off"}, 3]})", "object 1: must be an object {\"mesh\": ...}"},
        {R"({"objects": [{"mesh": "a.off"}, {"size": 1}]})", "object 1: mesh: missing"},
        {R"({"objects": [{"mesh": ""}]})", "object 0: mesh: must be a file name"},
        {R"({"objects": [{"mesh": 4}]})", "object 0: mesh: must be a file name"},
        {R"({"objects": [{"mesh": "a.off", "position": [1, 2]}]})",
         "object 0: position: must be 3 numbers [x, y, z]"},
        {R"({"objects": [{"mesh": "a.off", "position": [1, 2, 2e9]}]})",
         "object 0: position: must be 3 numbers each within +-1e+09"},
        {R"({"objects": [{"mesh": "a.off", "position": [1, "2", 3]}]})",
         "object 0: position: must be 3 numbers each within +-1e+09"},
        {R"({"objects": [{"mesh": "a.off", "size": 0}]})",
         "object 0: size: must be a number above 0 and at most 1e+06"},
        {R"({"objects": [{"mesh": "a.off", "size": -2}]})",
         "object 0: size: must be a number above 0 and at most 1e+06"},
        {R"({"objects": [{"mesh": "a.off", "size": 2e6}]})",
         "object 0: size: must be a number above 0 and at most 1e+06"},
        // Above 0 as written, 0 once a float: it would collapse the object to a point.
        {R"({"objects": [{"mesh": "a.off", "size": 1e-300}]})",
         "object 0: size: must be a number above 0 and at most 1e+06"},
        {R"({"objects": [{"mesh": "a.off", "turn": true}]})",
         "object 0: turn: must be a number of degrees within +-36000"},
        {R"({"objects": [{"mesh": "a.off", "up": "w"}]})",
         "object 0: up: must be one of \"x\", \"y\", \"z\", \"-x\", \"-y\", \"-z\""},
        {R"({"objects": [{"mesh": "a.off", "Size": 1}]})", "object 0: Size: no such field"},
        {R"({"objects": [{"mesh": "a.off", "size": 1, "size": 2}]})",
         "object 0: size: given twice"},
        // Lights and camera.
        {R"({"objects": [{"mesh": "a.off"}], "lights": []})",
         "lights: must be a list of 1 to 4 points"},
        {R"({"objects": [{"mesh": "a.off"}], "lights": [[0,1,0],[0,1,0],[0,1,0],[0,1,0],[0,1,0]]})",
         "lights: must be a list of 1 to 4 points"},
        {R"({"objects": [{"mesh": "a.off"}], "lights": [[0, 1, 0], [0, 1]]})",
         "light 1: must be 3 numbers [x, y, z]"},
        {R"({"objects": [{"mesh": "a.off"}], "camera": {"eye": [0, 1, 2]}})",
         "camera: target: missing"},
        {R"({"objects": [{"mesh": "a.off"}], "camera": {"eye": [0, 1, 2], "target": [0, 1, 2]}})",
         "camera: the eye is at the target"},
        {R"({"objects": [{"mesh": "a.off"}], "camera": {"eye": [0,1,2], "target": [0,0,0], "up": 1}})",
         "camera: up: no such field"},
    };
    for (const Bad& b : bad)
    {
        // Fresh for each row, so a reason left by the row before cannot pass for this one's.
        SceneFile scene;
        std::string reason;
        // EXPECT lets the remaining rows run after a failure. The label is cut to 80 characters
        // because one row is over a million spaces long.
        EXPECT_FALSE(parseSceneFile(b.text, scene, reason)) << b.text.substr(0, 80);
        // The whole line is compared, so rewording a message in the parser means changing its row
        // too.
        EXPECT_EQ(reason, b.reason) << b.text.substr(0, 80);
    }
}

// A surrogate pair is one character beyond the first plane; a lone low half is refused.
TEST(SceneFile, SurrogatePairsMakeOneCharacter)
{
    SceneFile scene;
    std::string reason;
    // The halves combine as 0x10000 + 0x3d * 0x400 + 0x200 = 0x1f600, with 0x3d and 0x200 being
    // what each half adds to d800 and dc00.
    ASSERT_TRUE(parseSceneFile(R"({"objects":[{"mesh":"\ud83d\ude00.off"}]})", scene, reason))
        << reason;
    // One character of four UTF-8 bytes; encoding each half by itself would give two sequences of
    // three.
    EXPECT_EQ(scene.objects[0].mesh, "\xf0\x9f\x98\x80.off");
    EXPECT_FALSE(parseSceneFile(R"({"objects":[{"mesh":"\ude00.off"}]})", scene, reason));
    EXPECT_EQ(reason, "line 1: a \\u escape of a lone low surrogate");
}
} // namespace
