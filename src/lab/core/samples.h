// The lab's sample meshes: a bare --mesh name is looked for in one folder, filled by
// umbrascope-samples (scripts/fetch_samples.sh), when the working folder does not hold it.
#pragma once

#include <string>

// The samples folder: $XDG_CACHE_HOME/umbrascope/meshes, else $HOME/.cache/umbrascope/meshes;
// empty when neither variable holds an absolute path.
std::string samplesFolder();

struct MeshPath
{
    std::string path;  // the file to open
    std::string label; // the name as given, with " (sample)" when it was found in the folder
    // For a name found nowhere after the folder was searched, what to add to the error:
    // "; the samples folder F was searched too", then "; nearest name there: N" when a sample's
    // name is close (sampleNearest); or "; the samples folder F, searched too, does not exist
    // (umbrascope-samples fills it)". Empty otherwise.
    std::string notFound;
};

// Where --mesh NAME is read from: NAME itself when it exists or is absolute; else, for a
// relative NAME with no ".." part, folder/NAME when that exists; else NAME, so the error names
// what was given, with notFound set when the folder was searched.
MeshPath findMesh(const std::string& name, const std::string& folder);

// Of the files under folder (as paths relative to it, in sorted order), the first nearest to
// name in edit distance, ignoring case, when that distance is at most a quarter of name's
// length (at least 1, at most 3); else empty.
std::string sampleNearest(const std::string& name, const std::string& folder);

// findMesh(name, samplesFolder()).
MeshPath findMesh(const std::string& name);
