// Parses the lab's command line, checking every number before anything is opened.
#include "lab/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
// Fills a LabOptions from argv, or returns false. parseOptions walks the arguments once from left
// to right, writes each value straight into the options, and leaves the text of numbers, sizes and
// view names to the small parsers. Rules that join several options wait until the loop has ended,
// so for them the order on the command line does not matter. After a failure the options may be
// partly filled. An empty reason then means a plain usage error, such as an unknown option or a
// missing value.
bool parseFloat(const char* text, float& value)
{
    const char* end = text + std::strlen(text);
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over here: "+1.5"
    // reads as 1.5.
    if (*text == '+')
    {
        text++;
    }
    const auto [stop, error] = std::from_chars(text, end, value);
    // Reaching the end refuses trailing text such as "1.5x". The finite test is needed because
    // from_chars also reads "inf" and "nan".
    return error == std::errc() && stop == end && std::isfinite(value);
}

// Decimal digits with an optional minus, and no plus. Negative numbers pass, so each caller checks
// its own range. Value can change even on failure: "12x" stores 12 and then returns false.
bool parseInt(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end;
}

// One of the snapshot's own views, or a comma-separated list of the window's.
bool parseView(const std::string& text, LabOptions& o, std::string& reason)
{
    // These names are compared with the whole text, so they cannot be part of a list:
    // "mask,counts" goes on to the loop below and fails there on "mask".
    const std::pair<const char*, View> views[] = {{"shaded", View::shaded},
                                                  {"mask", View::mask},
                                                  {"truth", View::truth},
                                                  {"diff", View::diff},
                                                  {"count", View::count}};
    for (const auto& [name, view] : views)
    {
        if (text == name)
        {
            o.view = view;
            return true;
        }
    }
    // From here on the text is a list. The loop only switches views on, so a second list adds to
    // what an earlier --view set.
    o.view = View::window;
    WindowViews& w = o.windowViews;
    std::size_t begin = 0;
    // The test is <= so that an empty last name is still looked at. In "counts," the comma is at
    // 6, begin becomes 7, which equals the size, and the empty name is refused. Plain "counts"
    // also sets begin to 7, past its size of 6, and the loop ends.
    while (begin <= text.size())
    {
        const std::size_t comma = std::min(text.find(',', begin), text.size());
        const std::string name = text.substr(begin, comma - begin);
        begin = comma + 1;
        if (name == "window")
        {
            continue; // the frame alone, which every other view is drawn over
        }
        if (name == "volumes-lines" || name == "volumes-filled")
        {
            // One field holds both styles, so the later name in a list wins.
            w.volumes = name == "volumes-lines" ? 1 : 2;
        }
        else if (name == "silhouettes" || name == "counts" || name == "truth-overlay" ||
                 name == "help")
        {
            // The last case stands for truth-overlay by elimination: a name added to the condition
            // above but not here would switch that overlay on.
            bool& on = name == "silhouettes" ? w.silhouettes
                       : name == "counts"    ? w.counts
                       : name == "help"      ? w.help
                                             : w.truth;
            on = true;
        }
        else
        {
            reason = "unknown view: " + name;
            return false;
        }
    }
    return true;
}

// Splits at the first x: "800x600" gives 800 and 600, while "800x600x2" fails because parseInt
// refuses "600x2". The range is left to the caller.
bool parseSize(const char* text, int& width, int& height)
{
    const char* x = std::strchr(text, 'x');
    if (!x)
    {
        return false;
    }
    // parseInt reads up to the terminating zero, so the width needs a copy that stops before the
    // x. The height already ends with the text.
    const std::string w(text, x);
    return parseInt(w.c_str(), width) && parseInt(x + 1, height);
}
} // namespace

// The text is a literal: option names, view names and the light limit must be kept in step with
// the parsers by hand.
const char* labUsage()
{
    return "usage: umbrascope-lab --check FILE\n"
           "       umbrascope-lab [scene options] [--snapshot OUT.png [--view VIEW] "
           "[--mask-light I] [--step K]]\n"
           "scene options:\n"
           "  --mesh FILE                 OFF, OBJ, PLY, STL or glTF (default: the cube); a\n"
           "                              relative FILE not found is read from the samples\n"
           "                              folder that umbrascope-samples fills\n"
           "  --no-fit                    keep the file's coordinates\n"
           "  --light X Y Z               a point light, up to 4 (default: two)\n"
           "  --camera EX EY EZ TX TY TZ  eye and target (default: 0 4 8 0 1.5 0)\n"
           "  --method zpass|zfail|auto   counting method (default: auto)\n"
           "  --two-sided                 one volume pass with two-sided stencil\n"
           "  --size WxH                  window size (default: 600x600)\n"
           "views: shaded (default), mask, truth, diff, count, or the window's: window,\n"
           "  volumes-lines, volumes-filled, silhouettes, counts, truth-overlay, help\n"
           "  (several joined by commas); --step K: the window's frame after K passes\n";
}

bool parseOptions(int argc, char** argv, LabOptions& o, std::string& reason)
{
    reason.clear();
    bool lightsGiven = false;
    bool viewGiven = false;
    bool maskLightGiven = false;
    for (int i = 1; i < argc; i++)
    {
        const std::string arg = argv[i];
        // How many values the option takes; missing ones are a usage error.
        auto values = [&](int n) { return i + n < argc; };
        // Each call moves i on by one argument, so a branch must have checked values(n) first and
        // must call this in the order the values are typed.
        auto number = [&](float& value)
        {
            const char* text = argv[++i];
            if (!parseFloat(text, value))
            {
                reason = "not a finite number: " + std::string(text);
                return false;
            }
            return true;
        };

        // An option short of values fails its own condition and drops to the last else: with
        // "--mesh" alone, i is 1, argc is 2, and 1 + 1 < 2 is false.
        if (arg == "--check" && values(1))
        {
            o.checkFile = argv[++i];
        }
        else if (arg == "--mesh" && values(1))
        {
            o.meshFile = argv[++i];
        }
        else if (arg == "--no-fit")
        {
            o.fit = false;
        }
        else if (arg == "--light" && values(3))
        {
            // The first --light replaces the default lights, and later ones add to it.
            if (!lightsGiven)
            {
                o.lights.clear();
                lightsGiven = true;
            }
            if (int(o.lights.size()) == maxLights)
            {
                reason = "at most 4 lights";
                return false;
            }
            Vec3 p;
            // The || runs left to right and stops at the first bad number, which keeps x, y, z in
            // step with the arguments.
            if (!number(p.x) || !number(p.y) || !number(p.z))
            {
                return false;
            }
            o.lights.push_back(p);
        }
        else if (arg == "--camera" && values(6))
        {
            Camera& c = o.camera;
            if (!number(c.eye.x) || !number(c.eye.y) || !number(c.eye.z) || !number(c.target.x) ||
                !number(c.target.y) || !number(c.target.z))
            {
                return false;
            }
        }
        else if (arg == "--method" && values(1))
        {
            const std::string m = argv[++i];
            if (!parseMethod(m, o.choice.method))
            {
                reason = "unknown method: " + m;
                return false;
            }
        }
        else if (arg == "--two-sided")
        {
            o.choice.twoSided = true;
        }
        else if (arg == "--size" && values(1))
        {
            const char* text = argv[++i];
            if (!parseSize(text, o.width, o.height) || o.width < 1 || o.height < 1 ||
                o.width > 8192 || o.height > 8192)
            {
                reason = "size must be WxH, each from 1 to 8192: " + std::string(text);
                return false;
            }
        }
        else if (arg == "--snapshot" && values(1))
        {
            o.snapshotFile = argv[++i];
        }
        else if (arg == "--view" && values(1))
        {
            if (!parseView(argv[++i], o, reason))
            {
                return false;
            }
            viewGiven = true;
        }
        else if (arg == "--step" && values(1))
        {
            const char* text = argv[++i];
            // Zero must be refused here, since the checks after the loop take step > 0 to mean
            // that --step was given.
            if (!parseInt(text, o.step) || o.step < 1)
            {
                reason = "--step takes a pass number from 1: " + std::string(text);
                return false;
            }
        }
        else if (arg == "--mask-light" && values(1))
        {
            const char* text = argv[++i];
            // Only the form is checked now: a --light further along may still change how many
            // lights there are.
            if (!parseInt(text, o.maskLight))
            {
                reason = "not a light index: " + std::string(text);
                return false;
            }
            maskLightGiven = true;
        }
        else
        {
            return false;
        }
    }

    // --check stands alone: the program name, the option and its file make exactly 3.
    if (!o.checkFile.empty() && argc != 3)
    {
        return false;
    }
    if ((viewGiven || maskLightGiven || o.step > 0) && o.snapshotFile.empty())
    {
        reason = "--view, --mask-light and --step go with --snapshot";
        return false;
    }
    // This has to come before the next check, or --step without --view would be refused for the
    // default shaded view.
    if (o.step > 0 && !viewGiven)
    {
        o.view = View::window;
    }
    if (o.step > 0 && o.view != View::window)
    {
        reason = "--step goes with the window's views";
        return false;
    }
    // Tested even without --mask-light, as writeSnapshot indexes the lights with it unchecked. One
    // --light with --mask-light 1 is refused, the valid range being 0 to 0.
    if (o.maskLight < 0 || o.maskLight >= int(o.lights.size()))
    {
        reason = "light index out of range: " + std::to_string(o.maskLight) + " (lights 0 to " +
                 std::to_string(o.lights.size() - 1) + ")";
        return false;
    }
    return true;
}
