// Finds a bare mesh name among the sample meshes.
#include "lab/core/samples.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace
{
// True for a folder as well as a file. Every failure of stat counts as not existing, including a
// path that may not be reached, which is why findMesh also asks absent before it reports a name as
// found nowhere.
bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Nothing at all by that name: not one that exists but cannot be reached.
bool absent(const std::string& path)
{
    struct stat st;
    // errno means something only after stat has failed, so the order of the two tests matters.
    return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

std::string lower(std::string s)
{
    for (char& c : s)
    {
        // The cast keeps bytes above 127 from reaching tolower as negative values, which it does
        // not accept.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Insertions, deletions and substitutions that turn a into b.
std::size_t editDistance(const std::string& a, const std::string& b)
{
    // One row of the distance table is kept: after round i, row[j] is the distance from the first
    // i characters of a to the first j of b.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); j++)
    {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); i++)
    {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); j++)
        {
            const std::size_t above = row[j];
            // Here row[j] is still the previous round's value, row[j - 1] is already this round's,
            // and diagonal holds the previous round's row[j - 1]. The comparison adds 1 for a
            // substitution and 0 for equal characters, so "cat" to "cut" gives 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// An absolute path from the environment, or empty: a relative one would move with the working
// folder.
std::string absoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : "";
}

// A name that stays inside any folder it is joined to.
bool staysInside(const std::string& name)
{
    if (name.empty() || name[0] == '/')
    {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size())
    {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
        {
            end = name.size();
        }
        // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
        if (name.compare(start, end - start, "..") == 0)
        {
            return false;
        }
        start = end + 1;
    }
    return true;
}
} // namespace

std::string samplesFolder()
{
    std::string cache = absoluteVariable("XDG_CACHE_HOME");
    if (cache.empty())
    {
        const std::string home = absoluteVariable("HOME");
        if (home.empty())
        {
            return "";
        }
        cache = home + "/.cache";
    }
    return cache + "/umbrascope/meshes";
}

std::string sampleNearest(const std::string& name, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened sets error, so the loop is skipped and the result is empty.
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error))
    {
        if (it->is_regular_file(error))
        {
            names.push_back(it->path().lexically_relative(folder).string());
        }
    }
    // Directory order is unspecified; sorting, with the strict comparison below, makes the first
    // name in order win a tie.
    std::sort(names.begin(), names.end());

    // A name of 3 characters gets 1, one of 11 gets 2, and one of 40 gets 3.
    const std::size_t limit = std::clamp<std::size_t>(name.size() / 4, 1, 3);
    const std::string wanted = lower(name);
    std::string nearest;
    // Starting one past the limit means a candidate at distance limit still wins, and one further
    // off never does.
    std::size_t best = limit + 1;
    for (const std::string& candidate : names)
    {
        const std::size_t d = editDistance(wanted, lower(candidate));
        if (d < best)
        {
            best = d;
            nearest = candidate;
        }
    }
    return nearest;
}

MeshPath findMesh(const std::string& name, const std::string& folder)
{
    // A file at the name as given comes before a sample of the same name.
    if (!exists(name) && !folder.empty() && staysInside(name))
    {
        const std::string sample = folder + "/" + name;
        if (exists(sample))
        {
            return {sample, name + " (sample)", ""};
        }
        // If either path exists but cannot be reached, no note is added and the plain name is
        // returned at the end.
        if (absent(name) && absent(sample))
        {
            if (!exists(folder))
            {
                return {name, name,
                        "; the samples folder " + folder +
                            ", searched too, does not exist (umbrascope-samples fills it)"};
            }
            const std::string nearest = sampleNearest(name, folder);
            return {name, name,
                    "; the samples folder " + folder + " was searched too" +
                        (nearest.empty() ? "" : "; nearest name there: " + nearest)};
        }
    }
    return {name, name, ""};
}

MeshPath findMesh(const std::string& name) { return findMesh(name, samplesFolder()); }
