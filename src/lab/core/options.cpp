// Parses the lab's command line, checking every number before anything is opened.
#include "lab/core/options.h"

#include "scene/mesh_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
bool parseFloat(const char* text, float& value)
{
    const char* end = text + std::strlen(text);
    if (*text == '+')
    {
        text++;
    }
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

bool parseInt(const char* text, int& value)
{
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end;
}

// One of the snapshot's own views, or a comma-separated list of the window's.
bool parseView(const std::string& text, LabOptions& o, std::string& reason)
{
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
    o.view = View::window;
    WindowViews& w = o.windowViews;
    std::size_t begin = 0;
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
            w.volumes = name == "volumes-lines" ? 1 : 2;
        }
        else if (name == "silhouettes" || name == "counts" || name == "truth-overlay" ||
                 name == "help")
        {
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

bool parseSize(const char* text, int& width, int& height)
{
    const char* x = std::strchr(text, 'x');
    if (!x)
    {
        return false;
    }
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
    LabOptions& o;
    bool lightsGiven = false;
};

using Values = const char* const*;

// Parses count numbers, each finite and within +-maxCoordinate.
bool coordinates(const char* option, Values values, int count, float* out, std::string& reason)
{
    for (int k = 0; k < count; k++)
    {
        if (!parseFloat(values[k], out[k]))
        {
            reason = std::string(option) + " needs " + std::to_string(count) +
                     " numbers: " + quoted(values[k]) + " is not a finite number";
            return false;
        }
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
    if (*value == '\0')
    {
        reason = std::string(option) + " needs a file, not an empty name";
        return false;
    }
    out = value;
    return true;
}

template <typename T, std::size_t N>
bool named(const char* option, const char* value, const std::pair<const char*, T> (&names)[N],
           T& out, std::string& reason)
{
    std::string list;
    for (const auto& [name, v] : names)
    {
        if (std::strcmp(value, name) == 0)
        {
            out = v;
            return true;
        }
        list += std::string(list.empty() ? "" : ", ") + name;
    }
    reason = std::string(option) + ": unknown value " + quoted(value) + " (one of " + list + ")";
    return false;
}

// One row per option: its name, how many words follow it and what they are, whether it may
// be given more than once, whether it goes with --check, and what it does.
struct OptionRow
{
    const char* name;
    int count;
    const char* needs;
    bool repeats;
    bool withCheck;
    bool (*apply)(Parse& p, Values v, std::string& reason);
};

const OptionRow optionTable[] = {
    {"--check", 1, "a file", false, true,
     [](Parse& p, Values v, std::string& r)
     { return fileName("--check", v[0], p.o.checkFile, r); }},
    {"--mesh", 1, "a file", false, false,
     [](Parse& p, Values v, std::string& r) { return fileName("--mesh", v[0], p.o.meshFile, r); }},
    {"--no-fit", 0, "", false, false,
     [](Parse& p, Values, std::string&)
     {
         p.o.fit = false;
         return true;
     }},
    {"--up", 1, "an axis: x, y, z, -x, -y or -z", false, false,
     [](Parse& p, Values v, std::string& r)
     {
         const std::pair<const char*, UpAxis> axes[] = {{"x", UpAxis::x},     {"y", UpAxis::y},
                                                        {"z", UpAxis::z},     {"-x", UpAxis::negX},
                                                        {"-y", UpAxis::negY}, {"-z", UpAxis::negZ}};
         return named("--up", v[0], axes, p.o.up, r);
     }},
    {"--light", 3, "3 numbers", true, false,
     [](Parse& p, Values v, std::string& r)
     {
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
    {"--camera", 6, "6 numbers", false, false,
     [](Parse& p, Values v, std::string& r)
     {
         float c[6];
         if (!coordinates("--camera", v, 6, c, r))
         {
             return false;
         }
         p.o.camera = {{c[0], c[1], c[2]}, {c[3], c[4], c[5]}};
         if (c[0] == c[3] && c[1] == c[4] && c[2] == c[5])
         {
             r = "--camera: the eye and the target are the same point";
             return false;
         }
         return true;
     }},
    {"--method", 1, "zpass, zfail or auto", false, false,
     [](Parse& p, Values v, std::string& r)
     {
         if (!parseMethod(v[0], p.o.choice.method))
         {
             r = "--method: unknown value " + quoted(v[0]) + " (one of " +
                 methodName(Method::zpass) + ", " + methodName(Method::zfail) + ", " +
                 methodName(Method::autoSelect) + ")";
             return false;
         }
         return true;
     }},
    {"--volumes", 1, "infinite or clamped", false, false,
     [](Parse& p, Values v, std::string& r)
     {
         const std::pair<const char*, VolumeReach> reaches[] = {{"infinite", VolumeReach::infinite},
                                                                {"clamped", VolumeReach::clamped}};
         return named("--volumes", v[0], reaches, p.o.volumes, r);
     }},
    {"--two-sided", 0, "", false, false,
     [](Parse& p, Values, std::string&)
     {
         p.o.choice.twoSided = true;
         return true;
     }},
    {"--size", 1, "WxH", false, false,
     [](Parse& p, Values v, std::string& r)
     {
         if (!parseSize(v[0], p.o.width, p.o.height) || p.o.width < 1 || p.o.height < 1 ||
             p.o.width > 8192 || p.o.height > 8192)
         {
             r = "--size must be WxH, each from 1 to 8192: " + quoted(v[0]);
             return false;
         }
         return true;
     }},
    {"--max-file-size", 1, "a size in MiB", false, true,
     [](Parse& p, Values v, std::string& r)
     {
         int mib = 0;
         if (!parseInt(v[0], mib) || mib < 1 || mib > 65536)
         {
             r = "--max-file-size needs a size in MiB from 1 to 65536: " + quoted(v[0]);
             return false;
         }
         p.o.maxFileBytes = (long long)mib << 20;
         return true;
     }},
    {"--import-memory", 1, "a size in MiB", false, true,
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
    {"--max-memory", 1, "a size in MiB", false, true,
     [](Parse& p, Values v, std::string& r)
     {
         int mib = 0;
         if (!parseInt(v[0], mib) || mib < 1)
         {
             r = "--max-memory needs a size in MiB from 1: " + quoted(v[0]);
             return false;
         }
         p.o.maxMemoryBytes = (long long)mib << 20;
         return true;
     }},
    {"--import-seconds", 1, "a time in seconds", false, true,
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
    {"--snapshot", 1, "a file", false, false,
     [](Parse& p, Values v, std::string& r)
     { return fileName("--snapshot", v[0], p.o.snapshotFile, r); }},
    {"--view", 1, "a view: shaded, mask, truth, diff, count or the window's", false, false,
     [](Parse& p, Values v, std::string& r) { return parseView(v[0], p.o, r); }},
    {"--step", 1, "a pass number", false, false,
     [](Parse& p, Values v, std::string& r)
     {
         if (!parseInt(v[0], p.o.step) || p.o.step < 1)
         {
             r = "--step takes a pass number from 1: " + quoted(v[0]);
             return false;
         }
         return true;
     }},
    {"--mask-light", 1, "a light index", false, false,
     [](Parse& p, Values v, std::string& r)
     {
         if (!parseInt(v[0], p.o.maskLight))
         {
             r = "--mask-light needs a light index: " + quoted(v[0]);
             return false;
         }
         return true;
     }},
    {"--help", 0, "", true, true,
     [](Parse& p, Values, std::string&)
     {
         p.o.help = true;
         return true;
     }},
    {"--version", 0, "", true, true,
     [](Parse& p, Values, std::string&)
     {
         p.o.version = true;
         return true;
     }},
};

const OptionRow* findOption(const std::string& name)
{
    for (const OptionRow& row : optionTable)
    {
        if (name == row.name)
        {
            return &row;
        }
    }
    return nullptr;
}

// Why an argument that names no option is wrong.
std::string unknownArgument(const std::string& arg)
{
    const std::size_t equals = arg.find('=');
    if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos &&
        findOption(arg.substr(0, equals)))
    {
        return "unknown option " + quoted(arg.c_str()) + ": write " + arg.substr(0, equals) +
               " and its value as two words";
    }
    if (arg.size() > 1 && arg[0] == '-')
    {
        return "unknown option " + printableName(arg);
    }
    return "unexpected argument " + quoted(arg.c_str()) + " (a mesh is given with --mesh FILE)";
}

// Reads the option at argv[i] and its values into p, and appends its row to given.
bool readOption(int argc, char** argv, int i, Parse& p, std::vector<const OptionRow*>& given,
                std::string& reason)
{
    const std::string arg = argv[i];
    const OptionRow* row = arg.compare(0, 2, "--") == 0 ? findOption(arg) : nullptr;
    if (!row)
    {
        reason = unknownArgument(arg);
        return false;
    }
    if (!row->repeats && std::find(given.begin(), given.end(), row) != given.end())
    {
        reason = arg + " given twice";
        return false;
    }
    given.push_back(row);
    // A value that is itself an option means the value is missing.
    bool missing = i + row->count >= argc;
    for (int k = 1; !missing && k <= row->count; k++)
    {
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
        viewGiven = viewGiven || name == "--view";
    }
    if (o.step > 0 && !viewGiven)
    {
        o.view = View::window;
    }
    if (o.step > 0 && o.view != View::window)
    {
        reason = "--step goes with the window's views";
        return false;
    }
    if (o.maskLight < 0 || o.maskLight >= int(o.lights.size()))
    {
        reason = "light index out of range: " + std::to_string(o.maskLight) + " (lights 0 to " +
                 std::to_string(o.lights.size() - 1) + ")";
        return false;
    }
    return true;
}
} // namespace

const char* labUsage()
{
    return "usage: umbrascope-lab --check FILE [file limits]\n"
           "       umbrascope-lab [scene options] [--snapshot OUT.png [--view VIEW] "
           "[--mask-light I] [--step K]]\n"
           "       umbrascope-lab --help | --version\n"
           "scene options:\n"
           "  --mesh FILE                 OFF, OBJ, PLY, STL, glTF 2.0 or GLB (default: the\n"
           "                              cube); a relative FILE not found is read from the\n"
           "                              samples folder that umbrascope-samples fills\n"
           "  --up x|y|z|-x|-y|-z         the file's up axis (default: y)\n"
           "  --no-fit                    keep the file's coordinates\n"
           "  --light X Y Z               a point light, up to 4 (default: two)\n"
           "  --camera EX EY EZ TX TY TZ  eye and target (default: 0 4 8 0 1.5 0)\n"
           "  --method zpass|zfail|auto   counting method (default: auto)\n"
           "  --two-sided                 one volume pass with two-sided stencil\n"
           "  --volumes infinite|clamped  volumes to infinity, or ended under the floor where\n"
           "                              that counts the same (default: clamped)\n"
           "  --size WxH                  window size (default: 600x600)\n"
           "views: shaded (default), mask, truth, diff, count, or the window's: window,\n"
           "  volumes-lines, volumes-filled, silhouettes, counts, truth-overlay, help\n"
           "  (several joined by commas); --step K: the window's frame after K passes\n"
           "file limits:\n"
           "  --max-file-size MIB         largest mesh or sidecar file read (default: 512)\n"
           "  --import-memory MIB         memory of the glTF importer's process (default: 2048)\n"
           "  --import-seconds S          time of the glTF importer's process (default: 20)\n"
           "  --max-memory MIB            memory the mesh may need, as measured per polygon\n"
           "                              (default: the memory available)\n";
}

const char* labVersion() { return "umbrascope-lab 0.9"; }

Vec3 turnUp(const Vec3& p, UpAxis up)
{
    switch (up)
    {
    case UpAxis::x:
        return {-p.y, p.x, p.z};
    case UpAxis::negX:
        return {p.y, -p.x, p.z};
    case UpAxis::z:
        return {p.x, p.z, -p.y};
    case UpAxis::negZ:
        return {p.x, -p.z, p.y};
    case UpAxis::negY:
        return {p.x, -p.y, -p.z};
    case UpAxis::y:
        break;
    }
    return p;
}

bool parseOptions(int argc, char** argv, LabOptions& o, std::string& reason)
{
    reason.clear();
    Parse parse{o};
    std::vector<const OptionRow*> given;
    for (int i = 1; i < argc; i += 1 + given.back()->count)
    {
        if (!readOption(argc, argv, i, parse, given, reason))
        {
            return false;
        }
    }
    return o.help || o.version || optionsAgree(given, o, reason);
}
