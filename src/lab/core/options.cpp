// Parses the lab's command line, checking every number before anything is opened.
#include "lab/core/options.h"

#include "lab/core/panes.h"

#include "meshio/formats.h"
#include "meshio/names.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>
#include <sys/stat.h>

namespace
{
// A finite number with at most one sign: from_chars reads no '+', so one is skipped for it, but
// not before a '-', which it would read as the only sign.
bool parseFloat(const char* text, float& value)
{
    // The end is taken before the sign is skipped, so it stays the end of the whole word whichever
    // character reading starts at. For "+2.5" the text moves on to "2.5" and the end stays where
    // it was.
    const char* end = text + std::strlen(text);
    if (text[0] == '+' && text[1] != '-')
    {
        text++;
    }
    const auto [stop, error] = std::from_chars(text, end, value);
    // Three conditions make a number. The conversion succeeded, which an empty word or one out of
    // float's range such as "1e99" does not; it used up the whole word, so "2.5m" is refused; and
    // the value is finite, because from_chars also reads "inf" and "nan".
    return error == std::errc() && stop == end && std::isfinite(value);
}

// Takes a whole word as a decimal int, with a leading '-' but no '+', since from_chars reads none
// and nothing skips it here. A number too large for int is an error rather than wrapped. For
// "12px" the 12 is already stored when false is returned, so value means something only after
// true.
bool parseInt(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end;
}

// Splits at the first 'x' and reads both sides as whole ints: "800x600" gives 800 and 600, while
// "800x600x2" fails because its second side is "600x2", and "x600" fails on the empty first side.
// Signs and ranges are not looked at: "-1x5" passes here, and the caller must bound both numbers.
bool parseSize(const char* text, int& width, int& height)
{
    const char* x = std::strchr(text, 'x');
    if (!x)
    {
        return false;
    }
    // The width is copied out because parseInt measures its text to the terminating zero; the
    // height already ends where the word does and is read in place.
    const std::string w(text, x);
    return parseInt(w.c_str(), width) && parseInt(x + 1, height);
}

std::string quoted(const char* text)
{
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "'" + a string in an
    // optimised build.
    std::string out = "'";
    out += printableName(text);
    out += '\'';
    return out;
}

// What the options so far have set, beside the options themselves.
struct Parse
{
    // The caller's own options, written as the words are read. When a later word fails, what the
    // earlier ones set stays set, so the options are meaningful only when parseOptions returns
    // true.
    LabOptions& o;
    // Tells the first --light from the later ones, so that the default lights are dropped once and
    // not at each. It serves the reading alone; LabOptions::lightsGiven is set afterwards, in
    // optionsAgree.
    bool lightsGiven = false;
};

using Values = const char* const*;

// Parses count numbers, each finite and within +-maxCoordinate.
bool coordinates(const char* option, Values values, int count, float* out, std::string& reason)
{
    // Stops at the first bad number, with those before it already in out. The callers pass a local
    // array, so a failure halfway puts no partial point into the options.
    for (int k = 0; k < count; k++)
    {
        if (!parseFloat(values[k], out[k]))
        {
            reason = std::string(option) + " needs " + std::to_string(count) +
                     " numbers: " + quoted(values[k]) + " is not a finite number";
            return false;
        }
        // Tested after parseFloat has refused infinities and NaN; a NaN would slip through here,
        // as it compares false with everything. The bound itself is accepted.
        if (std::fabs(out[k]) > maxCoordinate)
        {
            reason = std::string(option) + ": " + quoted(values[k]) +
                     " is beyond the lab's range of coordinates, -1e9 to 1e9";
            return false;
        }
    }
    return true;
}

// A file name: neither empty nor absent.
bool fileName(const char* option, const char* value, std::string& out, std::string& reason)
{
    // An empty name has to be refused because optionsAgree takes an empty checkFile, snapshotFile
    // or sceneFile to mean that the option was not given: with an empty word, --check would
    // otherwise be taken as absent.
    if (*value == '\0')
    {
        reason = std::string(option) + " needs a file, not an empty name";
        return false;
    }
    out = value;
    return true;
}

// A name for the PNG the snapshot writes: one ending in .png in any case, or a file that exists
// and is no regular file (a device such as /dev/stdout, a FIFO, a folder), whose write then
// says what becomes of it.
bool pngName(const char* value, std::string& reason)
{
    const std::size_t length = std::strlen(value);
    // The length is tested first, so that value + length - 4 does not point before the start of a
    // short name. A name of just ".png" passes.
    if (length >= 4 && sameIgnoringCase(value + length - 4, ".png"))
    {
        return true;
    }
    struct stat info;
    // A name that does not exist fails stat and falls through to the refusal, as does an existing
    // regular file without the ending, so neither is accepted as output. stat follows links, so a
    // link to a device counts as the device.
    if (::stat(value, &info) == 0 && !S_ISREG(info.st_mode))
    {
        return true;
    }
    reason = "--snapshot writes PNG only: " + quoted(value) + " does not end in .png";
    return false;
}

// The names of names, joined by between and the last two by last.
template <typename T, std::size_t N>
std::string nameList(const std::pair<const char*, T> (&names)[N], const char* between,
                     const char* last)
{
    std::string list;
    for (std::size_t k = 0; k < N; k++)
    {
        // The first name is tested for before the last, so a table of one name gets no separator.
        // With ", " and " or ", the up axes come out as "x, y, z, -x, -y or -z"; with "|" for
        // both, as "x|y|z|-x|-y|-z".
        list += std::string(k == 0 ? "" : k + 1 == N ? last : between) + names[k].first;
    }
    return list;
}

// The name of value in names.
template <typename T, std::size_t N>
const char* nameOf(const std::pair<const char*, T> (&names)[N], T value)
{
    // The reverse of named, used to write the defaults into the help: the value comes from a
    // default LabOptions, so the text follows when a default changes. A value missing from the
    // table gives an empty name, so a new enumerator needs its row.
    for (const auto& [name, v] : names)
    {
        if (v == value)
        {
            return name;
        }
    }
    return "";
}

// Looks value up in the option's table and stores what stands beside the name. T is deduced from
// the table and from out together, so a table cannot be paired with a field of another type.
// Without a match out keeps its value, and the reason lists the names in table order.
template <typename T, std::size_t N>
bool named(const char* option, const char* value, const std::pair<const char*, T> (&names)[N],
           T& out, std::string& reason)
{
    // Any case, as --method takes its names and the keys their letters.
    for (const auto& [name, v] : names)
    {
        if (sameIgnoringCase(value, name))
        {
            out = v;
            return true;
        }
    }
    reason = std::string(option) + ": unknown value " + quoted(value) + " (one of " +
             nameList(names, ", ", ", ") + ")";
    return false;
}

// The snapshot's views of their own, each given alone; the window's are in windowViewTable.
const std::pair<const char*, View> snapshotViews[] = {{"shaded", View::shaded},
                                                      {"mask", View::mask},
                                                      {"truth", View::truth},
                                                      {"diff", View::diff},
                                                      {"count", View::count}};

// The snapshot's own views' names, the default marked.
std::string snapshotViewHelp()
{
    std::string help;
    for (const auto& [name, view] : snapshotViews)
    {
        help += std::string(help.empty() ? "" : ", ") + name;
        // Compared with a default LabOptions, so the mark moves along when the default view
        // changes. If the default were the window's view, which is not in this table, no name
        // would be marked.
        help += view == LabOptions().view ? " (default)" : "";
    }
    return help;
}

// One of the snapshot's own views, or a comma-separated list of the window's.
bool parseView(const std::string& text, LabOptions& o, std::string& reason)
{
    // The whole text is compared, and with its case, so one of these views is taken when it stands
    // alone. windowViews is then left as it was.
    for (const auto& [name, view] : snapshotViews)
    {
        if (text == name)
        {
            o.view = view;
            return true;
        }
    }
    o.view = View::window;
    const std::string windows = "the window's, joined by commas: " + windowViewNames(", ");
    std::size_t begin = 0;
    // The bound is <= so that an empty text, or the empty piece after a trailing comma, is still
    // looked at as a name instead of being passed over. For "a,b", of size 3, begin goes 0, 2, 4
    // and the loop ends after two names.
    while (begin <= text.size())
    {
        // The last name has no comma after it: find then returns npos, which min turns into the
        // text's size, so the piece runs to the end and begin lands one past it.
        const std::size_t comma = std::min(text.find(',', begin), text.size());
        const std::string name = text.substr(begin, comma - begin);
        begin = comma + 1;
        // The frame's own name is accepted without setting anything, as it stands for the window's
        // frame without a further view. Other names are added to windowViews one after another, so
        // the pieces of a list accumulate.
        if (name == windowFrameName || setWindowView(o.windowViews, name))
        {
            continue;
        }
        // Separates two mistakes that arrive here alike. In "mask,shaded" the piece "mask" is a
        // known name that may not be joined with others, and the message says so; a name in
        // neither table gets the list of those that exist.
        const bool own = std::any_of(std::begin(snapshotViews), std::end(snapshotViews),
                                     [&](const auto& view) { return name == view.first; });
        reason = own ? "--view: " + quoted(name.c_str()) + " is a view of its own and takes no " +
                           "others (" + windows + ")"
                     : "--view: unknown view " + quoted(name.c_str()) + " (one of " +
                           nameList(snapshotViews, ", ", ", ") + "; or " + windows + ")";
        return false;
    }
    return true;
}

// The negative axes begin with one dash, which readOption lets through as a value, since it takes
// a word for an option only at two dashes: "--up -z" works. The order here is the one the usage
// and the error messages show.
const std::pair<const char*, UpAxis> upAxes[] = {{"x", UpAxis::x},     {"y", UpAxis::y},
                                                 {"z", UpAxis::z},     {"-x", UpAxis::negX},
                                                 {"-y", UpAxis::negY}, {"-z", UpAxis::negZ}};

const std::pair<const char*, VolumeReach> volumeReaches[] = {{"infinite", VolumeReach::infinite},
                                                             {"clamped", VolumeReach::clamped}};

const std::pair<const char*, FarPlane> farPlanes[] = {{"infinite", FarPlane::infinite},
                                                      {"clamp", FarPlane::clamp}};

const std::pair<const char*, Pipeline> pipelines[] = {{"fixed", Pipeline::fixed},
                                                      {"shaders", Pipeline::shaders}};

// --method's value beside the counting methods: no counting method of the shadow library, but
// the shader pipeline's shadow map.
constexpr const char* shadowMapName = "shadowmap";

const std::pair<const char*, VolumeSource> volumeSources[] = {
    {"silhouette", VolumeSource::silhouette}, {"polygons", VolumeSource::polygons}};

// The usage's headings an option is listed under.
enum class Heading
{
    synopsis, // none: the synopsis names the option
    scene,
    views,
    limits,
};

// Each heading's line, in the usage's order.
const std::pair<Heading, const char*> headingLines[] = {{Heading::synopsis, ""},
                                                        {Heading::scene, "scene options:\n"},
                                                        {Heading::views, "views:\n"},
                                                        {Heading::limits, "file limits:\n"}};

// One row per option: its name; the words that follow it as the usage writes them, and how
// many; what they are, as the line for a missing one says; the usage's heading it is listed
// under, and its line there; whether it may be given more than once; whether it goes with
// --check; and what it does.
struct OptionRow
{
    // With its dashes, as typed; findOption compares it exactly, and optionsAgree tests rows by
    // this text, so a renamed option has to be renamed there too.
    const char* name;
    std::string value; // "X Y Z"; "" for none
    // Must equal the number of words apply reads from v: readOption checks that this many exist,
    // and parseOptions steps over this many to reach the next option.
    int count;
    // Empty for an option without values, for which readOption cannot find one missing and so does
    // not use this text.
    std::string needs; // "3 numbers", as in "--light needs 3 numbers"
    Heading heading;
    std::string help; // before wrapping, no newline
    bool repeats;
    bool withCheck;
    // Called once the row's count of values is known to be there. A plain function pointer, so the
    // lambdas capture nothing and reach the options through p. It returns false with reason set; a
    // condition that depends on other options belongs in optionsAgree, because those may not have
    // been read yet.
    bool (*apply)(Parse& p, Values v, std::string& reason);
};

// In the usage's order within each heading.
const std::vector<OptionRow>& optionTable()
{
    // Built at the first call and unchanged afterwards, so pointers to rows stay valid and serve
    // as the options' identity: readOption finds a repeated option by comparing them, and
    // parseOptions keeps them in its list.
    static const std::vector<OptionRow> rows = {
        {"--check", "FILE", 1, "a file", Heading::synopsis,
         "report on the mesh in FILE (on each object of a scene file, FILE.json) and exit", false,
         true,
         [](Parse& p, Values v, std::string& r)
         { return fileName("--check", v[0], p.o.checkFile, r); }},
        {"--snapshot", "OUT.png", 1, "a file", Heading::synopsis,
         "render one frame to OUT.png and exit", false, false,
         [](Parse& p, Values v, std::string& r)
         { return fileName("--snapshot", v[0], p.o.snapshotFile, r) && pngName(v[0], r); }},
        {"--help", "", 0, "", Heading::synopsis, "print this text and exit", true, true,
         [](Parse& p, Values, std::string&)
         {
             // Reading goes on after this, so a bad word later on the line is still an error; what
             // the flag spares is the check of the options against each other.
             p.o.help = true;
             return true;
         }},
        {"--version", "", 0, "", Heading::synopsis, "print the version and exit", true, true,
         [](Parse& p, Values, std::string&)
         {
             p.o.version = true;
             return true;
         }},
        {"--mesh", "FILE", 1, "a file", Heading::scene,
         meshFormatList() +
             " (default: the cube); a relative FILE not found is read from the samples folder "
             "that umbrascope-samples fills",
         false, false,
         [](Parse& p, Values v, std::string& r)
         { return fileName("--mesh", v[0], p.o.meshFile, r); }},
        {"--scene", "FILE.json", 1, "a file", Heading::scene,
         "objects, lights and camera from a scene file (instead of --mesh); --light and "
         "--camera win over its own",
         false, false,
         [](Parse& p, Values v, std::string& r)
         { return fileName("--scene", v[0], p.o.sceneFile, r); }},
        {"--up", nameList(upAxes, "|", "|"), 1, "an axis: " + nameList(upAxes, ", ", " or "),
         Heading::scene,
         std::string("the file's up axis (default: ") + nameOf(upAxes, LabOptions().up) + ")",
         false, false,
         [](Parse& p, Values v, std::string& r) { return named("--up", v[0], upAxes, p.o.up, r); }},
        {"--no-fit", "", 0, "", Heading::scene, "keep the file's coordinates", false, false,
         [](Parse& p, Values, std::string&)
         {
             p.o.fit = false;
             return true;
         }},
        {"--light", "X Y Z", 3, "3 numbers", Heading::scene,
         "a point light, up to 4 (default: two)", true, false,
         [](Parse& p, Values v, std::string& r)
         {
             // The options start out holding the default lights. The first --light empties the
             // list, so that given lights replace the defaults rather than join them; later ones
             // append.
             if (!p.lightsGiven)
             {
                 p.o.lights.clear();
                 p.lightsGiven = true;
             }
             if (int(p.o.lights.size()) == maxLights)
             {
                 r = "at most 4 lights";
                 return false;
             }
             float xyz[3];
             if (!coordinates("--light", v, 3, xyz, r))
             {
                 return false;
             }
             p.o.lights.push_back({xyz[0], xyz[1], xyz[2]});
             return true;
         }},
        {"--camera", "EX EY EZ TX TY TZ", 6, "6 numbers", Heading::scene,
         "eye and target (default: 0 4 8 0 1.5 0)", false, false,
         [](Parse& p, Values v, std::string& r)
         {
             float c[6];
             if (!coordinates("--camera", v, 6, c, r))
             {
                 return false;
             }
             p.o.camera = {{c[0], c[1], c[2]}, {c[3], c[4], c[5]}};
             // Compared as floats, after rounding: an eye at x 100000001 and a target at x
             // 100000000 are the same float and are refused too. With the two equal there would be
             // no direction to look in.
             if (c[0] == c[3] && c[1] == c[4] && c[2] == c[5])
             {
                 r = "--camera: the eye and the target are the same point";
                 return false;
             }
             return true;
         }},
        {"--method", methodNameList("", "", "|", "|") + "|" + shadowMapName, 1,
         methodNameList("", "", ", ", ", ") + " or " + shadowMapName, Heading::scene,
         std::string("counting method, or a shadow map (--pipeline shaders) (default: ") +
             methodName(LabOptions().choice.method) + ")",
         false, false,
         [](Parse& p, Values v, std::string& r)
         {
             // Tested before parseMethod, which knows the counting methods and not this name. The
             // choice of counting method keeps its value, and the pipeline is settled in
             // optionsAgree, since --pipeline may still follow on the command line.
             if (sameIgnoringCase(v[0], shadowMapName))
             {
                 p.o.shadowMap = true;
                 return true;
             }
             if (!parseMethod(v[0], p.o.choice.method))
             {
                 r = "--method: unknown value " + quoted(v[0]) + " (one of " +
                     methodNameList("", "", ", ", ", ") + ", " + shadowMapName + ")";
                 return false;
             }
             return true;
         }},
        {"--two-sided", "", 0, "", Heading::scene, "one volume pass with two-sided stencil", false,
         false,
         [](Parse& p, Values, std::string&)
         {
             p.o.choice.twoSided = true;
             return true;
         }},
        {"--volumes", nameList(volumeReaches, "|", "|"), 1, nameList(volumeReaches, ", ", " or "),
         Heading::scene,
         std::string("volumes to infinity, or ended under the floor where that counts the same "
                     "(default: ") +
             nameOf(volumeReaches, LabOptions().volumes) + ")",
         false, false,
         [](Parse& p, Values v, std::string& r)
         { return named("--volumes", v[0], volumeReaches, p.o.volumes, r); }},
        {"--far", nameList(farPlanes, "|", "|"), 1, nameList(farPlanes, ", ", " or "),
         Heading::scene,
         std::string("the far plane at infinity, or just beyond the scene with depth clamping "
                     "while volumes are drawn (default: ") +
             nameOf(farPlanes, LabOptions().far) + ")",
         false, false,
         [](Parse& p, Values v, std::string& r)
         { return named("--far", v[0], farPlanes, p.o.far, r); }},
        {"--volumes-from", nameList(volumeSources, "|", "|"), 1,
         nameList(volumeSources, ", ", " or "), Heading::scene,
         std::string("each light's volume from its silhouette, or one volume per polygon facing "
                     "it (default: ") +
             nameOf(volumeSources, LabOptions().volumesFrom) + ")",
         false, false,
         [](Parse& p, Values v, std::string& r)
         { return named("--volumes-from", v[0], volumeSources, p.o.volumesFrom, r); }},
        {"--pipeline", nameList(pipelines, "|", "|"), 1, nameList(pipelines, ", ", " or "),
         Heading::scene,
         std::string("fixed-function GL, or shaders in an OpenGL 3.3 core profile with the "
                     "volumes extruded on the GPU (default: ") +
             nameOf(pipelines, LabOptions().pipeline) + ")",
         false, false,
         [](Parse& p, Values v, std::string& r)
         { return named("--pipeline", v[0], pipelines, p.o.pipeline, r); }},
        {"--shadowmap-size", "N", 1, "a size in texels", Heading::scene,
         "each light's shadow map, N x N texels (default: 2048)", false, false,
         [](Parse& p, Values v, std::string& r)
         {
             if (!parseInt(v[0], p.o.shadowMapSize) || p.o.shadowMapSize < 16 ||
                 p.o.shadowMapSize > 8192)
             {
                 r = "--shadowmap-size needs a size in texels from 16 to 8192: " + quoted(v[0]);
                 return false;
             }
             return true;
         }},
        {"--size", "WxH", 1, "WxH", Heading::scene, "window size (default: 600x600)", false, false,
         [](Parse& p, Values v, std::string& r)
         {
             // The four bounds are reached only after both numbers were read. They also catch the
             // negative sizes parseSize lets through; 1 and 8192 themselves are accepted.
             if (!parseSize(v[0], p.o.width, p.o.height) || p.o.width < 1 || p.o.height < 1 ||
                 p.o.width > 8192 || p.o.height > 8192)
             {
                 r = "--size must be WxH, each from 1 to 8192: " + quoted(v[0]);
                 return false;
             }
             return true;
         }},
        {"--turntable", "DEG", 1, "degrees a frame", Heading::scene,
         "the window drawing continuously, the eye turning DEG degrees a frame about the target",
         false, false,
         [](Parse& p, Values v, std::string& r)
         {
             // Zero is refused because optionsAgree takes a turntable of 0 to mean that the option
             // was not given. Both 180 and -180 are accepted, and the sign gives the direction.
             if (!parseFloat(v[0], p.o.turntable) || p.o.turntable == 0.0f ||
                 std::fabs(p.o.turntable) > 180.0f)
             {
                 r = "--turntable needs degrees a frame from -180 to 180, not 0: " + quoted(v[0]);
                 return false;
             }
             return true;
         }},
        {"--view", "VIEW", 1, "a view: " + nameList(snapshotViews, ", ", ", ") + " or the window's",
         Heading::views,
         snapshotViewHelp() + ", or the window's: " + windowViewNames(", ") +
             " (several joined by commas)",
         false, false, [](Parse& p, Values v, std::string& r) { return parseView(v[0], p.o, r); }},
        {"--mask-light", "I", 1, "a light index", Heading::views,
         "the light whose mask, truth, diff or count is drawn (default: 0)", false, false,
         [](Parse& p, Values v, std::string& r)
         {
             // Checked here for being an int and no more: whether such a light exists depends on
             // --light and --scene, which may come later, so optionsAgree checks the range.
             if (!parseInt(v[0], p.o.maskLight))
             {
                 r = "--mask-light needs a light index: " + quoted(v[0]);
                 return false;
             }
             return true;
         }},
        {"--step", "K", 1, "a pass number", Heading::views, "the window's frame after K passes",
         false, false,
         [](Parse& p, Values v, std::string& r)
         {
             // Counted from 1 because 0 stands for no --step in optionsAgree; --magnify follows
             // the same rule.
             if (!parseInt(v[0], p.o.step) || p.o.step < 1)
             {
                 r = "--step takes a pass number from 1: " + quoted(v[0]);
                 return false;
             }
             return true;
         }},
        {"--panes", "A,B,...", 1, "a list of panes", Heading::scene,
         "the frame split into panes side by side, each one of " + paneNames() +
             "; a snapshot's width a multiple of their number",
         false, false,
         [](Parse& p, Values v, std::string& r)
         {
             // The list is parsed here for its errors and the result dropped; the options keep the
             // text. optionsAgree parses it again when it needs the panes themselves.
             std::vector<Pane> panes;
             p.o.panes = v[0];
             return parsePanes(v[0], panes, r);
         }},
        {"--animate", "N", 1, "a frame number", Heading::scene,
         "the lights as umbrascope's animation moves them, after N of its steps (default: 0)",
         false, false,
         [](Parse& p, Values v, std::string& r)
         {
             if (!parseInt(v[0], p.o.animate) || p.o.animate < 0 || p.o.animate > 1000000)
             {
                 r = "--animate takes a frame number from 0 to 1000000: " + quoted(v[0]);
                 return false;
             }
             return true;
         }},
        {"--magnify", "K", 1, "a step number", Heading::views,
         "the window's truth overlay with the magnifier as Tab pressed K times shows it", false,
         false,
         [](Parse& p, Values v, std::string& r)
         {
             if (!parseInt(v[0], p.o.magnify) || p.o.magnify < 1)
             {
                 r = "--magnify takes a step number from 1: " + quoted(v[0]);
                 return false;
             }
             return true;
         }},
        {"--inspect", "X Y", 2, "a pixel's X and Y", Heading::views,
         "the pixel's story for each light: its crossings, counts and truth, one JSON line a "
         "light",
         false, false,
         [](Parse& p, Values v, std::string& r)
         {
             // Negative numbers are refused because optionsAgree takes an inspectX of 0 or more as
             // the sign that --inspect was given. The upper bounds wait until the window's size is
             // known.
             if (!parseInt(v[0], p.o.inspectX) || !parseInt(v[1], p.o.inspectY) ||
                 p.o.inspectX < 0 || p.o.inspectY < 0)
             {
                 r = "--inspect takes a window pixel, X and Y from 0: " + quoted(v[0]) + " " +
                     quoted(v[1]);
                 return false;
             }
             return true;
         }},
        {"--max-file-size", "MIB", 1, "a size in MiB", Heading::limits,
         "largest mesh or sidecar file read (default: 512)", false, true,
         [](Parse& p, Values v, std::string& r)
         {
             int mib = 0;
             if (!parseInt(v[0], mib) || mib < 1 || mib > 65536)
             {
                 r = "--max-file-size needs a size in MiB from 1 to 65536: " + quoted(v[0]);
                 return false;
             }
             // Widened before the shift: 65536 MiB is 2^36 bytes, which an int cannot hold. The
             // default of 512 in the help corresponds to 536870912 bytes.
             p.o.maxFileBytes = (long long)mib << 20;
             return true;
         }},
        {"--import-memory", "MIB", 1, "a size in MiB", Heading::limits,
         "the glTF importer's memory (default: 2048)", false, true,
         [](Parse& p, Values v, std::string& r)
         {
             int mib = 0;
             if (!parseInt(v[0], mib) || mib < 64 || mib > 65536)
             {
                 r = "--import-memory needs a size in MiB from 64 to 65536: " + quoted(v[0]);
                 return false;
             }
             p.o.importerBytes = (long long)mib << 20;
             return true;
         }},
        {"--import-seconds", "S", 1, "a time in seconds", Heading::limits,
         "the glTF importer's time (default: 20)", false, true,
         [](Parse& p, Values v, std::string& r)
         {
             if (!parseInt(v[0], p.o.importerSeconds) || p.o.importerSeconds < 1 ||
                 p.o.importerSeconds > 3600)
             {
                 r = "--import-seconds needs a time in seconds from 1 to 3600: " + quoted(v[0]);
                 return false;
             }
             return true;
         }},
        {"--max-memory", "MIB", 1, "a size in MiB", Heading::limits,
         "memory the mesh may need, as measured per polygon (default: the memory available)", false,
         true,
         [](Parse& p, Values v, std::string& r)
         {
             int mib = 0;
             if (!parseInt(v[0], mib) || mib < 1)
             {
                 r = "--max-memory needs a size in MiB from 1: " + quoted(v[0]);
                 return false;
             }
             // No upper limit is needed for the arithmetic: the largest int, just under 2^31,
             // shifted by 20 stays below 2^51 and fits a long long.
             p.o.maxMemoryBytes = (long long)mib << 20;
             return true;
         }},
    };
    return rows;
}

// Matches the exact name, case included and without abbreviations; null when there is none. The
// pointer leads into the static table and may be kept.
const OptionRow* findOption(const std::string& name)
{
    for (const OptionRow& row : optionTable())
    {
        if (name == row.name)
        {
            return &row;
        }
    }
    return nullptr;
}

// The usage's width, within which the man page, indenting it by 7 columns, keeps it on an
// 80-column terminal; and the column the options' help starts at.
constexpr std::size_t usageWidth = 72;
constexpr std::size_t helpColumn = 30;

// The option's lines in the usage: its name and words, then its help from helpColumn, wrapped
// at spaces within usageWidth; the help starts a line of its own when the name reaches the
// column.
std::string usageLines(const OptionRow& row)
{
    std::string out;
    std::string line = "  " + std::string(row.name) + (row.value.empty() ? "" : " ") + row.value;
    // The 2 is the least gap between the words and the help. The line "  --camera EX EY EZ TX TY
    // TZ" is 28 long, so its help just fits beside it at column 30; "  --volumes-from
    // silhouette|polygons" is 36 long and gets a line to itself.
    if (line.size() + 2 > helpColumn)
    {
        out += line + "\n";
        line.clear();
    }
    bool started = false; // a word of the help is on line
    std::istringstream words(row.help);
    for (std::string word; words >> word;)
    {
        // The 1 is the space before the word. A line is broken only once it holds a word of the
        // help; without that test, a word longer than the 42 columns left for help would first
        // push out a line without any help on it.
        if (started && line.size() + 1 + word.size() > usageWidth)
        {
            out += line + "\n";
            line.clear();
            started = false;
        }
        if (started)
        {
            line += " " + word;
        }
        else
        {
            // Pads to the help's column, whether line holds the option's name or is empty after a
            // break. It cannot cut anything off, since a name line longer than 28 was moved to out
            // before.
            line.resize(helpColumn, ' ');
            line += word;
            started = true;
        }
    }
    return out + line + "\n";
}

// Why an argument that names no option is wrong; check: --check is on the command line.
std::string unknownArgument(const std::string& arg, bool check)
{
    // Recognises the "--option=value" spelling, which the lab does not read: "--mesh=a.obj" is
    // answered with the advice to write --mesh and its value as two words. The part before the '='
    // must be a real option, otherwise the advice would mislead.
    const std::size_t equals = arg.find('=');
    if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos &&
        findOption(arg.substr(0, equals)))
    {
        return "unknown option " + quoted(arg.c_str()) + ": write " + arg.substr(0, equals) +
               " and its value as two words";
    }
    // A lone "-" is not counted as an option and falls through to the unexpected argument; "-h" is
    // reported as an unknown option.
    if (arg.size() > 1 && arg[0] == '-')
    {
        return "unknown option " + printableName(arg);
    }
    // A word after --check FILE is no mesh for --mesh: --check reads one file and no scene.
    return "unexpected argument " + quoted(arg.c_str()) +
           (check ? " (--check reads one file: --check FILE)"
                  : " (a mesh is given with --mesh FILE)");
}

// Reads the option at argv[i] and its values into p, and appends its row to given.
bool readOption(int argc, char** argv, int i, Parse& p, std::vector<const OptionRow*>& given,
                std::string& reason)
{
    const std::string arg = argv[i];
    const OptionRow* row = arg.compare(0, 2, "--") == 0 ? findOption(arg) : nullptr;
    if (!row)
    {
        const auto check = [&](char* word) { return std::strcmp(word, "--check") == 0; };
        // The whole command line is searched, not just the words before this one, so the hint is
        // the same wherever --check stands.
        reason = unknownArgument(arg, std::any_of(argv + 1, argv + argc, check));
        return false;
    }
    if (!row->repeats && std::find(given.begin(), given.end(), row) != given.end())
    {
        reason = arg + " given twice";
        return false;
    }
    // Recorded before apply runs, because parseOptions takes the last row in given to know how far
    // to step, and optionsAgree later goes through the list.
    given.push_back(row);
    // A value that is itself an option means the value is missing.
    bool missing = i + row->count >= argc;
    // missing is already true when the last value would lie at or past argc, and then the loop
    // does not run, so argv is not read beyond its end. With "--light 1" at the end, i = 1 and
    // argc = 3 give 1 + 3 >= 3: missing.
    for (int k = 1; !missing && k <= row->count; k++)
    {
        // Two dashes and not one, so that negative coordinates such as "-1.5" remain values. In
        // turn, a file name beginning with "--" has to be written with a folder, as in
        // "./--a.obj".
        missing = std::strncmp(argv[i + k], "--", 2) == 0;
    }
    if (missing)
    {
        reason = arg + " needs " + row->needs;
        return false;
    }
    return row->apply(p, argv + i + 1, reason);
}

// The options given, read one by one, against each other; --step alone takes the window's
// frame as its view.
bool optionsAgree(const std::vector<const OptionRow*>& given, LabOptions& o, std::string& reason)
{
    bool viewGiven = false;
    // Runs after every word has been read, so o already holds the final values and the result does
    // not depend on the order of the options. The order of given decides merely which conflict is
    // reported first.
    for (const OptionRow* row : given)
    {
        const std::string name = row->name;
        if (!o.checkFile.empty() && !row->withCheck)
        {
            reason = "--check takes no scene options: " + name;
            return false;
        }
        if ((name == "--view" || name == "--mask-light" || name == "--step") &&
            o.snapshotFile.empty())
        {
            reason = "--view, --mask-light and --step go with --snapshot";
            return false;
        }
        if (name == "--inspect" && o.snapshotFile.empty())
        {
            reason = "--inspect goes with --snapshot (in the window a left click picks a pixel)";
            return false;
        }
        // These three gather over the whole loop and are used after it. A view or light equal to
        // the default cannot be told from one not given by its value, so the option's presence is
        // noted.
        viewGiven = viewGiven || name == "--view";
        o.lightsGiven = o.lightsGiven || name == "--light";
        o.cameraGiven = o.cameraGiven || name == "--camera";
        // A scene file places each object itself, with its own up axis.
        if (!o.sceneFile.empty() && (name == "--mesh" || name == "--up" || name == "--no-fit"))
        {
            reason = "--scene goes without --mesh, --up and --no-fit: " + name;
            return false;
        }
        if (name == "--shadowmap-size" && !o.shadowMap)
        {
            reason = "--shadowmap-size goes with --method shadowmap";
            return false;
        }
    }
    // The shadow map is the shader pipeline's: asked for alone, it brings that pipeline.
    const bool pipelineGiven =
        std::any_of(given.begin(), given.end(),
                    [](const OptionRow* row) { return std::string(row->name) == "--pipeline"; });
    // An explicit --pipeline fixed contradicts the shadow map and is refused, whereas the same
    // value as a mere default is overridden below. o.pipeline alone cannot tell the two apart,
    // hence pipelineGiven.
    if (o.shadowMap && pipelineGiven && o.pipeline != Pipeline::shaders)
    {
        reason = "--method shadowmap is drawn by --pipeline shaders alone";
        return false;
    }
    if (o.shadowMap)
    {
        // Has to come before the tests of --inspect and --view fill further down: they read
        // o.pipeline, and so also refuse these options beside --method shadowmap without
        // --pipeline.
        o.pipeline = Pipeline::shaders;
    }
    if (o.turntable != 0.0f && !o.snapshotFile.empty())
    {
        reason = "--turntable turns the window's eye: it does not go with --snapshot";
        return false;
    }
    // Without this, --step alone would meet the default view in the next test and be refused; with
    // it, a view named explicitly is still held to being the window's.
    if (o.step > 0 && !viewGiven)
    {
        o.view = View::window;
    }
    if (o.step > 0 && o.view != View::window)
    {
        reason = "--step goes with the window's views";
        return false;
    }
    // Filled for a snapshot with --panes and otherwise left empty, so that the test for a view
    // pane below finds nothing and passes.
    std::vector<Pane> panes;
    // The conditions run left to right: the list is parsed before its size is used as the divisor.
    // A width of 600 goes into 4 panes of 150 each; with 7 panes, 5 columns would be left over and
    // the snapshot is refused.
    if (!o.snapshotFile.empty() && !o.panes.empty() && parsePanes(o.panes, panes, reason) &&
        o.width % int(panes.size()) != 0)
    {
        reason = "--panes: the snapshot's width, " + std::to_string(o.width) +
                 ", is no multiple of its " + std::to_string(panes.size()) + " panes";
        return false;
    }
    // A view pane is drawn as its single run draws that view, which takes neither.
    const bool viewPane = std::any_of(panes.begin(), panes.end(),
                                      [](const Pane& pane) { return pane.kind == PaneKind::view; });
    if (viewPane && (o.step > 0 || o.magnify > 0))
    {
        reason = "--panes: a view pane (truth, diff, count or mask) takes no --step or --magnify";
        return false;
    }
    // The magnifier shows the truth overlay's pixels, in the window's frame.
    if (o.magnify > 0)
    {
        if (o.snapshotFile.empty())
        {
            reason = "--magnify goes with --snapshot";
            return false;
        }
        if (!viewGiven)
        {
            o.view = View::window;
        }
        if (o.view != View::window)
        {
            reason = "--magnify goes with the window's views";
            return false;
        }
        // Switched on whether or not --view named it, so --magnify works alone and also beside a
        // list of other window views.
        o.windowViews.truth = true;
    }
    if (o.inspectX >= 0 && o.pipeline == Pipeline::shaders)
    {
        // The stories are read from the fixed pipeline's counts.
        reason = "--inspect reads the fixed pipeline: not with --pipeline shaders";
        return false;
    }
    if (o.inspectX >= 0 && !o.panes.empty())
    {
        // A pane's pixel is another place of the scene: one frame's stories alone.
        reason = "--inspect tells the stories of one frame: not with --panes";
        return false;
    }
    if (o.windowViews.fill > 0 && o.pipeline == Pipeline::shaders)
    {
        reason = "--view fill is the fixed pipeline's: not with --pipeline shaders";
        return false;
    }
    // Both coordinates count from 0, so a 600x600 window has pixels 0 to 599 and a coordinate of
    // 600 is outside.
    if (o.inspectX >= o.width || o.inspectY >= o.height)
    {
        reason = "--inspect: pixel (" + std::to_string(o.inspectX) + ", " +
                 std::to_string(o.inspectY) + ") lies outside the " + std::to_string(o.width) +
                 "x" + std::to_string(o.height) + " window";
        return false;
    }
    // A scene file's lights are known only once it is read (takeSceneSettings).
    const bool lightsLater = !o.sceneFile.empty() && !o.lightsGiven;
    // With the lights still to come from the scene file, the index is held to the largest number
    // of lights possible; takeSceneSettings then checks it against those the file really has.
    // Otherwise the list is final here, given or default.
    const int lights = lightsLater ? maxLights : int(o.lights.size());
    if (o.maskLight < 0 || o.maskLight >= lights)
    {
        reason = "light index out of range: " + std::to_string(o.maskLight) + " (lights 0 to " +
                 std::to_string(lights - 1) + ")";
        return false;
    }
    if (o.shadowMap && o.step > 0)
    {
        reason = "--step steps the volumes' passes, which --method shadowmap has not";
        return false;
    }
    return true;
}
} // namespace

// The text is put together at the first call and kept in a static string, so the pointer returned
// stays valid while the program runs and the caller frees nothing.
const char* labUsage()
{
    static const std::string usage = []
    {
        std::string text = "usage: umbrascope-lab --check FILE [file limits]\n"
                           "       umbrascope-lab [scene options] [--snapshot OUT.png [views]]\n"
                           "       umbrascope-lab --help | --version\n";
        // Goes through the option table once per heading, so rows may stand in any order in the
        // table and are still grouped. The synopsis heading has an empty line, which puts its
        // options straight under the usage lines. A heading without an entry in headingLines would
        // leave its options out.
        for (const auto& [heading, line] : headingLines)
        {
            text += line;
            for (const OptionRow& row : optionTable())
            {
                if (row.heading == heading)
                {
                    text += usageLines(row);
                }
            }
        }
        return text;
    }();
    return usage.c_str();
}

const char* labVersion() { return "umbrascope-lab 0.9"; }

// Reads the words from argv[1] on, one option with its values at a time, then checks the options
// against each other. It stops at the first error, with reason set and o partly filled.
bool parseOptions(int argc, char** argv, LabOptions& o, std::string& reason)
{
    reason.clear();
    Parse parse{o};
    std::vector<const OptionRow*> given;
    // The step is the option and its values, by the row readOption has just appended: for "--light
    // 1 2 3 --step 4", i goes 1, 5, 7. given is not empty here, since a successful readOption has
    // appended a row.
    for (int i = 1; i < argc; i += 1 + given.back()->count)
    {
        if (!readOption(argc, argv, i, parse, given, reason))
        {
            return false;
        }
    }
    // A request for the help or the version succeeds even beside options that contradict each
    // other, as the || skips their check. optionsAgree also completes o, setting the pipeline, the
    // view and the flags for given lights and camera, so after --help or --version those are not
    // settled.
    return o.help || o.version || optionsAgree(given, o, reason);
}
