// A scene of several objects: each placed over the floor from its scene file entry, kept with
// its own closedness and winding, joined into the one mesh the frame draws, and each light's
// volume built object by object. No GL call.
#pragma once

#include "lab/core/options.h"
#include "lab/core/report.h"
#include "lab/core/scene_state.h"
#include "meshio/file_id.h"
#include "scene/scene_file.h"

#include <string>
#include <vector>

struct LabSource;

// One object of a scene as loaded: its mesh before placing (turned onto +y by its up axis,
// each piece wound one way) and after, and its report.
struct LabObject
{
    std::string name;   // the mesh as the scene names it, printable
    SceneObject placed; // as loaded; the keys move its part's (LabMeshPart::placed)
    Mesh unplaced;      // after up and winding, before turn, size and position
    Mesh mesh;          // in world space as loaded: placeObject(unplaced, placed), or a glTF
                        // node's fitted as the file places it
    MeshReport report;  // of the mesh as drawn: after winding
    int turned = 0;     // polygons windPieces reversed
    std::vector<FileId> files;
};

// The mesh placed as object says: turned by object.turn degrees about the vertical axis through
// its box's centre (positive turns +x towards -z: counter-clockwise seen from above), then
// scaled about that centre so the turned box's largest side is object.size, then moved so the
// turned box's bottom centre is object.position. In double, each position rounded to float once.
// A mesh of no extent is only moved.
Mesh placeObject(const Mesh& mesh, const SceneObject& object);

// Where scene file entry name is read from: scene's folder (the scene file's own) first, then
// samples (when not empty). A name that is absolute, has a ".." part, or resolves (through any
// link) outside the folder it was found in is refused. Returns false with a reason naming the
// name when it cannot be read from either.
bool resolveSceneMesh(const std::string& name, const std::string& sceneFolder,
                      const std::string& samples, std::string& path, std::string& reason);

// The scene file at path, whole, when it is a regular file of at most maxSceneFileBytes; false
// with a reason otherwise.
bool readSceneFile(const std::string& path, std::string& text, std::string& reason);

// Reads the scene file options.sceneFile (at most maxSceneFileBytes, a regular file), then
// each object's mesh within meshLimits(options) (their polygons together within its memory),
// turned by its up axis, wound, reported and placed, into source.objects; the joined mesh in
// source.mesh (objects wound outward-ccw, closed as a whole only when every object is), their
// files in source.files, the scene file last. Returns false with a reason naming the scene and
// the object.
bool loadLabSceneFile(const LabOptions& options, LabSource& source, SceneFile& file,
                      std::string& reason);

// source.mesh (in world space but for fitting) split at the polygons nodes lists into an object
// each, in source.objects: fitted as a whole as one mesh is (fitToScene) unless fit is false,
// then each wound and reported by itself, placed where it is (its box's bottom centre, its
// largest side, no turn); source.mesh becomes their joining, source.report its report with the
// closedness of the whole. Positions two nodes share are each object's own. Nodes without a
// polygon left are skipped; with fewer than two objects left, source.objects stays empty.
void splitNodeObjects(LabSource& source, const std::vector<int>& nodes, bool fit, int degenerate);

// The objects' meshes joined in order, each wound counter-clockwise seen from outside where it
// is closed (reversed behind its first corner when clockwise), with the orientation of the
// whole: outwardCcw when every object is closed, else none.
Mesh joinObjects(const std::vector<LabObject>& objects, Orientation& orientation);

// The scene file's lights and camera where the command line gave none of its own. Returns false
// with a reason when --mask-light then names no light.
bool takeSceneSettings(const SceneFile& file, LabOptions& options, std::string& reason);

// makeLabScene of source's mesh; with objects, its LabMesh holds each one's part (its own
// shadow mesh, closed or sheets by itself) so buildLabVolume builds volumes object by object.
// With none, makeLabScene(source.mesh, source.report.orientation, options) as it is.
LabScene makeLabSceneOf(const LabSource& source, const LabOptions& options);

// Places object (a part of scene's mesh) again as placed says: a new mesh for the scene, of a
// new serial, in which every other part is as it was. False, the scene untouched, when the
// scene has no such part.
bool placeSceneObject(LabScene& scene, int object, const SceneObject& placed);

// The light's volume of the scene's mesh. With no parts, buildLightVolume of mesh.shadow.
// With parts, each part's built by itself and joined: sides, silhouettes and caps in part
// order, renumbered into the joined mesh (the turned light caps of every part last), reaching
// clamped only where every part's positions allow it, so all reach alike. With kept, a part's
// volume in it built for the same part serial, light (bit for bit), caps, reach and source is
// taken as it is, and every part built is kept there. Returns how many parts were built.
int buildLabVolume(const LabMesh& mesh, const Vec3& light, bool withCaps, LightVolume& volume,
                   int threads = 0, VolumeReach reach = VolumeReach::infinite,
                   VolumeSource source = VolumeSource::silhouette,
                   std::vector<LabPartVolume>* kept = nullptr);
