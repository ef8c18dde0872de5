// What reading one mesh may cost.
#pragma once

// The file and each sidecar must be regular files of at most maxFileBytes; the glTF
// importer's process gets importerBytes of memory and importerSeconds.
struct MeshLimits
{
    long long maxFileBytes = 512ll << 20;
    long long importerBytes = 2048ll << 20;
    int importerSeconds = 20;
};
