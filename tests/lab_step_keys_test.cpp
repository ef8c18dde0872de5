// The stepper's keys: n forward, Backspace back, j and a number to go to a pass, each printing
// the step line n prints.
#include "lab/core/frame_passes.h"
#include "lab/core/input.h"
#include "lab/core/source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The cube, both lights, depth-pass in two passes: 7 passes.
LabScene sevenPasses(const LabSource& source)
{
    LabOptions options;
    options.choice = {Method::zpass, false};
    return makeLabScene(source.mesh, source.report.orientation, options);
}

struct Press
{
    unsigned char key;
    const char* line; // what it prints
    int step;         // the step after it
    bool jumping;     // still typing a number after it
};

void run(const std::vector<Press>& presses)
{
    LabSource source;
    std::string reason;
    ASSERT_TRUE(loadLabSource(LabOptions{}, source, reason)) << reason;
    LabScene scene = sevenPasses(source);
    ASSERT_EQ(framePasses(scene).size(), 7u);
    LabControl control = makeLabControl(scene, 1.0f, true);
    for (std::size_t k = 0; k < presses.size(); k++)
    {
        const Press& p = presses[k];
        SCOPED_TRACE("press " + std::to_string(k) + ": key " + std::to_string(int(p.key)));
        const KeyResult result = pressKey(control, scene, p.key);
        EXPECT_EQ(result.line, p.line);
        EXPECT_FALSE(result.quit);
        EXPECT_EQ(control.step, p.step);
        EXPECT_EQ(control.jumping, p.jumping);
    }
}

const char* const ambient = "step 1 of 7: ambient pass, no light: the depth buffer filled";
const char* const litLast = "step 7 of 7: light 1: lit pass, added where the count is 0";
} // namespace

// Backspace undoes n, one pass at a time, and wraps the same way round: from live frames to
// the last pass, from the first pass to live frames.
TEST(StepKeys, BackspaceStepsBackAsNStepsForward)
{
    run({
        {'\b', litLast, 7, false},
        {'\b', "step 6 of 7: light 1: back faces, depth-pass, count down", 6, false},
        {'n', litLast, 7, false},
        {'n', "steps off", 0, false},
        {'n', ambient, 1, false},
        {'\b', "steps off", 0, false},
    });
}

// j, digits and Enter go to the pass typed; Backspace takes a digit off while typing; a number
// out of the frame's range leaves the step as it was; Escape gives up without quitting; a key
// of its own gives up and does what it does.
TEST(StepKeys, JThenDigitsThenEnterGoesToThatPass)
{
    run({
        {'j', "jump to", 0, true},
        {'5', "jump to 5", 0, true},
        {'\r', "step 5 of 7: light 1: front faces, depth-pass, count up", 5, false},
        {'j', "jump to", 5, true},
        {'1', "jump to 1", 5, true},
        {'2', "jump to 12", 5, true},
        {'\b', "jump to 1", 5, true},
        {'\b', "jump to", 5, true},
        {'3', "jump to 3", 5, true},
        {'\r', "step 3 of 7: light 0: back faces, depth-pass, count down", 3, false},
        {'j', "jump to", 3, true},
        {'8', "jump to 8", 3, true},
        {'\r', "no pass 8 of 7", 3, false},
        {'J', "jump to", 3, true},
        {'0', "jump to 0", 3, true},
        {'\r', "no pass 0 of 7", 3, false},
        {'j', "jump to", 3, true},
        {'\r', "no pass given of 7", 3, false},
        {'j', "jump to", 3, true},
        {'7', "jump to 7", 3, true},
        {0x1b, "jump given up", 3, false},
        {'j', "jump to", 3, true},
        {'4', "jump to 4", 3, true},
        {'n', "step 4 of 7: light 0: lit pass, added where the count is 0", 4, false},
        // Digits are lights' keys again once the number is given up.
        {'1', "light 0 off", 4, false},
    });
}
