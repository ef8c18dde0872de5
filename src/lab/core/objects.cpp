// A scene's objects: placed, read from their folders, joined, their volumes built one by one.
#include "lab/core/objects.h"

#include "lab/core/samples.h"
#include "lab/core/source.h"
#include "lab/core/view_bits.h"
#include "meshio/load.h"
#include "meshio/names.h"
#include "scene/up_axis.h"
#include "scene/winding.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace
{
// Corners in double, indexed by axis, so that placeObject can take sides and centres before
// anything is rounded to float.
struct Box
{
    double min[3], max[3];
};

// Starts inside out, so the first point sets both corners. An empty list comes back that way, min
// at +infinity and max at -infinity, so callers must not take its sides or centre.
Box boxOf(const std::vector<Vec3>& points)
{
    Box b = {{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    for (const Vec3& p : points)
    {
        const double v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; k++)
        {
            b.min[k] = std::min(b.min[k], v[k]);
            b.max[k] = std::max(b.max[k], v[k]);
        }
    }
    return b;
}

// A relative name of plain parts: no "..", nothing absolute.
bool plainRelative(const std::string& name)
{
    if (name.empty() || name[0] == '/')
    {
        return false;
    }
    // Walks the parts between slashes and compares each one whole: "a/../b" fails on its second
    // part, while "a..b" passes because the dots are only a piece of a longer name.
    std::size_t start = 0;
    while (start <= name.size())
    {
        std::size_t end = name.find('/', start);
        end = end == std::string::npos ? name.size() : end;
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
        {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The path with its links and dots resolved, or "" when it cannot be; under() answers false for an
// empty folder. realpath allocates the result here, so it is freed once copied.
std::string realPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
    {
        return "";
    }
    std::string out = real;
    std::free(real);
    return out;
}

// Both arguments must already be resolved, as this compares text only. The character after the
// prefix has to be a slash, or "/a/bc" would count as lying in "/a/b"; "/" is apart because it
// already ends in one. A folder is not under itself.
bool under(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() &&
           path.compare(0, folder.size(), folder) == 0 &&
           (folder == "/" || path[folder.size()] == '/');
}

// The whole file when it is a regular one of at most max bytes.
bool readSmallFile(const std::string& path, long long max, std::string& text, std::string& reason)
{
    // Without O_NONBLOCK, opening a FIFO that nobody writes to would hang here, before the check
    // for a regular file is reached.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        reason = "cannot be opened";
        return false;
    }
    struct stat st;
    // The open descriptor is examined, not the path, so the kind and size checked belong to the
    // very file that is read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        reason = "not a regular file";
        return false;
    }
    if (st.st_size > max)
    {
        ::close(fd);
        reason = "larger than " + std::to_string(max) + " bytes";
        return false;
    }
    text.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    // A read may return fewer bytes than asked, so it goes on until the size fstat gave is
    // reached. A file that shrank meanwhile ends early, gives 0 and fails; bytes added past that
    // size are not read.
    while (got < text.size())
    {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n <= 0)
        {
            ::close(fd);
            reason = "cannot be read";
            return false;
        }
        got += std::size_t(n);
    }
    ::close(fd);
    return true;
}

// "a/b.txt" gives "a", "/b.txt" gives "/" and a bare "b.txt" gives ".", so the result is never
// empty and can be joined to a name with a slash.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Appends an object's polygons to joined, their corners moved by offset, each polygon reversed
// behind its first corner when reverse.
void appendPolygons(Mesh& joined, const Mesh& mesh, bool reverse)
{
    // Taken before the positions are appended: the count so far is the number the object's first
    // position gets.
    const int offset = int(joined.positions.size());
    joined.positions.insert(joined.positions.end(), mesh.positions.begin(), mesh.positions.end());
    std::vector<int> corners;
    for (int f = 0; f < mesh.faceCount(); f++)
    {
        const int n = mesh.cornerCount(f);
        corners.assign(mesh.corners(f), mesh.corners(f) + n);
        if (reverse)
        {
            // Corners 0 1 2 3 become 0 3 2 1: the polygon faces the other way but still starts at
            // the same corner.
            std::reverse(corners.begin() + 1, corners.end());
        }
        for (int& c : corners)
        {
            c += offset;
        }
        addFace(joined, corners.data(), n);
    }
}

// The source of part serials. It is incremented before use, so the first serial is 1 and
// buildLabVolume can write 0 to mark a held volume as belonging to no part.
std::atomic<unsigned long> partsPlaced{0};

// True when the light is strictly above every position and every position strictly above
// clampedFloorY. The test is written negated so that a NaN fails it too.
bool everyPositionClamps(const ShadowMesh& mesh, const Vec3& light)
{
    for (const Vec3& p : mesh.positions)
    {
        if (!(double(light.y) > double(p.y) && double(p.y) > clampedFloorY))
        {
            return false;
        }
    }
    return true;
}

// Renumbers indices for a joined array: each value is shifted by the count of elements that stood
// there before its part. The sum is made in long long and then narrowed to T.
template <class T> void appendMoved(std::vector<T>& to, const std::vector<T>& from, long long by)
{
    for (const T v : from)
    {
        to.push_back(T(v + by));
    }
}
} // namespace

// Turns the mesh about the vertical line through its box's centre, scales it so that the longest
// side of the turned box is object.size, and puts that box's bottom centre at object.position.
// Only positions change; the polygons and their order stay those of mesh.
Mesh placeObject(const Mesh& mesh, const SceneObject& object)
{
    Mesh out = mesh;
    if (mesh.positions.empty())
    {
        return out;
    }
    const Box before = boxOf(mesh.positions);
    const double cx = (before.min[0] + before.max[0]) / 2.0;
    const double cz = (before.min[2] + before.max[2]) / 2.0;
    const double radians = double(object.turn) * M_PI / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    // Turned in double about the centre, kept unrounded for the box and the scaling.
    std::vector<double> turned(mesh.positions.size() * 3);
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (std::size_t i = 0; i < mesh.positions.size(); i++)
    {
        const Vec3& p = mesh.positions[i];
        const double x = double(p.x) - cx, z = double(p.z) - cz;
        // A right-handed turn about +y: +x goes to -z at 90 degrees.
        const double v[3] = {x * c + z * s, double(p.y), -x * s + z * c};
        for (int k = 0; k < 3; k++)
        {
            turned[3 * i + std::size_t(k)] = v[k];
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    // Measured after the turn, so the turn affects the scale. A solid 4 x 2 x 2 block at size 2 is
    // scaled by 0.5; turned 45 degrees it spans about 4.24 in x and z and is scaled by about 0.47.
    // A mesh that is a single point has no side to divide by and keeps scale 1.
    const double side = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    const double scale = side > 0.0 ? double(object.size) / side : 1.0;
    // The lowest y, not the middle one, so that the object stands on position.y instead of being
    // centred on it.
    const double mid[3] = {(lo[0] + hi[0]) / 2.0, lo[1], (lo[2] + hi[2]) / 2.0};
    const double at[3] = {object.position.x, object.position.y, object.position.z};
    for (std::size_t i = 0; i < mesh.positions.size(); i++)
    {
        float q[3];
        for (int k = 0; k < 3; k++)
        {
            q[k] = float((turned[3 * i + std::size_t(k)] - mid[k]) * scale + at[k]);
        }
        out.positions[i] = {q[0], q[1], q[2]};
    }
    return out;
}

// Looks in the scene's folder first, then in the samples. The first folder that has the name
// decides: if the entry there leads outside, the search fails without trying the next one. path is
// set only on success, to the resolved path.
bool resolveSceneMesh(const std::string& name, const std::string& sceneFolder,
                      const std::string& samples, std::string& path, std::string& reason)
{
    const std::string shown = printableName(name);
    if (!plainRelative(name))
    {
        reason = "'" + shown + "' must be a name relative to the scene's folder, without '..'";
        return false;
    }
    const std::string folders[2] = {sceneFolder, samples};
    for (const std::string& folder : folders)
    {
        if (folder.empty())
        {
            continue;
        }
        const std::string candidate = folder + "/" + name;
        struct stat st;
        // lstat does not follow links, so a dangling link counts as found here and is then refused
        // because it cannot be resolved.
        if (::lstat(candidate.c_str(), &st) != 0)
        {
            continue;
        }
        // A link may point anywhere: what it resolves to must still lie in the folder.
        const std::string real = realPath(candidate);
        if (real.empty() || !under(real, realPath(folder)))
        {
            reason = "'" + shown + "' leads outside the folder " + printableName(folder);
            return false;
        }
        path = real;
        return true;
    }
    reason =
        "'" + shown + "' is in neither the scene's folder " + printableName(sceneFolder) +
        (samples.empty() ? std::string() : " nor the samples folder " + printableName(samples));
    return false;
}

// Clockwise objects are reversed as they are appended, so the result is outward-ccw when every
// object is closed. One open object, or no object at all, makes the orientation none for the
// whole.
Mesh joinObjects(const std::vector<LabObject>& objects, Orientation& orientation)
{
    Mesh joined;
    bool allClosed = !objects.empty();
    for (const LabObject& o : objects)
    {
        appendPolygons(joined, o.mesh, o.report.orientation == Orientation::outwardCw);
        allClosed = allClosed && o.report.orientation != Orientation::none;
    }
    orientation = allClosed ? Orientation::outwardCcw : Orientation::none;
    return joined;
}

bool readSceneFile(const std::string& path, std::string& text, std::string& reason)
{
    return readSmallFile(path, maxSceneFileBytes, text, reason);
}

// Reads and parses the scene file, then takes each object from its name to a wound, reported and
// placed mesh, and joins them last. On failure reason names the scene file, and the object where
// one is at fault; source may then be partly filled.
bool loadLabSceneFile(const LabOptions& options, LabSource& source, SceneFile& file,
                      std::string& reason)
{
    source = LabSource();
    std::vector<LabObject>& objects = source.objects;
    source.name = printableName(options.sceneFile);
    std::string text;
    if (!readSceneFile(options.sceneFile, text, reason) || !parseSceneFile(text, file, reason))
    {
        reason = source.name + ": " + reason;
        return false;
    }
    const std::string folder = folderOf(options.sceneFile);
    const MeshLimits limits = meshLimits(options);
    long long polygons = 0;
    // Sized once before the loop, so the reference to each object stays valid while it is filled.
    objects.resize(file.objects.size());
    for (std::size_t k = 0; k < file.objects.size(); k++)
    {
        LabObject& o = objects[k];
        o.placed = file.objects[k];
        o.name = printableName(o.placed.mesh);
        const std::string where = source.name + ": object " + std::to_string(k) + ": mesh: ";
        std::string path;
        if (!resolveSceneMesh(o.placed.mesh, folder, samplesFolder(), path, reason))
        {
            reason = where + reason;
            return false;
        }
        MeshLoad load;
        if (!loadMeshFile(path, load, reason, limits))
        {
            reason = where + o.name + ": " + reason;
            return false;
        }
        // The sum over all objects so far, because meshes that each fit the limit by themselves
        // may not fit together.
        polygons += load.mesh.faceCount();
        // Dividing the memory avoids a product that could overflow, and the tests for 0 switch the
        // check off and guard the division. With 1 MiB and 1000 bytes a polygon the quotient is
        // 1048: 1048 polygons pass, 1049 do not.
        if (limits.memoryBytes > 0 && limits.bytesPerPolygon > 0 &&
            polygons > limits.memoryBytes / limits.bytesPerPolygon)
        {
            reason = source.name + ": the objects' polygons up to object " + std::to_string(k) +
                     ", " + std::to_string(polygons) + ", need more than the " +
                     std::to_string(limits.memoryBytes >> 20) + " MiB of memory " + limits.use;
            return false;
        }
        // Has to come before placing: placeObject turns about y and rests the lowest y on the
        // position, so it takes y as height.
        for (Vec3& p : load.mesh.positions)
        {
            p = turnUp(p, o.placed.up);
        }
        // Wound and reported by itself: one object's pieces never decide another's.
        Winding wound = windPieces(load.mesh);
        o.turned = wound.turned;
        // Kept beside the placed mesh because a later move places the object again from here;
        // starting from the placed one would pile up rounding with every key press. load.mesh may
        // be moved from at this point, so only the other fields of load are used below.
        o.unplaced = wound.turned > 0 ? std::move(wound.mesh) : std::move(load.mesh);
        const PolygonEdges edges = buildPolygonEdges(
            o.unplaced.faceStarts.data(), o.unplaced.faceCorners.data(), o.unplaced.faceCount());
        o.report = reportMesh(o.unplaced, edges, load.degenerateDropped);
        o.mesh = placeObject(o.unplaced, o.placed);
        o.files = std::move(load.files);
        source.files.insert(source.files.end(), o.files.begin(), o.files.end());
        source.turned += o.turned;
    }
    // The scene file is one of the files a snapshot may not replace.
    struct stat st;
    if (::stat(options.sceneFile.c_str(), &st) == 0)
    {
        source.files.push_back({st.st_dev, st.st_ino});
    }
    Orientation orientation;
    source.mesh = joinObjects(objects, orientation);
    const PolygonEdges edges = buildPolygonEdges(
        source.mesh.faceStarts.data(), source.mesh.faceCorners.data(), source.mesh.faceCount());
    source.report = reportMesh(source.mesh, edges, 0);
    // The objects' own answers replace what reportMesh found on the joined mesh, so the whole
    // counts as closed exactly when each object was found closed by itself.
    source.report.orientation = orientation;
    source.report.closed = orientation != Orientation::none;
    source.scale = 1.0f;
    return true;
}

// Cuts the mesh into one object per node, nodes holding each node's first polygon in ascending
// order; it must start at 0 for every polygon to land in a piece. Fitting or measuring the scale
// comes first, on the whole, so the pieces keep their places relative to each other.
void splitNodeObjects(LabSource& source, const std::vector<int>& nodes, bool fit, int degenerate)
{
    Mesh& whole = source.mesh;
    if (fit)
    {
        fitToScene(whole);
    }
    else
    {
        const Bounds box = meshBounds(whole);
        const float side =
            std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
        // Half the longest side: a mesh 10 across gets 5, which makes a light's step, a quarter of
        // the scale, 1.25. A mesh without extent falls back to 1.
        source.scale = side > 0.0f ? side / 2.0f : 1.0f;
    }
    std::vector<LabObject> objects;
    // For each position of the whole, its number in the current piece, or -1 while the piece has
    // not used it. A position shared by two nodes is copied into both pieces.
    std::vector<int> own(whole.positions.size(), -1);
    for (std::size_t k = 0; k < nodes.size(); k++)
    {
        const int end = k + 1 < nodes.size() ? nodes[k + 1] : whole.faceCount();
        // A node without polygons makes no object and takes no number: nodes 0, 4, 4 over 10
        // polygons give node 0 with polygons 0 to 3 and node 1 with 4 to 9.
        if (nodes[k] >= end)
        {
            continue;
        }
        LabObject o;
        o.name = source.name + " node " + std::to_string(objects.size());
        Mesh piece;
        std::vector<int> corners;
        std::vector<int> used;
        for (int f = nodes[k]; f < end; f++)
        {
            corners.assign(whole.corners(f), whole.corners(f) + whole.cornerCount(f));
            for (int& c : corners)
            {
                if (own[std::size_t(c)] < 0)
                {
                    own[std::size_t(c)] = int(piece.positions.size());
                    piece.positions.push_back(whole.positions[std::size_t(c)]);
                    used.push_back(c);
                }
                c = own[std::size_t(c)];
            }
            addFace(piece, corners.data(), int(corners.size()));
        }
        // Only the entries this piece touched are reset, so the cost follows the piece's size and
        // not the whole mesh's for every node.
        for (const int c : used)
        {
            own[std::size_t(c)] = -1;
        }
        Winding wound = windPieces(piece);
        o.turned = wound.turned;
        o.unplaced = wound.turned > 0 ? std::move(wound.mesh) : std::move(piece);
        const PolygonEdges edges = buildPolygonEdges(
            o.unplaced.faceStarts.data(), o.unplaced.faceCorners.data(), o.unplaced.faceCount());
        o.report = reportMesh(o.unplaced, edges, 0);
        const Bounds b = meshBounds(o.unplaced);
        // Size and position are read off the piece the way placeObject applies them, longest side
        // and bottom centre, so placing it without a turn gives the piece back up to rounding. The
        // mesh itself is copied below, free of even that rounding.
        o.placed.size = std::max({b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z});
        o.placed.position = {(b.min.x + b.max.x) / 2.0f, b.min.y, (b.min.z + b.max.z) / 2.0f};
        o.mesh = o.unplaced;
        source.turned += o.turned;
        objects.push_back(std::move(o));
    }
    // A single piece is no split: the objects are dropped and the whole mesh stays one, so the
    // scene gets no parts.
    if (objects.size() < 2)
    {
        objects.clear();
    }
    Orientation orientation = Orientation::none;
    if (!objects.empty())
    {
        // The whole is rebuilt from the wound pieces, which renumbers its positions, drops those
        // no polygon uses and doubles those shared between nodes. The edges below must therefore
        // be built after this.
        whole = joinObjects(objects, orientation);
    }
    const PolygonEdges edges =
        buildPolygonEdges(whole.faceStarts.data(), whole.faceCorners.data(), whole.faceCount());
    source.report = reportMesh(whole, edges, degenerate);
    if (!objects.empty())
    {
        source.report.orientation = orientation;
        source.report.closed = orientation != Orientation::none;
    }
    source.objects = std::move(objects);
}

// Options marked as given win over the scene file, and a file without lights or camera leaves the
// options' own in place.
bool takeSceneSettings(const SceneFile& file, LabOptions& options, std::string& reason)
{
    if (!options.lightsGiven && !file.lights.empty())
    {
        options.lights = file.lights;
    }
    if (!options.cameraGiven && file.hasCamera)
    {
        options.camera = file.camera;
    }
    // Checked only now, since the file's lights may have replaced the list the index refers to.
    if (options.maskLight >= int(options.lights.size()))
    {
        reason = "light index out of range: " + std::to_string(options.maskLight) +
                 " (lights 0 to " + std::to_string(options.lights.size() - 1) + ")";
        return false;
    }
    return true;
}

namespace
{
// Closed parts' shadow meshes joined as they are, renumbered: what makeShadowMesh makes of
// their joining but for the order of the edges, without finding each edge and triangle again.
ShadowMesh joinClosedParts(const std::vector<LabMeshPart>& parts)
{
    ShadowMesh joined;
    joined.faceStarts = {0};
    joined.firstTriangle = {0};
    joined.closed = true;
    for (const LabMeshPart& part : parts)
    {
        const ShadowMesh& m = part.shadow;
        // The four offsets are read before anything of this part is appended; taken later they
        // would count the part's own elements.
        const int positions = int(joined.positions.size());
        const int faces = joined.faceCount();
        const int corners = int(joined.faceCorners.size());
        const int triangles = int(joined.triangles.size() / 3);
        joined.positions.insert(joined.positions.end(), m.positions.begin(), m.positions.end());
        // Starts at 1 because each part's list begins with a 0 that the joined list already has.
        // Starts 0 3 6 followed by a part with 0 4 become 0 3 6 10.
        for (std::size_t f = 1; f < m.faceStarts.size(); f++)
        {
            joined.faceStarts.push_back(m.faceStarts[f] + corners);
            joined.firstTriangle.push_back(m.firstTriangle[f] + triangles);
        }
        appendMoved(joined.faceCorners, m.faceCorners, positions);
        joined.planes.insert(joined.planes.end(), m.planes.begin(), m.planes.end());
        appendMoved(joined.triangles, m.triangles, positions);
        joined.irregular += m.irregular;
        for (const EdgeFaces& e : m.edges)
        {
            // The -1 of an edge with no second face must not be shifted: with 12 faces before it,
            // it would turn into face 11.
            joined.edges.push_back({e.v0 + positions, e.v1 + positions, e.faceA + faces,
                                    e.faceB < 0 ? -1 : e.faceB + faces});
            joined.edgeFaces.insert(joined.edgeFaces.end(),
                                    {joined.edges.back().faceA, joined.edges.back().faceB});
        }
    }
    return joined;
}

// The drawn mesh of parts, each placed as its shadow mesh says: joined in order, outward-ccw
// where every part is closed.
std::shared_ptr<const LabMesh> joinParts(std::vector<LabMeshPart> parts)
{
    bool allClosed = true;
    int positions = 0, faces = 0, triangles = 0;
    for (LabMeshPart& part : parts)
    {
        // Running totals: each part learns where its positions, faces and triangles begin in the
        // joined mesh. buildLabVolume shifts a part's indices by these, so both branches below
        // must append the parts in this same order.
        part.firstPosition = positions;
        part.firstFace = faces;
        part.firstTriangle = triangles;
        positions += int(part.shadow.positions.size());
        faces += part.shadow.faceCount();
        triangles += int(part.shadow.triangles.size() / 3);
        allClosed = allClosed && part.shadow.closed;
    }
    std::shared_ptr<LabMesh> mesh;
    if (allClosed)
    {
        // Every part closed, as most scenes are: nothing to find again.
        ShadowMesh joined = joinClosedParts(parts);
        // Every position is a polygon's corner: the box of the positions is the mesh's.
        const Box b = boxOf(joined.positions);
        const Bounds box = {{float(b.min[0]), float(b.min[1]), float(b.min[2])},
                            {float(b.max[0]), float(b.max[1]), float(b.max[2])}};
        mesh = makeDrawnMesh(std::move(joined), box);
    }
    else
    {
        // Sheets need each edge's sides over the whole, which makeShadowMesh lists.
        Mesh joined;
        for (const LabMeshPart& part : parts)
        {
            Mesh own;
            own.positions = part.shadow.positions;
            own.faceStarts = part.shadow.faceStarts;
            own.faceCorners = part.shadow.faceCorners;
            // Not reversed: the shadow meshes of closed parts were already wound outward-ccw when
            // they were placed.
            appendPolygons(joined, own, false);
        }
        mesh = makeDrawnMesh(joined, Orientation::none);
    }
    mesh->parts = std::move(parts);
    return mesh;
}

// The part of an object placed as placed: its polygons wound outward-ccw where it is closed.
void placePart(LabMeshPart& part, const SceneObject& placed)
{
    part.placed = placed;
    // A new serial at every placement is what makes buildLabVolume build this part's volume again
    // while the others' are reused.
    part.serial = ++partsPlaced;
    const Mesh mesh = placeObject(*part.unplaced, placed);
    Mesh wound;
    appendPolygons(wound, mesh, part.orientation == Orientation::outwardCw);
    part.shadow = makeShadowMesh(
        wound, part.orientation == Orientation::none ? Orientation::none : Orientation::outwardCcw);
}
} // namespace

LabScene makeLabSceneOf(const LabSource& source, const LabOptions& options)
{
    // Sets up the whole scene from the joined mesh; with objects, only its mesh is then replaced
    // by one that carries the parts.
    LabScene scene = makeLabScene(source.mesh, source.report.orientation, options);
    if (source.objects.empty())
    {
        return scene;
    }
    std::vector<LabMeshPart> parts(source.objects.size());
    for (std::size_t k = 0; k < parts.size(); k++)
    {
        const LabObject& o = source.objects[k];
        // Behind a shared pointer, so copying the parts on each move does not copy the unplaced
        // meshes.
        parts[k].unplaced = std::make_shared<const Mesh>(o.unplaced);
        parts[k].orientation = o.report.orientation;
        // Drawn as loaded, the very positions of source.mesh; the keys place it again.
        parts[k].placed = o.placed;
        Mesh wound;
        appendPolygons(wound, o.mesh, o.report.orientation == Orientation::outwardCw);
        parts[k].serial = ++partsPlaced;
        parts[k].shadow = makeShadowMesh(wound, o.report.orientation == Orientation::none
                                                    ? Orientation::none
                                                    : Orientation::outwardCcw);
    }
    scene.mesh = joinParts(std::move(parts));
    return scene;
}

// Returns false and leaves the scene alone for an index out of range, which any index is in a
// scene without parts. Otherwise the mesh is replaced, not edited: whoever holds the old pointer
// keeps the old mesh, and the parts that did not move keep their serials.
bool placeSceneObject(LabScene& scene, int object, const SceneObject& placed)
{
    if (object < 0 || object >= int(scene.mesh->parts.size()))
    {
        return false;
    }
    std::vector<LabMeshPart> parts = scene.mesh->parts;
    placePart(parts[std::size_t(object)], placed);
    scene.mesh = joinParts(std::move(parts));
    return true;
}

// Builds each part's volume, or reuses the one in kept, and joins them into volume with indices
// renumbered for the joined mesh. Returns how many were built: 0 when every held one was current,
// 1 for a mesh without parts.
int buildLabVolume(const LabMesh& mesh, const Vec3& light, bool withCaps, LightVolume& volume,
                   int threads, VolumeReach reach, VolumeSource source,
                   std::vector<LabPartVolume>* kept)
{
    if (mesh.parts.empty())
    {
        buildLightVolume(mesh.shadow, light, withCaps, volume, threads, reach, source);
        return 1;
    }
    // One reach for every part: clamped only where each of them would clamp.
    for (const LabMeshPart& part : mesh.parts)
    {
        // Once one part makes it infinite it stays so, because the test requires reach to be
        // clamped still.
        reach = reach == VolumeReach::clamped && everyPositionClamps(part.shadow, light)
                    ? VolumeReach::clamped
                    : VolumeReach::infinite;
    }
    std::vector<LabPartVolume> own;
    // kept is the caller's cache between calls, one entry per part; without it the part volumes
    // last only for this call.
    std::vector<LabPartVolume>& parts = kept ? *kept : own;
    parts.resize(mesh.parts.size());
    int built = 0;
    bool anyMultiplicity = false;
    unsigned bits[3];
    bitsOf(light, bits);
    for (std::size_t k = 0; k < mesh.parts.size(); k++)
    {
        LabPartVolume& held = parts[k];
        const LightVolume& v = held.volume;
        // A held volume is reused only when the part's placement, the caps, the reach, the source
        // and the light are all those asked for.
        const bool current = held.partSerial == mesh.parts[k].serial && held.withCaps == withCaps &&
                             v.reach == reach && v.source == source && sameBits(bits, v.light);
        if (!current)
        {
            buildLightVolume(mesh.parts[k].shadow, light, withCaps, held.volume, threads, reach,
                             source);
            held.partSerial = mesh.parts[k].serial;
            held.withCaps = withCaps;
            built++;
            // Should a part still have taken another reach, every part is built infinite.
            if (held.volume.reach != reach)
            {
                // Serial 0 matches no part, so this one is built again in the second pass. That
                // pass asks for infinite, which the loop above never turns back to clamped, and
                // the builds of both passes are counted.
                held.partSerial = 0;
                return built + buildLabVolume(mesh, light, withCaps, volume, threads,
                                              VolumeReach::infinite, source, kept);
            }
        }
        anyMultiplicity = anyMultiplicity || !v.multiplicity.empty();
    }
    LightVolume joined;
    joined.light = light;
    joined.reach = reach;
    joined.source = source;
    std::vector<unsigned> turned;
    // Volumes per polygon list their turned sides last (turnedSides): the joined volume lists
    // every part's others first, then every part's turned ones, each with its silhouette pair.
    std::vector<float> turnedSides;
    std::vector<int> turnedPairs;
    for (std::size_t k = 0; k < mesh.parts.size(); k++)
    {
        const LabMeshPart& part = mesh.parts[k];
        const LightVolume& v = parts[k].volume;
        joined.faceLit.insert(joined.faceLit.end(), v.faceLit.begin(), v.faceLit.end());
        const std::size_t edges = v.silhouette.size() / 2;
        const std::size_t unturned = edges - v.turnedSides;
        // Only volumes per polygon turn sides, one side an edge; a sheet's silhouette edge may
        // cast several.
        const std::size_t floatsPerSide = edges == 0 ? 0 : v.sides.size() / edges;
        for (std::size_t e = 0; e < edges; e++)
        {
            std::vector<int>& pairs = e < unturned ? joined.silhouette : turnedPairs;
            pairs.push_back(int(v.silhouette[2 * e] + part.firstPosition));
            pairs.push_back(int(v.silhouette[2 * e + 1] + part.firstPosition));
        }
        if (anyMultiplicity)
        {
            // As soon as one part lists multiplicities, a part without them adds a 1 for each of
            // its silhouette edges, so the joined list has an entry for every edge.
            if (v.multiplicity.empty())
            {
                joined.multiplicity.insert(joined.multiplicity.end(), v.silhouette.size() / 2, 1);
            }
            joined.multiplicity.insert(joined.multiplicity.end(), v.multiplicity.begin(),
                                       v.multiplicity.end());
        }
        // Where the part's turned sides begin. With 96 floats for 6 edges, 2 of them turned, a
        // side takes 16 floats and the turned ones start at 4 * 16 = 64. Without turned sides
        // everything goes to the first group, whatever the quotient says.
        const auto turnedFrom = v.turnedSides == 0
                                    ? v.sides.end()
                                    : v.sides.begin() + std::ptrdiff_t(unturned * floatsPerSide);
        joined.sides.insert(joined.sides.end(), v.sides.begin(), turnedFrom);
        turnedSides.insert(turnedSides.end(), turnedFrom, v.sides.end());
        // The light cap numbers corners of the joined mesh's corner array: 3 per triangle.
        const long long corner = 3ll * part.firstTriangle;
        const std::size_t facing = v.lightCap.size() - v.turnedLightCap;
        for (std::size_t i = 0; i < v.lightCap.size(); i++)
        {
            (i < facing ? joined.lightCap : turned).push_back(unsigned(v.lightCap[i] + corner));
        }
        // The dark cap numbers positions, so it moves by the part's first position, unlike the
        // light cap above.
        appendMoved(joined.darkCap, v.darkCap, part.firstPosition);
        joined.farPositions.insert(joined.farPositions.end(), v.farPositions.begin(),
                                   v.farPositions.end());
    }
    // Counted before the tail is appended. Pairs and sides were gathered in the same part order,
    // so the last turnedSides pairs of the silhouette match the last sides.
    joined.turnedSides = turnedPairs.size() / 2;
    joined.silhouette.insert(joined.silhouette.end(), turnedPairs.begin(), turnedPairs.end());
    joined.sides.insert(joined.sides.end(), turnedSides.begin(), turnedSides.end());
    // Counts indices, not triangles, as the split into facing and turned above expects of each
    // part's volume.
    joined.turnedLightCap = turned.size();
    joined.lightCap.insert(joined.lightCap.end(), turned.begin(), turned.end());
    volume = std::move(joined);
    return built;
}
