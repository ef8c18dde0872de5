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
};

// Where --mesh NAME is read from: NAME itself when it exists or is absolute; else, for a
// relative NAME with no ".." part, folder/NAME when that exists; else NAME, so the error names
// what was given.
MeshPath findMesh(const std::string& name, const std::string& folder);

// findMesh(name, samplesFolder()).
MeshPath findMesh(const std::string& name);
