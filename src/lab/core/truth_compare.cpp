// The stencil mask held against ray-cast truth, and the overlay that shows where they differ:
// no GL call.
#include "lab/core/truth_compare.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace
{
// As boundaryPixels says, for one pixel: asked only where mask and truth disagree, a few
// pixels of the window, instead of the whole image's boundary made first.
bool onBoundary(const TruthImage& truth, int px, int py)
{
    const std::size_t i = std::size_t(py) * std::size_t(truth.width) + std::size_t(px);
    for (int qy = std::max(py - 1, 0); qy <= std::min(py + 1, truth.height - 1); qy++)
    {
        for (int qx = std::max(px - 1, 0); qx <= std::min(px + 1, truth.width - 1); qx++)
        {
            const std::size_t j = std::size_t(qy) * std::size_t(truth.width) + std::size_t(qx);
            if (truth.lit[j] != truth.lit[i] || truth.surface[j] != truth.surface[i])
            {
                return true;
            }
        }
    }
    return false;
}

struct Counts
{
    long differ = 0;
    long offBoundary = 0;
    std::vector<int> offBoundaryPixels; // in the rows' order
};

// Rows [from, to): their overlay cleared and painted, their disagreements counted.
Counts compareRows(const std::vector<unsigned char>& mask, const TruthImage& truth, int from,
                   int to, unsigned char* overlay)
{
    Counts counts;
    const std::size_t w = std::size_t(truth.width);
    std::memset(overlay + std::size_t(from) * w * 4, 0, std::size_t(to - from) * w * 4);
    for (int py = from; py < to; py++)
    {
        for (int px = 0; px < truth.width; px++)
        {
            const std::size_t p = std::size_t(py) * w + std::size_t(px);
            if (mask[p] == truth.lit[p])
            {
                continue;
            }
            const bool boundary = onBoundary(truth, px, py);
            counts.differ++;
            counts.offBoundary += !boundary;
            if (!boundary)
            {
                counts.offBoundaryPixels.push_back(int(p));
            }
            const Rgb& c = boundary ? truthBoundaryColour : truthColour;
            unsigned char* out = overlay + p * 4;
            out[0] = c.r;
            out[1] = c.g;
            out[2] = c.b;
            out[3] = 255;
        }
    }
    return counts;
}

bool sameVec(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

TruthComparison compareWithTruth(const std::vector<unsigned char>& mask, const TruthImage& truth,
                                 int threads)
{
    TruthComparison result;
    const std::size_t pixels = truth.lit.size();
    if (mask.size() != pixels || pixels == 0)
    {
        return result;
    }
    // Uninitialised on purpose: each band clears its own rows, on its own core.
    result.overlay.resize(pixels * 4);
    // Bands of at least 64 rows: below that a thread costs more than its rows.
    const int most = std::max(1, truth.height / 64);
    int count = threads >= 1 ? threads : int(std::thread::hardware_concurrency());
    count = std::clamp(count, 1, most);

    std::vector<Counts> bands(static_cast<std::size_t>(count));
    std::vector<std::thread> pool;
    for (int b = 1; b < count; b++)
    {
        pool.emplace_back(
            [&, b]
            {
                bands[std::size_t(b)] =
                    compareRows(mask, truth, truth.height * b / count,
                                truth.height * (b + 1) / count, result.overlay.data());
            });
    }
    bands[0] = compareRows(mask, truth, 0, truth.height / count, result.overlay.data());
    for (std::thread& thread : pool)
    {
        thread.join();
    }
    // The bands in row order, so the pixels keep the order of one pass over the image.
    for (const Counts& band : bands)
    {
        result.differ += band.differ;
        result.offBoundary += band.offBoundary;
        result.offBoundaryPixels.insert(result.offBoundaryPixels.end(),
                                        band.offBoundaryPixels.begin(),
                                        band.offBoundaryPixels.end());
    }
    return result;
}

LightMaskKey lightMaskKey(const LabScene& scene, int light)
{
    const std::size_t i = std::size_t(light);
    return {scene.mesh->serial, scene.camera,     scene.width,  scene.height,      light,
            scene.lights[i],    scene.lightOn[i], scene.choice, scene.volumeReach, scene.farPlane,
            scene.volumesFrom};
}

bool operator==(const LightMaskKey& a, const LightMaskKey& b)
{
    return a.mesh == b.mesh && sameVec(a.camera.eye, b.camera.eye) &&
           sameVec(a.camera.target, b.camera.target) && a.width == b.width &&
           a.height == b.height && a.light == b.light && sameVec(a.position, b.position) &&
           a.on == b.on && a.choice == b.choice && a.reach == b.reach && a.far == b.far &&
           a.from == b.from;
}
