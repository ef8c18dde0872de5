// The lab's command line as parseOptions reads it, and the usage made of its option table.
#include "lab/core/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Parses the words after the program's name.
bool parse(std::vector<std::string> words, LabOptions& options, std::string& reason)
{
    // The words are laid out as main gets them: argv[0] is the program's name, which the parser is
    // not meant to read as an option. The const_cast is there because argv holds char*, while a
    // string literal is const.
    std::vector<char*> argv = {const_cast<char*>("umbrascope-lab")};
    for (std::string& w : words)
    {
        // The pointers lead into the strings of words. That parameter is taken by value, so the
        // buffers are writable and stay alive until parse returns; nothing may be added to words
        // once they are taken.
        argv.push_back(w.data());
    }
    // A null pointer closes the array, as main's argv is closed, and the count passed next leaves
    // it out: for --light -1 6 2 the vector holds six pointers and the count is 5.
    argv.push_back(nullptr);
    return parseOptions(int(argv.size()) - 1, argv.data(), options, reason);
}
} // namespace

// The first coordinate alone varies; y and z stay at 6 and 2, so a refusal can come from nothing
// but the spelling of x. One leading sign is read, while a second sign, a sign with no digits and
// an infinity are refused.
TEST(LabOptions, LightCoordinatesTakeOneSignAtMost)
{
    struct Case
    {
        const char* x;
        bool ok;
        float want;      // when ok
        const char* why; // when not: the whole reason
    };
    const Case cases[] = {
        {"-1", true, -1.0f, ""},
        {"+1", true, 1.0f, ""},
        {"1", true, 1.0f, ""},
        {"1e-3", true, 1e-3f, ""},
        {"-.5", true, -0.5f, ""},
        {"+.5", true, 0.5f, ""},
        {"+-1", false, 0.0f, "--light needs 3 numbers: '+-1' is not a finite number"},
        {"-+1", false, 0.0f, "--light needs 3 numbers: '-+1' is not a finite number"},
        {"++1", false, 0.0f, "--light needs 3 numbers: '++1' is not a finite number"},
        {"+", false, 0.0f, "--light needs 3 numbers: '+' is not a finite number"},
        {"+inf", false, 0.0f, "--light needs 3 numbers: '+inf' is not a finite number"},
        // Taken for an option, so the value is missing.
        {"--1", false, 0.0f, "--light needs 3 numbers"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        LabOptions o;
        std::string reason;
        // The verdict is an EXPECT, so after a wrong one the row still goes on to its value or
        // reason and the failure shows both.
        EXPECT_EQ(parse({"--light", c.x, "6", "2"}, o, reason), c.ok);
        if (c.ok)
        {
            // An ASSERT, because the next line reads lights[0], which does not exist if the light
            // was not stored.
            ASSERT_EQ(o.lights.size(), 1u);
            // Compared exactly, with no tolerance: 1e-3 has no exact binary form, so the parser
            // must arrive at the very float that the literal 1e-3f gives.
            EXPECT_EQ(o.lights[0].x, c.want);
            EXPECT_EQ(reason, "");
        }
        else
        {
            EXPECT_EQ(reason, c.why);
        }
    }
}

// Each row is a whole command line. The loop checks acceptance and the wording of a refusal; the
// blocks after it check which values the accepted words set.
TEST(LabOptions, NamedValuesReadAsTheTablesSpellThemInAnyCase)
{
    struct Case
    {
        std::vector<std::string> words;
        const char* why; // "" when accepted
    };
    // Three kinds of refusal are mixed here: an unknown word, quoted as typed and not lowered; a
    // missing value; and options that do not go together. The pipeline is fixed by default, yet
    // --method shadowmap alone passes and is refused only when --pipeline fixed is written out.
    // Size 15 falls just under the lower bound of 16, and 8192 is the upper bound itself, still
    // accepted. A value may begin with a dash, as -z does for --up.
    const Case cases[] = {
        {{"--method", "zfail"}, ""},
        {{"--method", "auto"}, ""},
        // Names in any case, as the keys take their letters.
        {{"--method", "ZPASS"}, ""},
        {{"--method", "Auto"}, ""},
        {{"--method", "ZPPlus"}, ""},
        {{"--method", "ZPAS"},
         "--method: unknown value 'ZPAS' (one of zpass, zfail, auto, zpplus, shadowmap)"},
        {{"--method"}, "--method needs zpass, zfail, auto, zpplus or shadowmap"},
        {{"--method", "ShadowMap"}, ""},
        {{"--pipeline", "Shaders"}, ""},
        {{"--pipeline", "core"}, "--pipeline: unknown value 'core' (one of fixed, shaders)"},
        {{"--pipeline"}, "--pipeline needs fixed or shaders"},
        {{"--pipeline", "fixed", "--method", "shadowmap"},
         "--method shadowmap is drawn by --pipeline shaders alone"},
        {{"--shadowmap-size", "512"}, "--shadowmap-size goes with --method shadowmap"},
        {{"--method", "shadowmap", "--shadowmap-size", "15"},
         "--shadowmap-size needs a size in texels from 16 to 8192: '15'"},
        {{"--method", "shadowmap", "--shadowmap-size", "8192"}, ""},
        {{"--pipeline", "shaders", "--snapshot", "x.png", "--view", "diff"}, ""},
        {{"--pipeline", "shaders", "--snapshot", "x.png", "--view", "volumes-lines"}, ""},
        {{"--method", "shadowmap", "--snapshot", "x.png", "--view", "counts,truth-overlay"}, ""},
        {{"--method", "shadowmap", "--snapshot", "x.png", "--step", "2"},
         "--step steps the volumes' passes, which --method shadowmap has not"},
        {{"--pipeline", "shaders", "--snapshot", "x.png", "--step", "2"}, ""},
        {{"--up", "-z"}, ""},
        {{"--up", "-Z"}, ""},
        {{"--up", "Y"}, ""},
        {{"--up", "W"}, "--up: unknown value 'W' (one of x, y, z, -x, -y, -z)"},
        {{"--volumes", "Clamped"}, ""},
        {{"--volumes", "INFINITE"}, ""},
        {{"--volumes", "Clamp"}, "--volumes: unknown value 'Clamp' (one of infinite, clamped)"},
        {{"--up"}, "--up needs an axis: x, y, z, -x, -y or -z"},
        {{"--volumes", "infinite"}, ""},
        {{"--volumes"}, "--volumes needs infinite or clamped"},
        {{"--far", "clamp"}, ""},
        {{"--far", "finite"}, "--far: unknown value 'finite' (one of infinite, clamp)"},
        {{"--far"}, "--far needs infinite or clamp"},
        {{"--volumes-from", "polygons"}, ""},
        {{"--volumes-from", "faces"},
         "--volumes-from: unknown value 'faces' (one of silhouette, polygons)"},
        {{"--volumes-from"}, "--volumes-from needs silhouette or polygons"},
        {{"--light", "1", "2"}, "--light needs 3 numbers"},
        {{"--size"}, "--size needs WxH"},
    };
    for (const Case& c : cases)
    {
        // The trace shows two words at most, and the size is tested first because rows such as
        // --method alone have no second word.
        SCOPED_TRACE(c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : ""));
        // Fresh options for each row, so that a method or pipeline set by one row cannot make the
        // next one pass or fail.
        LabOptions o;
        std::string reason;
        // The expected verdict is derived from the reason: an empty why means the row must be
        // accepted, any other text means it must be refused with exactly that text.
        EXPECT_EQ(parse(c.words, o, reason), *c.why == '\0');
        EXPECT_EQ(reason, c.why);
    }
    // Read before anything is parsed, these are the defaults. The far plane and the volumes'
    // source are then parsed to their other values, so an option that was accepted but not stored
    // would show.
    LabOptions o;
    std::string reason;
    EXPECT_EQ(o.far, FarPlane::infinite);
    EXPECT_EQ(o.volumesFrom, VolumeSource::silhouette);
    EXPECT_EQ(o.pipeline, Pipeline::fixed);
    EXPECT_FALSE(o.shadowMap);
    // All five options stand in one command line, so each must take its own value and leave the
    // next option's words alone.
    ASSERT_TRUE(parse({"--method", "zpass", "--up", "z", "--volumes", "infinite", "--far", "clamp",
                       "--volumes-from", "polygons"},
                      o, reason));
    EXPECT_EQ(o.choice.method, Method::zpass);
    EXPECT_EQ(o.up, UpAxis::z);
    EXPECT_EQ(o.volumes, VolumeReach::infinite);
    EXPECT_EQ(o.far, FarPlane::clamp);
    EXPECT_EQ(o.volumesFrom, VolumeSource::polygons);
    LabOptions upper;
    // The loop above showed that other cases are accepted; this shows that they give the same
    // values as the lower-case words, with -X read as negX.
    ASSERT_TRUE(parse({"--method", "ZFAIL", "--up", "-X", "--volumes", "Infinite"}, upper, reason));
    EXPECT_EQ(upper.choice.method, Method::zfail);
    EXPECT_EQ(upper.up, UpAxis::negX);
    EXPECT_EQ(upper.volumes, VolumeReach::infinite);
    // The shadow map brings the shader pipeline it is drawn by, and keeps its method.
    LabOptions map;
    ASSERT_TRUE(parse({"--method", "shadowmap", "--shadowmap-size", "512"}, map, reason)) << reason;
    EXPECT_TRUE(map.shadowMap);
    EXPECT_EQ(map.pipeline, Pipeline::shaders);
    EXPECT_EQ(map.shadowMapSize, 512);
    // The word shadowmap is kept in a flag of its own and not as a Method, so choice.method still
    // reads autoSelect here.
    EXPECT_EQ(map.choice.method, Method::autoSelect);
}

// The snapshot is a PNG under any name ending in .png; a name that would hold a PNG under
// another extension is refused, a device, FIFO or folder left to the write to judge.
TEST(LabOptions, SnapshotNamesEndInPngInAnyCase)
{
    // A folder that exists, whose name does not end in .png. It stands for the names that are let
    // through because of what they lead to and not how they are spelled.
    const std::string folder = testing::TempDir();
    struct Case
    {
        std::string name;
        bool ok;
    };
    // The end of the name decides: out.png.jpg is refused for its last extension, and out.png
    // followed by a space for that space. The dot is part of the ending, so .png alone is enough
    // while png is not.
    const Case cases[] = {
        {"out.png", true},      {"OUT.PNG", true}, {"shots/x.Png", true}, {".png", true},
        {"/dev/null", true},    {folder, true},    {"out.jpg", false},    {"out", false},
        {"out.png.jpg", false}, {"png", false},    {"out.pn", false},     {"out.png ", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LabOptions o;
        std::string reason;
        EXPECT_EQ(parse({"--snapshot", c.name}, o, reason), c.ok);
        EXPECT_EQ(reason,
                  c.ok ? "" : "--snapshot writes PNG only: '" + c.name + "' does not end in .png");
    }
}

namespace
{
// Splits the usage at its newlines, which getline drops, so a line's size is the columns it takes.
// Empty lines between others are kept as empty strings, and a newline at the very end adds no
// line.
std::vector<std::string> usageLines()
{
    std::vector<std::string> lines;
    std::istringstream usage(labUsage());
    for (std::string line; std::getline(usage, line);)
    {
        lines.push_back(line);
    }
    return lines;
}
} // namespace

// The man page shows the usage 7 columns in: 72 keep it on an 80-column terminal.
TEST(LabUsage, FitsSeventyTwoColumnsWithHelpInOneColumn)
{
    const std::vector<std::string> lines = usageLines();
    // Stops the test here if the usage is nearly empty, since lines[0] is read next.
    ASSERT_GT(lines.size(), 3u);
    // rfind from position 0 can match at the start alone, so this and the tests like it below mean
    // "begins with".
    EXPECT_EQ(lines[0].rfind("usage: umbrascope-lab ", 0), 0u) << lines[0];
    for (const std::string& line : lines)
    {
        EXPECT_LE(line.size(), 72u) << line;
        // The search starts at 2 to pass over the indent. An option's words are parted by single
        // spaces, so the first double space ends them. A line with no such gap holds the words
        // alone, and its help column is not checked.
        const std::size_t gap = line.find("  ", 2);
        if (line.rfind("  --", 0) == 0 && gap != std::string::npos)
        {
            // The option's words, then its help from column 30.
            EXPECT_EQ(line.find_first_not_of(' ', gap), 30u) << line;
        }
        else if (line.rfind("   ", 0) == 0 && line.rfind("       umbrascope-lab ", 0) != 0)
        {
            // Columns count from 0. Lines with seven spaces before the program's name are left out
            // above: they are further forms of the command, set under the first one, as "usage: "
            // is seven characters long.
            EXPECT_EQ(line.find_first_not_of(' '), 30u) << "a wrapped help line: " << line;
        }
    }
}

// The list is compared whole and in order, so adding, dropping, renaming or moving an option in
// the usage needs the same change here.
TEST(LabUsage, ListsEveryOptionWithItsWordsAndEachWordItTakes)
{
    const char* const options[] = {"--check FILE",
                                   "--snapshot OUT.png",
                                   "--help",
                                   "--version",
                                   "--mesh FILE",
                                   "--scene FILE.json",
                                   "--up x|y|z|-x|-y|-z",
                                   "--no-fit",
                                   "--light X Y Z",
                                   "--camera EX EY EZ TX TY TZ",
                                   "--method zpass|zfail|auto|zpplus|shadowmap",
                                   "--two-sided",
                                   "--volumes infinite|clamped",
                                   "--far infinite|clamp",
                                   "--volumes-from silhouette|polygons",
                                   "--pipeline fixed|shaders",
                                   "--shadowmap-size N",
                                   "--size WxH",
                                   "--turntable DEG",
                                   "--panes A,B,...",
                                   "--animate N",
                                   "--view VIEW",
                                   "--mask-light I",
                                   "--step K",
                                   "--magnify K",
                                   "--inspect X Y",
                                   "--max-file-size MIB",
                                   "--import-memory MIB",
                                   "--import-seconds S",
                                   "--max-memory MIB"};
    std::vector<std::string> listed;
    for (const std::string& line : usageLines())
    {
        if (line.rfind("  --", 0) == 0)
        {
            // Takes the text between the indent and the double space before the help: in "  --help
            // ..." the gap is found at 8, which leaves 6 characters, "--help". With no gap the
            // length is huge, and substr stops at the line's end.
            listed.push_back(line.substr(2, line.find("  ", 2) - 2));
        }
    }
    EXPECT_EQ(listed, std::vector<std::string>(std::begin(options), std::end(options)));

    // Each alternative the usage offers is one the option reads.
    for (const std::string& option : listed)
    {
        const std::size_t space = option.find(' ');
        // A bar marks the options that take one of a set of words. The others are passed over,
        // among them those with no value, for which space would be npos.
        if (option.find('|') == std::string::npos)
        {
            continue;
        }
        // For "--up x|y|z|-x|-y|-z" this leaves the six axes, each then parsed in a command line
        // of its own with fresh options.
        std::istringstream words(option.substr(space + 1));
        for (std::string word; std::getline(words, word, '|');)
        {
            LabOptions o;
            std::string reason;
            EXPECT_TRUE(parse({option.substr(0, space), word}, o, reason))
                << option << ": " << reason;
        }
    }
}

// A view of the snapshot's own among the window's, or a name of neither, is refused with the
// names the user can give.
TEST(LabOptions, AWrongViewNameListsTheViews)
{
    // The window's views in the order the messages give them. Whole reasons are compared, so a new
    // view or another order needs a change here too.
    const char* const windows = "window, volumes-lines, volumes-filled, silhouettes, counts, "
                                "truth-overlay, delta, fill, fill-passing, help, tint";
    const std::string own = " is a view of its own and takes no others (the window's, joined "
                            "by commas: " +
                            std::string(windows) + ")";
    const std::string unknown = " (one of shaded, mask, truth, diff, count; or the window's, "
                                "joined by commas: " +
                                std::string(windows) + ")";
    // A view of the snapshot's own is refused whether it comes first or last in the list. A comma
    // at the end leaves an empty name, which is unknown like any other. Unlike the values of
    // --method or --up, view names must match in case: Counts is not counts.
    const std::pair<const char*, std::string> cases[] = {
        {"counts,count", "--view: 'count'" + own},
        {"count,counts", "--view: 'count'" + own},
        {"help,truth", "--view: 'truth'" + own},
        {"window,shaded", "--view: 'shaded'" + own},
        {"dif", "--view: unknown view 'dif'" + unknown},
        {"counts,dif", "--view: unknown view 'dif'" + unknown},
        {"counts,", "--view: unknown view ''" + unknown},
        {"Counts", "--view: unknown view 'Counts'" + unknown},
    };
    for (const auto& [view, why] : cases)
    {
        SCOPED_TRACE(view);
        LabOptions o;
        std::string reason;
        EXPECT_FALSE(parse({"--snapshot", "x.png", "--view", view}, o, reason));
        EXPECT_EQ(reason, why);
    }
}

// Every name --view reads, alone and joined, into the view and the window's views it gives.
TEST(LabOptions, EveryViewNameSetsItsView)
{
    struct Case
    {
        const char* text;
        View view;
        WindowViews windowViews;
    };
    WindowViews lines, filled, silhouettes, counts, truth, help, delta, tint, fill, fillPassing,
        several;
    // Each of these differs from the default views in one field, so the comparison below also
    // catches a name that turns on something besides its own view.
    lines.volumes = VolumeView::lines;
    filled.volumes = VolumeView::filled;
    silhouettes.silhouettes = true;
    counts.counts = true;
    truth.truth = true;
    help.help = true;
    delta.delta = true;
    tint.tint = true;
    fill.fill = 1;
    // fill and fill-passing are two values of one field, as the lines and filled volumes are, so
    // neither pair can be on together.
    fillPassing.fill = 2;
    several.counts = several.silhouettes = true;
    // The snapshot's own views leave the window's views at their defaults. The word window adds
    // nothing to a list and may be repeated, and order does not matter for switches that are
    // apart: the two rows that expect several differ in both.
    const Case cases[] = {
        {"shaded", View::shaded, {}},
        {"mask", View::mask, {}},
        {"truth", View::truth, {}},
        {"diff", View::diff, {}},
        {"count", View::count, {}},
        {"window", View::window, {}},
        {"volumes-lines", View::window, lines},
        {"volumes-filled", View::window, filled},
        {"silhouettes", View::window, silhouettes},
        {"counts", View::window, counts},
        {"truth-overlay", View::window, truth},
        {"help", View::window, help},
        {"delta", View::window, delta},
        {"tint", View::window, tint},
        {"fill", View::window, fill},
        {"fill-passing", View::window, fillPassing},
        {"counts,silhouettes", View::window, several},
        {"window,silhouettes,counts,window", View::window, several},
        {"volumes-lines,volumes-filled", View::window, filled}, // the last one given
    };
    std::set<std::string> named;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LabOptions o;
        std::string reason;
        ASSERT_TRUE(parse({"--snapshot", "x.png", "--view", c.text}, o, reason)) << reason;
        EXPECT_EQ(o.view, c.view);
        EXPECT_TRUE(o.windowViews == c.windowViews);
        // The whole text is recorded, so a joined row such as counts,silhouettes does not stand in
        // for a row of either name alone.
        named.insert(c.text);
    }
    // A new row of the window's views needs its case here.
    std::istringstream names(windowViewNames(","));
    for (std::string name; std::getline(names, name, ',');)
    {
        // A set counts 0 or 1, so this fails for a name windowViewNames gives that has no row by
        // itself in the table.
        EXPECT_EQ(named.count(name), 1u) << "no case for --view " << name;
    }
}

// --magnify K: the window's frame with the truth overlay and the magnifier at its K-th step,
// with the window's views alone and only in a snapshot.
TEST(LabOptions, MagnifyTakesTheTruthOverlayInTheWindowsFrame)
{
    LabOptions o;
    std::string reason;
    // No --view is given: --magnify by itself must choose the window's frame and turn on the truth
    // overlay, as the next lines check.
    ASSERT_TRUE(parse({"--snapshot", "x.png", "--magnify", "3"}, o, reason)) << reason;
    EXPECT_EQ(o.magnify, 3);
    EXPECT_EQ(o.view, View::window);
    EXPECT_TRUE(o.windowViews.truth);

    // One row for each condition: a snapshot is asked for, the view is the window's, and the step
    // is at least 1. Each row breaks just one of them.
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"--magnify", "3"}, "--magnify goes with --snapshot"},
        {{"--snapshot", "x.png", "--view", "mask", "--magnify", "2"},
         "--magnify goes with the window's views"},
        {{"--snapshot", "x.png", "--magnify", "0"}, "--magnify takes a step number from 1: '0'"},
    };
    for (const auto& [words, why] : refused)
    {
        LabOptions r;
        EXPECT_FALSE(parse(words, r, reason));
        // The same string is passed to each parse, so a refusal must replace the earlier reason
        // and not add to it.
        EXPECT_EQ(reason, why);
    }
}

// A scene file places its objects itself, and its lights are known only once it is read: the
// light index is held to the most lights a scene may have, unless --light gave them.
TEST(LabOptions, ASceneTakesNoMeshAndLeavesItsLightsForLater)
{
    struct Case
    {
        std::vector<std::string> words;
        bool ok;
        const char* reason;
    };
    // Index 3 passes while the scene's lights are unknown. With one --light the valid indices run
    // from 0 to 0, so 1 is refused at once. The reason for a clash ends with the option that does
    // not go with --scene, whichever of the two was written first.
    const Case cases[] = {
        {{"--scene", "s.json"}, true, ""},
        {{"--scene", "s.json", "--snapshot", "x.png", "--mask-light", "3"}, true, ""},
        {{"--scene", "s.json", "--light", "0", "5", "0", "--snapshot", "x.png", "--mask-light",
          "1"},
         false,
         "light index out of range: 1 (lights 0 to 0)"},
        {{"--scene", "s.json", "--up", "z"},
         false,
         "--scene goes without --mesh, --up and --no-fit: --up"},
        {{"--mesh", "a.off", "--scene", "s.json"},
         false,
         "--scene goes without --mesh, --up and --no-fit: --mesh"},
    };
    for (const Case& c : cases)
    {
        LabOptions options;
        std::string reason;
        EXPECT_EQ(parse(c.words, options, reason), c.ok) << c.words.size();
        EXPECT_EQ(reason, c.reason);
    }
    LabOptions given;
    std::string reason;
    // A camera may be given along with a scene. The two flags tell what the user wrote from what
    // was left out, and giving the camera must not mark the lights as given.
    ASSERT_TRUE(
        parse({"--scene", "s.json", "--camera", "1", "2", "3", "0", "0", "0"}, given, reason));
    EXPECT_EQ(given.sceneFile, "s.json");
    EXPECT_TRUE(given.cameraGiven);
    EXPECT_FALSE(given.lightsGiven);
}
