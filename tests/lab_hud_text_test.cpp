// The heads-up text: its lines in full and in brief, fitted to a window, and file names in the
// font.
#include "lab/core/hud_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Six pixels a character: what the fitting sees of a font.
int sixEach(const std::string& s) { return 6 * int(s.size()); }

HudFacts bunnyFacts()
{
    HudFacts f;
    f.mesh = "bunny00.off";
    f.polygons = 75408;
    f.choice.method = Method::zpass;
    f.lights = {{true, {Depth::pass, false}, 2993}, {true, {Depth::pass, false}, 2682}};
    f.frameMs = 94.7;
    f.countingMs = 19.66;
    f.litMs = 15.43;
    f.truth = true;
    f.truthOffBoundary = 8488;
    f.truthDiffer = 9120;
    return f;
}

TEST(FitHudText, FullLinesWhereTheyFitShorterOnesWrappedOrCutWhereTheyDoNot)
{
    const HudFacts f = bunnyFacts();
    const std::array<std::string, 3> full = hudText(f);
    EXPECT_EQ(fitHudText(f, 1200, sixEach), std::vector<std::string>(full.begin(), full.end()));

    for (const int width : {640, 320, 200, 120, 40})
    {
        SCOPED_TRACE(width);
        const std::vector<std::string> lines = fitHudText(f, width, sixEach);
        ASSERT_FALSE(lines.empty());
        std::string all;
        for (const std::string& line : lines)
        {
            EXPECT_LE(sixEach(line), width - 12) << line;
            all += line + "\n";
        }
        if (width >= 200)
        {
            // Nothing cut: every figure of the short text is on some line.
            for (const char* figure :
                 {"bunny00.off", "75408", "2993", "2682", "8488/9120", "94.7 ms", "GPU 19.7+15.4"})
            {
                EXPECT_NE(all.find(figure), std::string::npos) << figure << " in\n" << all;
            }
        }
    }
    // The README's worked example: 320 wide, three lines, as the band has room for.
    EXPECT_EQ(fitHudText(f, 320, sixEach).size(), 3u);
    const std::vector<std::string> narrow = fitHudText(f, 120, sixEach);
    EXPECT_NE(narrow[0].find("..."), std::string::npos) << narrow[0];
}

// The session's reach on the first line, what each light was counted with on the second: a
// light the session clamps may still have been counted infinite.
TEST(HudText, TheVolumesReachAsAskedAndAsEachLightWasCounted)
{
    HudFacts f = bunnyFacts();
    f.volumes = VolumeReach::clamped;
    f.lights[0].reach = VolumeReach::clamped;
    f.lights[1].reach = VolumeReach::infinite;
    const std::array<std::string, 3> full = hudText(f);
    EXPECT_EQ(full[0],
              "bunny00.off, 75408 polygons | method zpass, two-sided off, volumes clamped");
    EXPECT_EQ(full[1], "L0: zpass, clamped, 2993 edges | L1: zpass, infinite, 2682 edges");
    f.volumes = VolumeReach::infinite;
    EXPECT_EQ(shortHudText(f)[0], "bunny00.off, 75408 polys | zpass, infinite");
}

// Where auto took depth-fail, the reason beside the method, in full and in brief.
TEST(HudText, WhyAutoTookDepthFailBesideTheLightsMethod)
{
    HudFacts f = bunnyFacts();
    f.choice.method = Method::autoSelect;
    f.lights[0] = {true, {Depth::fail, false}, 2993, VolumeReach::clamped, ChoiceReason::eyeInside};
    f.lights[1] = {
        true, {Depth::fail, false}, 2682, VolumeReach::infinite, ChoiceReason::nearPlaneTouches};
    EXPECT_EQ(hudText(f)[1], "L0: zfail, eye inside its volume, clamped, 2993 edges | L1: zfail, "
                             "near plane may touch its volume, infinite, 2682 edges");
    EXPECT_EQ(shortHudText(f)[1], "L0 zfail:eye 2993e | L1 zfail:near 2682e");
    f.lights[1].reason = ChoiceReason::nearPlaneClear;
    f.lights[1].countedWith.depth = Depth::pass;
    EXPECT_EQ(shortHudText(f)[1], "L0 zfail:eye 2993e | L1 zpass 2682e");
}

// One polygon is no "polygons".
TEST(HudText, OnePolygonInTheSingular)
{
    HudFacts f = bunnyFacts();
    f.mesh = "sheet.off";
    f.polygons = 1;
    EXPECT_EQ(hudText(f)[0], "sheet.off, 1 polygon | method zpass, two-sided off, volumes clamped");
    EXPECT_EQ(shortHudText(f)[0], "sheet.off, 1 poly | zpass, clamped");
}

// The far plane is said only when it is not the infinite one.
TEST(HudText, AFiniteFarPlaneIsSaidOnTheFirstLine)
{
    HudFacts f = bunnyFacts();
    f.volumes = VolumeReach::clamped;
    f.far = FarPlane::clamp;
    EXPECT_EQ(hudText(f)[0], "bunny00.off, 75408 polygons | method zpass, two-sided off, volumes "
                             "clamped, far clamp");
    EXPECT_EQ(shortHudText(f)[0], "bunny00.off, 75408 polys | zpass, clamped, far clamp");
}

TEST(FontText, Latin1AsItsBytesOtherCharactersAndBadBytesEscaped)
{
    const std::pair<const char*, const char*> cases[] = {
        {"bunny00.off", "bunny00.off"},
        {"caf\xc3\xa9.off", "caf\xe9.off"},           // e acute: the font has it
        {"\xc2\xa0\xc3\xbf", "\xa0\xff"},             // the ends of Latin-1's upper half
        {"\xe6\x97\xa5.stl", "\\u{65E5}.stl"},        // three bytes, no glyph
        {"\xf0\x9f\x90\x87", "\\u{1F407}"},           // four bytes
        {"\xc2\x85", "\\u{0085}"},                    // a C1 control
        {"a\nb\x7f", "a\\x0Ab\\x7F"},                 // control bytes
        {"\xff.off", "\\xFF.off"},                    // never UTF-8
        {"\xc0\xaf", "\\xC0\\xAF"},                   // an overlong slash
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},          // a surrogate
        {"\xe6\x97", "\\xE6\\x97"},                   // cut short
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // beyond U+10FFFF
    };
    for (const auto& [in, out] : cases)
    {
        EXPECT_EQ(fontText(in), out) << in;
    }
}
} // namespace
