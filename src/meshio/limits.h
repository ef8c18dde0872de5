// What reading one mesh may cost.
#pragma once

#include <string>

// The file and each sidecar must be regular files of at most maxFileBytes; the glTF
// importer's process gets importerBytes of memory and importerSeconds. The polygons may take
// memory of at most memoryBytes, reckoned at bytesPerPolygon each (for whatever the caller
// does with them, named by use in the reason); 0 for no limit.
struct MeshLimits
{
    long long maxFileBytes = 512ll << 20;
    long long importerBytes = 2048ll << 20;
    int importerSeconds = 20;
    long long memoryBytes = 0;
    long long bytesPerPolygon = 0;
    std::string use;
};
