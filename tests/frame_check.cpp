// Checks a grab of the running program's window against the picture traced from the scene's
// geometry alone (render_reference): the sky in the clear colour, the floor and the cube where
// the camera puts them, and each light's shadow where the light casts it.
//
// The lights never stop moving, and where a light stands at the moment of a grab is not
// known: so the check looks along the light's animation path (light 0 up and down the line
// x = -4, z = 4.5; light 1 round the circle of radius 5 at y = 8) for the places whose traced
// shadow the grab shows at every pixel away from an edge, and fails if there are none.
//
// Usage: frame_check none GRAB.png              both lights off
//        frame_check light0 GRAB.png            light 0 alone
//        frame_check light1 GRAB.png [LATER.png]
//                                               light 1 alone; LATER, grabbed after GRAB, must
//                                               show light 1 further round its orbit
// GRAB.png: the 600 x 600 window as an 8-bit RGB PNG, top row first (window_grab's output).
// Prints what it found; exits 0 when everything holds, 1 when something does not, 2 on a bad
// command line or an unreadable file.
#include "render_reference.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr int frameSize = 600;
constexpr int pixelCount = frameSize * frameSize;

// Per channel, as in the render test: each pass's colour is rounded to 8 bits.
constexpr int tolerance = 3;
// Pixels closer than this to an edge of the traced picture are not judged.
constexpr int edgeMargin = 2;

// ---- The colours GL's fixed-function lighting gives, worked out from its equations ----
//
// No light on: the light model's ambient 0.2 times the material's ambient 0.2, 0.04, that is
// 10 in 8 bits. A lit pass adds, where its light is not shadowed, another 0.04 plus the
// light's diffuse colour times the material's diffuse 0.8 times n . l, per vertex, clamped to
// 1; n is the normal after the modelview's inverse transpose, which carries the model's scale
// of 0.5 as a factor 2 (GL_NORMALIZE is off), l the unit vector to the light. The specular
// colours are 0 and the lights' ambient 0. A pixel inside a face gets a mix of the face's
// corner colours, so it lies between their least and greatest.
constexpr int ambientByte = 10;
const int clearBytes[3] = {84, 57, 0}; // the clear colour (0.33, 0.225, 0) in 8 bits
const double lightDiffuse[2][3] = {{0.8, 0.2, 0.2}, {0.1, 0.1, 0.9}};
constexpr double materialDiffuse = 0.8, ambientTerm = 0.04, normalLength = 2.0;

struct Face
{
    double corners[4][3];
    double normal[3];
};

// The faces as the tracer names them: the floor (y = -1.5, |x|, |z| <= 50), then the unit
// cube [0,1] x [1,2] x [0.5,1.5].
Face faceOf(Surface s)
{
    switch (s)
    {
    case floorTop:
        return {{{-50, -1.5, -50}, {50, -1.5, -50}, {50, -1.5, 50}, {-50, -1.5, 50}}, {0, 1, 0}};
    case cubeBottom:
        return {{{0, 1, 0.5}, {1, 1, 0.5}, {1, 1, 1.5}, {0, 1, 1.5}}, {0, -1, 0}};
    case cubeTop:
        return {{{0, 2, 0.5}, {1, 2, 0.5}, {1, 2, 1.5}, {0, 2, 1.5}}, {0, 1, 0}};
    case cubeNear:
        return {{{0, 1, 0.5}, {1, 1, 0.5}, {1, 2, 0.5}, {0, 2, 0.5}}, {0, 0, -1}};
    case cubeRight:
        return {{{1, 1, 0.5}, {1, 1, 1.5}, {1, 2, 1.5}, {1, 2, 0.5}}, {1, 0, 0}};
    case cubeFar:
        return {{{0, 1, 1.5}, {1, 1, 1.5}, {1, 2, 1.5}, {0, 2, 1.5}}, {0, 0, 1}};
    default:
        return {{{0, 1, 0.5}, {0, 1, 1.5}, {0, 2, 1.5}, {0, 2, 0.5}}, {-1, 0, 0}};
    }
}

// What light i's lit pass adds at a corner, per channel, in [0, 1].
double litShare(const double corner[3], const double normal[3], const Vec3& light, int i, int c)
{
    const double l[3] = {light.x - corner[0], light.y - corner[1], light.z - corner[2]};
    const double length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    const double cosine = (normal[0] * l[0] + normal[1] * l[1] + normal[2] * l[2]) / length;
    const double diffuse =
        lightDiffuse[i][c] * materialDiffuse * normalLength * std::max(0.0, cosine);
    return std::min(1.0, ambientTerm + diffuse);
}

struct Range
{
    int low[3], high[3];
};

// The colours a pixel of surface s lit by light i alone may have, for the lights given.
Range litRange(Surface s, int i, const std::vector<Vec3>& lights)
{
    const Face face = faceOf(s);
    Range r;
    for (int c = 0; c < 3; c++)
    {
        double low = 1.0, high = 0.0;
        for (const Vec3& light : lights)
        {
            for (const auto& corner : face.corners)
            {
                const double share = litShare(corner, face.normal, light, i, c);
                low = std::min(low, share);
                high = std::max(high, share);
            }
        }
        r.low[c] = std::min(255, ambientByte + int(std::floor(255.0 * low))) - tolerance;
        r.high[c] = std::min(255, ambientByte + int(std::ceil(255.0 * high))) + tolerance;
    }
    return r;
}

bool near(const unsigned char* p, const int want[3])
{
    for (int c = 0; c < 3; c++)
    {
        if (std::abs(p[c] - want[c]) > tolerance)
        {
            return false;
        }
    }
    return true;
}

bool within(const unsigned char* p, const Range& r)
{
    for (int c = 0; c < 3; c++)
    {
        if (p[c] < r.low[c] || p[c] > r.high[c])
        {
            return false;
        }
    }
    return true;
}

const int ambientBytes[3] = {ambientByte, ambientByte, ambientByte};

// ---- The grab ----

using Rgb = std::vector<unsigned char>;

// The PNG's pixels bottom row first, as GL and the tracer number rows; empty if unreadable.
Rgb readGrab(const char* path)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
    {
        std::printf("FAIL %s: %s\n", path, image.message);
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    Rgb file(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, file.data(), 0, nullptr))
    {
        std::printf("FAIL %s: %s\n", path, image.message);
        return {};
    }
    if (image.width != frameSize || image.height != frameSize)
    {
        std::printf("FAIL %s is %u x %u, want %i x %i\n", path, image.width, image.height,
                    frameSize, frameSize);
        return {};
    }
    Rgb rgb(file.size());
    const std::size_t row = 3 * frameSize;
    for (int r = 0; r < frameSize; r++)
    {
        std::copy_n(&file[r * row], row, &rgb[(frameSize - 1 - r) * row]);
    }
    return rgb;
}

// ---- The scene, traced once: what each pixel sees does not depend on the lights ----

struct Scene
{
    std::vector<TracedPixel> traced;
    std::vector<bool> away; // away from the edges of the surfaces
};

Scene traceScene()
{
    const Vec3 anyLights[2] = {{0.0f, 100.0f, 0.0f}, {0.0f, 100.0f, 0.0f}};
    Scene scene;
    scene.traced = tracePicture(frameSize, anyLights);
    scene.away = awayFromEdges(scene.traced, frameSize, edgeMargin, false);
    return scene;
}

std::string at(int k)
{
    return "(" + std::to_string(k % frameSize) + ", " +
           std::to_string(frameSize - 1 - k / frameSize) + ")";
}

std::string colour(const unsigned char* p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) +
           ")";
}

// The sky away from the horizon and the cube: the clear colour in every grab.
bool checkSky(const Scene& scene, const Rgb& grab, const char* name)
{
    int compared = 0, wrong = 0, firstWrong = -1;
    for (int k = 0; k < pixelCount; k++)
    {
        if (!scene.away[k] || scene.traced[k].surface != background)
        {
            continue;
        }
        compared++;
        if (!near(&grab[3 * k], clearBytes))
        {
            wrong += 1;
            firstWrong = firstWrong < 0 ? k : firstWrong;
        }
    }
    if (wrong || compared < 50000)
    {
        std::printf(
            "FAIL %s: %i of %i sky pixels are not the clear colour (84, 57, 0)%s%s\n", name, wrong,
            compared, firstWrong < 0 ? "" : ", e.g. ",
            firstWrong < 0 ? "" : (at(firstWrong) + " " + colour(&grab[3 * firstWrong])).c_str());
        return false;
    }
    std::printf("ok   %s: all %i sky pixels the clear colour\n", name, compared);
    return true;
}

// Both lights off: every surface pixel the ambient colour.
bool checkUnlit(const Scene& scene, const Rgb& grab, const char* name)
{
    int compared = 0, wrong = 0, firstWrong = -1;
    for (int k = 0; k < pixelCount; k++)
    {
        if (!scene.away[k] || scene.traced[k].surface == background)
        {
            continue;
        }
        compared++;
        if (!near(&grab[3 * k], ambientBytes))
        {
            wrong++;
            firstWrong = firstWrong < 0 ? k : firstWrong;
        }
    }
    if (wrong || compared < 150000)
    {
        std::printf(
            "FAIL %s: %i of %i floor and cube pixels are not the ambient (10, 10, 10)%s%s\n", name,
            wrong, compared, firstWrong < 0 ? "" : ", e.g. ",
            firstWrong < 0 ? "" : (at(firstWrong) + " " + colour(&grab[3 * firstWrong])).c_str());
        return false;
    }
    std::printf("ok   %s: all %i floor and cube pixels the ambient colour\n", name, compared);
    return true;
}

// A light on: every floor and cube pixel shows the floor or the cube, in the ambient colour
// or brighter in every channel; none shows the sky (whose blue is 0) or nothing at all.
bool checkSurfaces(const Scene& scene, const Rgb& grab, const char* name)
{
    int compared = 0, wrong = 0, firstWrong = -1;
    for (int k = 0; k < pixelCount; k++)
    {
        if (!scene.away[k] || scene.traced[k].surface == background)
        {
            continue;
        }
        compared++;
        const unsigned char* p = &grab[3 * k];
        if (std::min({p[0], p[1], p[2]}) < ambientByte - tolerance)
        {
            wrong++;
            firstWrong = firstWrong < 0 ? k : firstWrong;
        }
    }
    if (wrong || compared < 150000)
    {
        std::printf(
            "FAIL %s: %i of %i floor and cube pixels are darker than the ambient colour "
            "(10, 10, 10) in some channel%s%s\n",
            name, wrong, compared, firstWrong < 0 ? "" : ", e.g. ",
            firstWrong < 0 ? "" : (at(firstWrong) + " " + colour(&grab[3 * firstWrong])).c_str());
        return false;
    }
    std::printf("ok   %s: all %i floor and cube pixels show a surface\n", name, compared);
    return true;
}

// ---- One light along its path ----

struct Path
{
    const char* name;
    const char* unit;
    double from, to; // the parameter's range
    double coarseStep, fineStep;
    Vec3 (*at)(double);
};

// Light 0 turns beyond 10 and below 4 after one more step of 0.2: y stays within 3.8 and
// 10.2, searched with room to spare.
Vec3 light0At(double y) { return {-4.0f, float(y), 4.5f}; }
// Light 1's angle runs round the whole circle.
Vec3 light1At(double angle)
{
    return {float(5.0 * std::cos(angle)), 8.0f, float(5.0 * std::sin(angle))};
}

const Path paths[2] = {
    {"light 0", "y", 3.7, 10.3, 0.01, 0.002, light0At},
    {"light 1", "angle", 0.0, 2.0 * std::numbers::pi, 0.004, 0.0008, light1At},
};

struct Fit
{
    bool found;
    double low, high; // the parameters whose traced shadow the grab shows, where found
    int mismatches;   // else: the fewest pixels any place disagrees on
    double best;
};

// A pixel that shows no trace of the light: the ambient colour.
std::vector<bool> darkPixels(const Rgb& grab)
{
    std::vector<bool> dark(pixelCount);
    for (int k = 0; k < pixelCount; k++)
    {
        dark[k] = near(&grab[3 * k], ambientBytes);
    }
    return dark;
}

struct Judged
{
    std::vector<TracedPixel> picture; // shadowed[0]: in the light's shadow
    std::vector<bool> judged;         // on the floor or the cube, away from every edge
};

Judged judgeAt(const Scene& scene, const Vec3& light)
{
    Judged j{scene.traced, {}};
    for (TracedPixel& p : j.picture)
    {
        p.shadowed[0] = p.surface != background && shadowedFrom(p.point, light);
        p.shadowed[1] = false;
    }
    j.judged = awayFromEdges(j.picture, frameSize, edgeMargin, true);
    for (int k = 0; k < pixelCount; k++)
    {
        j.judged[k] = j.judged[k] && j.picture[k].surface != background;
    }
    return j;
}

Fit fitPath(const Scene& scene, const std::vector<bool>& dark, const Path& path)
{
    // Coarse: every fourth pixel each way, every coarse step along the path.
    std::vector<int> sample;
    for (int k = 0; k < pixelCount; k++)
    {
        if (k % 4 == 0 && (k / frameSize) % 4 == 0 && scene.away[k] &&
            scene.traced[k].surface != background)
        {
            sample.push_back(k);
        }
    }
    double coarseBest = path.from;
    int coarseFewest = pixelCount;
    for (double t = path.from; t <= path.to; t += path.coarseStep)
    {
        const Vec3 light = path.at(t);
        int wrong = 0;
        for (int k : sample)
        {
            wrong += shadowedFrom(scene.traced[k].point, light) != dark[k];
        }
        if (wrong < coarseFewest)
        {
            coarseFewest = wrong;
            coarseBest = t;
        }
    }

    // Fine: every pixel away from the edges of that place's picture, near the best.
    Fit fit = {false, 0.0, 0.0, pixelCount, coarseBest};
    for (double t = coarseBest - 2 * path.coarseStep; t <= coarseBest + 2 * path.coarseStep + 1e-9;
         t += path.fineStep)
    {
        const Judged j = judgeAt(scene, path.at(t));
        int wrong = 0;
        for (int k = 0; k < pixelCount; k++)
        {
            wrong += j.judged[k] && j.picture[k].shadowed[0] != dark[k];
        }
        if (wrong == 0)
        {
            fit.low = fit.found ? fit.low : t;
            fit.high = t;
            fit.found = true;
        }
        if (wrong < fit.mismatches)
        {
            fit.mismatches = wrong;
            fit.best = t;
        }
    }
    return fit;
}

// Light i alone: its shadow where some place on its path casts it, and the lit pixels in the
// colours that place gives their surface. found receives the middle of the fitting places.
bool checkLight(const Scene& scene, const Rgb& grab, const char* name, int i, double& found)
{
    const Path& path = paths[i];
    const std::vector<bool> dark = darkPixels(grab);
    const Fit fit = fitPath(scene, dark, path);
    if (!fit.found)
    {
        const Judged j = judgeAt(scene, path.at(fit.best));
        std::printf("FAIL %s: no place on %s's path casts the shadow shown; the nearest, %s %.4f, "
                    "disagrees on %i pixels, e.g.",
                    name, path.name, path.unit, fit.best, fit.mismatches);
        int shown = 0;
        for (int k = 0; k < pixelCount && shown < 3; k++)
        {
            if (j.judged[k] && j.picture[k].shadowed[0] != dark[k])
            {
                std::printf(" %s %s traced %s", at(k).c_str(), colour(&grab[3 * k]).c_str(),
                            j.picture[k].shadowed[0] ? "shadowed" : "lit");
                shown++;
            }
        }
        std::printf("\n");
        return false;
    }
    found = 0.5 * (fit.low + fit.high);

    // The colours of the lit pixels, for every place that fits.
    std::vector<Vec3> places;
    for (double t = fit.low; t <= fit.high + 1e-12; t += path.fineStep)
    {
        places.push_back(path.at(t));
    }
    const Judged j = judgeAt(scene, path.at(found));
    int shadowed = 0, lit = 0, wrongColour = 0, firstWrong = -1;
    int seen[8] = {};
    for (int k = 0; k < pixelCount; k++)
    {
        if (!j.judged[k])
        {
            continue;
        }
        const TracedPixel& p = j.picture[k];
        if (p.shadowed[0])
        {
            shadowed++;
            continue;
        }
        lit++;
        seen[p.surface]++;
        if (!within(&grab[3 * k], litRange(p.surface, i, places)))
        {
            wrongColour++;
            firstWrong = firstWrong < 0 ? k : firstWrong;
        }
    }
    if (wrongColour)
    {
        const Range r = litRange(j.picture[firstWrong].surface, i, places);
        std::printf("FAIL %s: %i of %i pixels lit by %s are not in the colours of their surface, "
                    "e.g. %s on surface %i is %s, want (%i-%i, %i-%i, %i-%i)\n",
                    name, wrongColour, lit, path.name, at(firstWrong).c_str(),
                    int(j.picture[firstWrong].surface), colour(&grab[3 * firstWrong]).c_str(),
                    r.low[0], r.high[0], r.low[1], r.high[1], r.low[2], r.high[2]);
        return false;
    }
    // Enough of both to have shown something: the shadow's pixels and the lit floor and top.
    if (shadowed < 1000 || seen[floorTop] < 100000 || seen[cubeTop] < 200)
    {
        std::printf(
            "FAIL %s: too little judged: %i shadowed, %i lit floor, %i lit cube top pixels\n", name,
            shadowed, seen[floorTop], seen[cubeTop]);
        return false;
    }
    std::printf(
        "ok   %s: %s's shadow as cast from %s %.4f-%.4f on its path: %i pixels in its shadow "
        "and %i lit (%i floor, %i cube top) in their surfaces' colours\n",
        name, path.name, path.unit, fit.low, fit.high, shadowed, lit, seen[floorTop],
        seen[cubeTop]);
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: frame_check none|light0 GRAB.png\n"
                         "       frame_check light1 GRAB.png [LATER.png]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        return usage();
    }
    const std::string mode = argv[1];
    const bool later = argc == 4;
    if (!(mode == "none" || mode == "light0" || mode == "light1") || argc > 4 ||
        (later && mode != "light1"))
    {
        return usage();
    }

    std::vector<Rgb> grabs;
    for (int a = 2; a < argc; a++)
    {
        grabs.push_back(readGrab(argv[a]));
        if (grabs.back().empty())
        {
            return 2;
        }
    }

    const Scene scene = traceScene();
    bool good = true;
    bool placed = true; // every grab's light found on its path
    double place[2] = {};
    for (std::size_t g = 0; g < grabs.size(); g++)
    {
        const char* name = argv[2 + g];
        good = checkSky(scene, grabs[g], name) && good;
        if (mode == "none")
        {
            good = checkUnlit(scene, grabs[g], name) && good;
        }
        else if (!checkSurfaces(scene, grabs[g], name) ||
                 !checkLight(scene, grabs[g], name, mode == "light0" ? 0 : 1, place[g]))
        {
            good = false;
            placed = false;
        }
    }

    if (later)
    {
        // What moved shows, found or not: the light's shadow and its shading elsewhere.
        int differing = 0;
        for (int k = 0; k < pixelCount; k++)
        {
            for (int c = 0; c < 3; c++)
            {
                if (std::abs(grabs[0][3 * k + c] - grabs[1][3 * k + c]) > tolerance)
                {
                    differing++;
                    break;
                }
            }
        }
        if (differing < 100)
        {
            std::printf("FAIL the two grabs differ at %i pixels: light 1 did not move\n",
                        differing);
            good = false;
        }
        else
        {
            std::printf("ok   the two grabs differ at %i pixels\n", differing);
        }
    }

    if (later && placed)
    {
        // Light 1's angle only grows (it wraps at 6.28): the later grab shows it further round,
        // by at least a step of 0.02 rad (the places found are fuzzy by about 0.01) and by less
        // than half a turn, which would be as much a turn backwards.
        const double turned =
            std::fmod(place[1] - place[0] + 4.0 * std::numbers::pi, 2.0 * std::numbers::pi);
        if (turned < 0.01 || turned >= std::numbers::pi)
        {
            std::printf("FAIL light 1 turned by %.4f rad between the grabs (%.4f to %.4f), want "
                        "0.01 to pi rad forwards\n",
                        turned, place[0], place[1]);
            good = false;
        }
        else
        {
            std::printf("ok   light 1 turned forwards by %.4f rad between the grabs (%.4f to "
                        "%.4f)\n",
                        turned, place[0], place[1]);
        }
    }
    return good ? 0 : 1;
}
