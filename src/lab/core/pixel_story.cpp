// The pixel's story worked out on the CPU from the volume the frame drew, pass by pass.
#include "lab/core/pixel_story.h"

#include "lab/core/cuts.h"
#include "lab/core/frame_passes.h"
#include "shadow/near_start.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

namespace
{
struct V3
{
    double x, y, z;
};

double det(const V3& a, const V3& b, const V3& c)
{
    return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
           a.z * (b.x * c.y - b.y * c.x);
}

double length(const V3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// A corner (x, y, z, w) seen from the eye: the point less the eye, or for w = 0 the direction.
struct Corner
{
    V3 u;
    double w;
};

Corner cornerOf(const float* p, int size, const V3& eye)
{
    const double w = size == 4 ? double(p[3]) : 1.0;
    return {{double(p[0]) - w * eye.x, double(p[1]) - w * eye.y, double(p[2]) - w * eye.z}, w};
}

// Where the line eye + s d meets a planar convex polygon (3 or 4 corners), if it does: s, and
// whether the GL takes it as a front face (counter-clockwise in the window). The central
// projection from the eye maps the polygon's plane onto a hemisphere of directions, so the
// line meets it exactly when d, or -d, lies on one side of every edge's great circle. margin
// is the smallest of those sides' sines: near 0, the pixel centre lies on an edge.
bool lineMeets(const Corner* c, int n, const V3& d, double& s, bool& front, double& margin)
{
    // The triple of corners that spans the most, for the polygon's turn and the solve.
    int i = 0, j = 1, k = 2;
    double o = det(c[0].u, c[1].u, c[2].u);
    if (n == 4)
    {
        const double o2 = det(c[0].u, c[2].u, c[3].u);
        if (std::abs(o2) > std::abs(o))
        {
            j = 2;
            k = 3;
            o = o2;
        }
    }
    if (o == 0.0)
    {
        return false; // edge-on to the eye: no fragment
    }
    const double dl = length(d);
    int side = 0;
    margin = INFINITY;
    for (int e = 0; e < n; e++)
    {
        const V3& p = c[e].u;
        const V3& q = c[(e + 1) % n].u;
        const double scale = length(p) * length(q) * dl;
        const double t = scale > 0.0 ? det(p, q, d) / scale : 0.0;
        const int sgn = t > 0.0 ? 1 : t < 0.0 ? -1 : 0;
        if (sgn == 0 || (side != 0 && sgn != side))
        {
            return false;
        }
        side = sgn;
        margin = std::min(margin, std::abs(t));
    }
    // Seen from the eye at the origin, a polygon turns clockwise in 3D (det < 0) exactly when
    // its counter-clockwise side faces the eye.
    front = o < 0.0;
    // Cramer's rule: d = sum of beta_m u_m; the point s d has weights s beta_m, which sum, by
    // w, to 1.
    const double denominator = c[i].w * det(d, c[j].u, c[k].u) + c[j].w * det(c[i].u, d, c[k].u) +
                               c[k].w * det(c[i].u, c[j].u, d);
    const bool ahead = (side < 0) == (o < 0.0);
    s = denominator != 0.0 ? o / denominator : (ahead ? INFINITY : -INFINITY);
    if ((s > 0.0) != ahead)
    {
        // Rounding on a plane through the eye: no fragment either way.
        return false;
    }
    return true;
}

// The segment from a to b (b = a + d) meets triangle p, q, r at t in (0, 1].
bool segmentMeets(const V3& a, const V3& d, const V3& p, const V3& q, const V3& r)
{
    const V3 e1 = {q.x - p.x, q.y - p.y, q.z - p.z};
    const V3 e2 = {r.x - p.x, r.y - p.y, r.z - p.z};
    const V3 ap = {a.x - p.x, a.y - p.y, a.z - p.z};
    // a + t d = p + u e1 + v e2: u e1 + v e2 - t d = a - p, by Cramer's rule.
    const V3 nd = {-d.x, -d.y, -d.z};
    const double m = det(e1, e2, nd);
    if (m == 0.0)
    {
        return false;
    }
    const double u = det(ap, e2, nd) / m;
    const double v = det(e1, ap, nd) / m;
    const double t = det(e1, e2, ap) / m;
    return u >= 0.0 && v >= 0.0 && u + v <= 1.0 && t > 0.0 && t <= 1.0;
}

V3 widen(const Vec3& v) { return {v.x, v.y, v.z}; }

V3 positionOf(const ShadowMesh& m, int p) { return widen(m.positions[std::size_t(p)]); }

int polygonOfTriangle(const ShadowMesh& m, int t)
{
    const auto it = std::upper_bound(m.firstTriangle.begin(), m.firstTriangle.end(), t);
    return int(it - m.firstTriangle.begin()) - 1;
}

// The polygons light casts from: on a closed mesh (or any mesh's per-polygon volumes) those
// whose outward side it lies on, on sheets every one not in a plane through it.
std::vector<unsigned char> castingPolygons(const ShadowMesh& m, const Vec3& light)
{
    std::vector<unsigned char> lit;
    if (m.closed)
    {
        classifyFaces(m, light, lit);
        return lit;
    }
    std::vector<signed char> sides;
    classifyFaceSides(m, light, lit, sides);
    for (std::size_t f = 0; f < lit.size(); f++)
    {
        lit[f] = sides[f] != 0;
    }
    return lit;
}

// The counting passes of light in the frame: its near-plane start (0 when none), its first
// and its second volume pass (the same when two-sided).
struct LightPasses
{
    int start = 0, first = 0, second = 0;
    std::map<int, std::string> names; // each one's name, as the stepper gives it, less the light
};

LightPasses passesOf(const LabScene& scene, int light)
{
    LightPasses out;
    const std::vector<FramePass> passes = framePasses(scene);
    for (std::size_t k = 0; k < passes.size(); k++)
    {
        const FramePass& p = passes[k];
        if (p.light != light)
        {
            continue;
        }
        const int number = int(k) + 1;
        const std::string name = passName(p, scene.choice.twoSided);
        out.names[number] = name.substr(name.find(": ") + 2);
        if (p.kind == FramePass::nearStart)
        {
            out.start = number;
        }
        else if (p.kind == FramePass::counting && p.half == 0)
        {
            out.first = out.second = number;
        }
        else if (p.kind == FramePass::counting)
        {
            out.second = number;
        }
    }
    return out;
}

// What the drawn volume is made of, for one light: each face with its corners.
struct Face
{
    Crossing::Face kind;
    int corners; // 3 or 4
    const float* at[4];
    int size; // floats a corner: 3 or 4
    int a, b, polygon;
    bool turned; // drawn with the front face turned (a sheet's light cap facing away)
};

// The window depth of the point eye + s d, s on the near plane's scale (s n ahead).
double windowDepth(const Matrix4& projection, double s)
{
    if (std::isinf(s))
    {
        return 0.5 - 0.5 * projection[10];
    }
    const double z = -s * nearPlane;
    return 0.5 * (projection[10] * z + projection[14]) / -z + 0.5;
}

// Within a few steps of a 24-bit depth buffer: which side of the surface the GL puts it on is
// its rounding's.
constexpr double depthTie = 4.0 / 16777216.0;
// A pixel centre closer to an edge than this sine lies within the rasteriser's rounding.
constexpr double edgeTie = 1e-6;

int countAfter(int count, int add, bool wraps)
{
    if (wraps)
    {
        return ((count + add) % 256 + 256) % 256;
    }
    return std::clamp(count + add, 0, 255);
}
} // namespace

std::vector<PixelStory> lightStories(const LabScene& scene, int light,
                                     const std::vector<PixelPos>& pixels,
                                     const std::vector<PixelReadBack>& readBacks,
                                     const std::vector<TruthPixel>& truths, bool scissor)
{
    const std::size_t li = std::size_t(light);
    const ShadowMesh& m = scene.mesh->shadow;
    const LightVolume& volume = scene.volumes[li];
    const Counting counting = scene.countedWith[li];
    const Vec3& lightPos = scene.lights[li];
    const double aspect = double(scene.width) / double(scene.height);
    const bool fromLight = counting.depth == Depth::passFromLight;
    const bool fail = counting.depth == Depth::fail;
    // Depth-fail's rows alone need caps (method.h); methodRow itself lives beside the GL calls.
    const bool withCaps = fail;
    const bool wraps = counting.twoSided || counting.wrapping;
    const Matrix4 projection = labProjection(scene);
    const bool depthClamp = scene.farPlane == FarPlane::clamp && fail;
    const LightPasses passes = passesOf(scene, light);
    const V3 eye = widen(scene.camera.eye);
    const V3 l = widen(lightPos);

    // As countLight draws it: the start only where nearStartFrom takes the light, the light cap
    // with the sides from the near plane inside a closed solid's box.
    NearStart start;
    const bool started = fromLight && nearStartFrom(scene.camera, aspect, lightPos, start);
    const bool capWithSides =
        fromLight && m.closed && nearPlaneMayCutBox(scene.camera, aspect, scene.mesh->box);
    PixelRect rect;
    const bool scissored =
        scissor &&
        !(counting.depth == Depth::pass &&
          nearPlaneMayTouchVolume(scene.camera, aspect, lightPos, scene.mesh->box)) &&
        shadowScissor(scene.camera, scene.width, scene.height, scene.mesh->box, lightPos, rect);

    // The faces drawn: the sides; the caps with depth-fail; the light cap with the sides from
    // inside a closed solid under depth-pass from the light.
    std::vector<Face> faces;
    std::vector<std::pair<int, int>> sideEdges;
    {
        const std::size_t quads = volume.sides.size() / 16;
        for (std::size_t k = 0; k + 1 < volume.silhouette.size(); k += 2)
        {
            const int times = volume.multiplicity.empty() ? 1 : volume.multiplicity[k / 2];
            for (int r = 0; r < times; r++)
            {
                sideEdges.push_back({volume.silhouette[k], volume.silhouette[k + 1]});
            }
        }
        // Volumes per polygon store their turned sides last, drawn with the front face turned.
        const std::size_t turnedFrom = quads - std::min(quads, volume.turnedSides);
        for (std::size_t q = 0; q < quads; q++)
        {
            Face f{Crossing::side, 4, {}, 4, -1, -1, -1, q >= turnedFrom};
            for (int c = 0; c < 4; c++)
            {
                f.at[c] = &volume.sides[q * 16 + std::size_t(c) * 4];
            }
            if (q < sideEdges.size())
            {
                f.a = sideEdges[q].first;
                f.b = sideEdges[q].second;
            }
            faces.push_back(f);
        }
    }
    const auto addLightCap = [&]
    {
        const std::size_t turnedFrom = volume.lightCap.size() - volume.turnedLightCap;
        for (std::size_t k = 0; k + 2 < volume.lightCap.size(); k += 3)
        {
            Face f{Crossing::lightCap, 3, {}, 3, -1, -1, -1, k >= turnedFrom};
            for (int c = 0; c < 3; c++)
            {
                f.at[c] = &scene.mesh->corners[std::size_t(volume.lightCap[k + c]) * 3];
            }
            f.polygon = polygonOfTriangle(m, int(volume.lightCap[k] / 3));
            faces.push_back(f);
        }
    };
    if (withCaps || capWithSides)
    {
        addLightCap();
    }
    std::map<std::array<int, 3>, int> triangleOf;
    if (withCaps)
    {
        // The dark cap's triangles by their positions, for the polygon each comes from.
        for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3)
        {
            std::array<int, 3> key = {m.triangles[t], m.triangles[t + 1], m.triangles[t + 2]};
            std::sort(key.begin(), key.end());
            triangleOf[key] = int(t / 3);
        }
        for (std::size_t k = 0; k + 2 < volume.darkCap.size(); k += 3)
        {
            Face f{Crossing::darkCap, 3, {}, 4, -1, -1, -1, false};
            std::array<int, 3> key{};
            for (int c = 0; c < 3; c++)
            {
                f.at[c] = &volume.farPositions[std::size_t(volume.darkCap[k + c]) * 4];
                key[std::size_t(c)] = int(volume.darkCap[k + c]);
            }
            std::sort(key.begin(), key.end());
            const auto it = triangleOf.find(key);
            f.polygon = it == triangleOf.end() ? -1 : polygonOfTriangle(m, it->second);
            faces.push_back(f);
        }
    }
    const std::vector<unsigned char> casting = castingPolygons(m, lightPos);

    std::vector<PixelStory> stories;
    for (std::size_t p = 0; p < pixels.size(); p++)
    {
        PixelStory story;
        story.pixel = pixels[p];
        story.light = light;
        story.counting = counting;
        story.reach = volume.reach;
        const PixelReadBack& back = readBacks[p];
        story.depth = back.depth;
        story.stencil = back.stencil;
        story.shadowed = back.mask == 0;
        story.seen = back.mask != 128;
        const Ray ray =
            pixelRay(scene.camera, scene.width, scene.height, story.pixel.x, story.pixel.y);
        const V3 d = {ray.direction[0], ray.direction[1], ray.direction[2]};
        const V3 nearPoint = {ray.origin[0], ray.origin[1], ray.origin[2]};
        const bool inRect = !scissored || (story.pixel.x >= rect.x && story.pixel.y >= rect.y &&
                                           story.pixel.x < rect.x + rect.width &&
                                           story.pixel.y < rect.y + rect.height);
        if (!truths.empty())
        {
            story.truthKnown = true;
            story.truth = truths[p];
            story.truthPolygon =
                story.truth.triangle >= 0 ? polygonOfTriangle(m, story.truth.triangle) : -1;
            story.blockerPolygon =
                story.truth.blocker >= 0 ? polygonOfTriangle(m, story.truth.blocker) : -1;
        }

        // The volumes holding the near-plane point: the casting polygons between it and the
        // light. Under depth-pass from the light each is its start's crossing.
        const V3 toNear = {nearPoint.x - l.x, nearPoint.y - l.y, nearPoint.z - l.z};
        for (int f = 0; f < m.faceCount(); f++)
        {
            if (casting[std::size_t(f)] == 0)
            {
                continue;
            }
            for (int t = m.firstTriangle[std::size_t(f)]; t < m.firstTriangle[std::size_t(f) + 1];
                 t++)
            {
                const int* tri = &m.triangles[std::size_t(t) * 3];
                if (segmentMeets(l, toNear, positionOf(m, tri[0]), positionOf(m, tri[1]),
                                 positionOf(m, tri[2])))
                {
                    story.eyeInside++;
                    if (started)
                    {
                        Crossing c;
                        c.face = Crossing::lightCap;
                        c.polygon = f;
                        c.sign = 1;
                        c.pass = passes.start;
                        c.counted = inRect;
                        c.why = inRect ? "start" : "off the scissor";
                        c.corners = 3;
                        for (int k = 0; k < 3; k++)
                        {
                            const Vec3& q = m.positions[std::size_t(tri[k])];
                            c.at[std::size_t(k * 4)] = q.x;
                            c.at[std::size_t(k * 4 + 1)] = q.y;
                            c.at[std::size_t(k * 4 + 2)] = q.z;
                            c.at[std::size_t(k * 4 + 3)] = 1.0f;
                        }
                        story.crossings.push_back(c);
                    }
                }
            }
        }

        for (const Face& face : faces)
        {
            Corner c[4];
            for (int k = 0; k < face.corners; k++)
            {
                c[k] = cornerOf(face.at[k], face.size, eye);
            }
            double s = 0.0, margin = 0.0;
            bool front = false;
            if (!lineMeets(c, face.corners, d, s, front, margin))
            {
                continue;
            }
            Crossing x;
            x.face = face.kind;
            x.a = face.a;
            x.b = face.b;
            x.polygon = face.polygon;
            // Behind the eye the ray meets the face's other side from the one the eye sees: as
            // the ray meets it, a face it goes into a volume by is a front face there too.
            x.front = (face.turned ? !front : front) != (s < 0.0);
            x.corners = face.corners;
            for (int k = 0; k < face.corners; k++)
            {
                for (int e = 0; e < 4; e++)
                {
                    x.at[std::size_t(k * 4 + e)] = e < face.size ? face.at[k][e] : 1.0f;
                }
            }
            x.along = s;
            x.tie = margin < edgeTie;
            // Depth-pass counts front faces up, back faces down; depth-fail back faces up,
            // front faces down. A two-pass method counts up in its first pass.
            const bool up = x.front != fail;
            x.sign = up ? 1 : -1;
            x.pass = up ? passes.first : passes.second;
            double depth = windowDepth(projection, s);
            if (s <= 0.0)
            {
                x.why = "behind the eye";
            }
            else if (s < 1.0 && !depthClamp)
            {
                x.why = "before the near plane";
            }
            else if (depth > 1.0 && scene.farPlane == FarPlane::clamp && !depthClamp)
            {
                x.why = "beyond the far plane";
            }
            else if (!inRect)
            {
                x.why = "off the scissor";
            }
            else
            {
                depth = std::clamp(depth, 0.0, 1.0);
                x.depth = depth;
                // A light cap lies on the surface it caps, at its very depths: GL_LESS fails.
                const bool onSurface = face.kind == Crossing::lightCap &&
                                       std::abs(depth - double(back.depth)) <= depthTie;
                const bool inFront = !onSurface && depth < double(back.depth);
                x.tie = x.tie || (!onSurface && std::abs(depth - double(back.depth)) <= depthTie);
                x.counted = inFront != fail;
                x.why = inFront ? "in front of the surface" : "behind the surface";
            }
            story.crossings.push_back(x);
        }
        std::stable_sort(story.crossings.begin(), story.crossings.end(),
                         [](const Crossing& a, const Crossing& b)
                         { return a.pass != b.pass ? a.pass < b.pass : a.along < b.along; });

        // The running count, pass by pass, with the passes' own wrapping or saturation.
        int count = 0;
        for (const int pass : {passes.start, passes.first, passes.second})
        {
            if (pass == 0 || (!story.passes.empty() && story.passes.back().pass == pass))
            {
                continue;
            }
            for (const Crossing& x : story.crossings)
            {
                if (x.pass == pass && x.counted)
                {
                    count = countAfter(count, x.sign, wraps);
                }
            }
            story.passes.push_back({pass, count, passes.names.at(pass)});
        }
        story.sum = count;
        story.agrees = count == story.stencil;
        if (story.eyeInside != 0 && counting.depth == Depth::pass)
        {
            // The face the eye went in by: going back from the near plane, the first face the
            // ray goes into a volume by that no nearer one it leaves a volume by matches.
            std::vector<std::size_t> order;
            for (std::size_t k = 0; k < story.crossings.size(); k++)
            {
                if (story.crossings[k].along < 1.0)
                {
                    order.push_back(k);
                }
            }
            std::sort(order.begin(), order.end(),
                      [&](std::size_t a, std::size_t b)
                      { return story.crossings[a].along > story.crossings[b].along; });
            int open = 0;
            for (const std::size_t k : order)
            {
                if (story.crossings[k].sign < 0)
                {
                    open++;
                }
                else if (open-- == 0)
                {
                    story.enteredBy = int(k);
                    break;
                }
            }
        }
        stories.push_back(story);
    }
    return stories;
}

namespace
{
const char* faceName(Crossing::Face face)
{
    return face == Crossing::side ? "side" : face == Crossing::lightCap ? "light cap" : "dark cap";
}

const char* surfaceName(unsigned char surface)
{
    return surface == surfaceFloor ? "floor" : surface == surfaceMesh ? "mesh" : "none";
}

std::string number(double v)
{
    // JSON has no infinity: a crossing at infinity (a face reaching w = 0 edge-on) is null.
    if (!std::isfinite(v))
    {
        return "null";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", v);
    return text;
}

std::string boolean(bool v) { return v ? "true" : "false"; }

std::string orNull(int v) { return v < 0 ? "null" : std::to_string(v); }

const char* truthName(const PixelStory& story)
{
    if (!story.truthKnown)
    {
        return "unknown";
    }
    return story.truth.lit == maskLit ? "lit" : story.truth.lit == maskShadow ? "shadow" : "none";
}

std::string from(const Crossing& x)
{
    return x.face == Crossing::side ? "edge " + std::to_string(x.a) + "-" + std::to_string(x.b)
                                    : "polygon " + std::to_string(x.polygon);
}
} // namespace

std::string storyJson(const PixelStory& s)
{
    std::string j = "{\"pixel\": [" + std::to_string(s.pixel.x) + ", " + std::to_string(s.pixel.y) +
                    "], \"light\": " + std::to_string(s.light) + ", \"counted\": \"" +
                    depthName(s.counting.depth) +
                    "\", \"two_sided\": " + boolean(s.counting.twoSided) + ", \"reach\": \"" +
                    (s.reach == VolumeReach::clamped ? "clamped" : "infinite") +
                    "\", \"surface\": \"" + surfaceName(s.truth.surface) +
                    "\", \"polygon\": " + orNull(s.truthPolygon) +
                    ", \"depth\": " + number(double(s.depth)) + ", \"crossings\": [";
    for (std::size_t k = 0; k < s.crossings.size(); k++)
    {
        const Crossing& x = s.crossings[k];
        j += k == 0 ? "{" : ", {";
        j += std::string("\"face\": \"") + faceName(x.face) + "\", ";
        if (x.face == Crossing::side)
        {
            j += "\"edge\": [" + std::to_string(x.a) + ", " + std::to_string(x.b) + "], ";
        }
        else
        {
            j += "\"polygon\": " + orNull(x.polygon) + ", ";
        }
        j += std::string("\"facing\": \"") + (x.front ? "front" : "back") +
             "\", \"sign\": " + std::to_string(x.sign) + ", \"pass\": " + std::to_string(x.pass) +
             ", \"counted\": " + boolean(x.counted) + ", \"why\": \"" + x.why +
             "\", \"along\": " + number(x.along) + ", \"tie\": " + boolean(x.tie) + "}";
    }
    j += "], \"passes\": [";
    for (std::size_t k = 0; k < s.passes.size(); k++)
    {
        j += (k == 0 ? "{\"pass\": " : ", {\"pass\": ") + std::to_string(s.passes[k].pass) +
             ", \"count\": " + std::to_string(s.passes[k].count) + "}";
    }
    j += "], \"count\": " + std::to_string(s.stencil) + ", \"sum\": " + std::to_string(s.sum) +
         ", \"agrees\": " + boolean(s.agrees) + ", \"eye_inside\": " + std::to_string(s.eyeInside) +
         ", \"entered_by\": " + orNull(s.enteredBy) + ", \"shadowed\": " + boolean(s.shadowed) +
         ", \"truth\": \"" + truthName(s) + "\", \"blocker\": " + orNull(s.blockerPolygon) +
         ", \"boundary\": " + boolean(s.truth.boundary) + "}";
    return j;
}

std::vector<std::string> storyLines(const PixelStory& s)
{
    std::vector<std::string> lines;
    std::string head = "L" + std::to_string(s.light) + " at (" + std::to_string(s.pixel.x) + ", " +
                       std::to_string(s.pixel.y) + "): " + depthName(s.counting.depth) +
                       (s.counting.twoSided ? " two-sided" : "") + ", sees " +
                       surfaceName(s.truth.surface);
    if (s.truthPolygon >= 0)
    {
        head += " polygon " + std::to_string(s.truthPolygon);
    }
    head += ", depth " + number(double(s.depth));
    lines.push_back(head);

    // Each pass's crossings told by what became of them: "5 counted (in front of the surface),
    // 4 behind the eye".
    const auto passLine = [&](int pass, const std::string& what)
    {
        std::vector<std::pair<std::string, int>> tally;
        for (const Crossing& x : s.crossings)
        {
            if (x.pass != pass)
            {
                continue;
            }
            const bool drawn = x.why == "in front of the surface" ||
                               x.why == "behind the surface" || x.why == "start";
            const std::string key = (x.counted ? std::string(x.sign > 0 ? "+1" : "-1")
                                     : drawn   ? std::string("not counted")
                                               : std::string("not drawn")) +
                                    " (" + x.why + ")";
            auto it = std::find_if(tally.begin(), tally.end(),
                                   [&](const auto& t) { return t.first == key; });
            if (it == tally.end())
            {
                tally.push_back({key, 1});
            }
            else
            {
                it->second++;
            }
        }
        std::string line = "  pass " + std::to_string(pass) + ", " + what + ":";
        for (std::size_t k = 0; k < tally.size(); k++)
        {
            line += (k ? "; " : " ") + std::to_string(tally[k].second) + " " + tally[k].first;
        }
        if (tally.empty())
        {
            line += " no face crossed";
        }
        lines.push_back(line);
    };
    for (const PassCount& p : s.passes)
    {
        passLine(p.pass, p.name);
    }

    std::string counts = "  count";
    for (const PassCount& p : s.passes)
    {
        counts += " " + std::to_string(p.count) + " after pass " + std::to_string(p.pass) + ",";
    }
    counts += " read back " + std::to_string(s.stencil);
    counts += s.agrees ? ": the crossings agree"
                       : ": the crossings sum to " + std::to_string(s.sum) + ", the GPU differs";
    lines.push_back(counts);
    if (s.eyeInside != 0 && s.counting.depth == Depth::pass)
    {
        const Crossing* entered =
            s.enteredBy >= 0 ? &s.crossings[std::size_t(s.enteredBy)] : nullptr;
        std::string lesson = "  the eye is inside " + std::to_string(s.eyeInside) +
                             (s.eyeInside == 1 ? " volume" : " volumes");
        if (entered)
        {
            lesson += ": the face it went in by, " + std::string(faceName(entered->face)) + " " +
                      from(*entered) + ", lies " + entered->why + ", not counted;";
        }
        else
        {
            lesson += ", all along the line behind the eye: no face of it to go in by;";
        }
        lesson += " so the count is " + std::to_string(s.eyeInside) + " short";
        lines.push_back(lesson);
    }
    std::string verdict =
        std::string("  ") + (s.seen ? s.shadowed ? "shadowed" : "lit" : "nothing seen");
    verdict += std::string("; truth: ") + truthName(s);
    if (s.blockerPolygon >= 0)
    {
        verdict += ", its shadow ray meets polygon " + std::to_string(s.blockerPolygon);
    }
    else if (s.truth.facesAway)
    {
        verdict += ", the surface turns from the light";
    }
    if (s.truth.boundary)
    {
        verdict += " (on a boundary)";
    }
    lines.push_back(verdict);
    return lines;
}

std::string clearedLine() { return "inspector cleared"; }

void markPixel(std::vector<unsigned char>& image, int width, int height, int channels, int x, int y)
{
    // Radius 3 white, 4 black, by the larger of the two offsets: square rings.
    for (int dy = -4; dy <= 4; dy++)
    {
        for (int dx = -4; dx <= 4; dx++)
        {
            const int r = std::max(std::abs(dx), std::abs(dy));
            const int px = x + dx;
            const int py = y + dy;
            if (r < 3 || px < 0 || py < 0 || px >= width || py >= height)
            {
                continue;
            }
            const unsigned char v = r == 3 ? 255 : 0;
            const std::size_t at =
                (std::size_t(py) * std::size_t(width) + std::size_t(px)) * std::size_t(channels);
            std::fill_n(image.begin() + long(at), channels, v);
        }
    }
}
