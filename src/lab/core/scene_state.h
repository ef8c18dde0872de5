// What the lab draws, by lifetime: the mesh as drawn (built once), the session the keys change,
// and what each frame's counting built. None of it holds a GL name: those belong to the
// context that made them (LabGl, gl_buffers.h).
#pragma once

#include "lab/core/light_motion.h"
#include "lab/core/options.h"
#include "scene/mesh.h"
#include "shadow/mesh_volume.h"
#include "shadow/method.h"

#include <memory>
#include <vector>

// The mesh as the GL draws it, made once from the file and never changed after.
struct LabMesh
{
    ShadowMesh shadow;
    Bounds box;
    // 3 floats per corner of each fan triangle, in the order of ShadowMesh::triangles, and each
    // corner's polygon's outward normal.
    std::vector<float> corners;
    std::vector<float> normals;
    // One number per mesh made in the process: the GL's copy of a mesh is known by it.
    unsigned long serial = 0;
};

// What the keys and the pointer change.
struct LabSession
{
    std::vector<Vec3> lights;
    std::vector<bool> lightOn;
    Camera camera;
    int width = 600;
    int height = 600;
    MethodChoice choice;
    VolumeReach volumeReach = VolumeReach::clamped;
    FarPlane farPlane = FarPlane::infinite;
    VolumeSource volumesFrom = VolumeSource::silhouette;
    LightMotion motion; // where umbrascope's animation of the lights stands
};

// What the last frame's counting left, per light: the views draw from it.
struct LabFrameState
{
    // Rebuilt for each light that is on when it is counted: every frame from client memory,
    // else only when the light has moved or now needs caps its volume lacks.
    std::vector<LightVolume> volumes;
    // What each light was last counted with.
    std::vector<Counting> countedWith;
    // The light renderLightCounts counted last, whose mask readLightMask reads.
    int countedLight = 0;
};

// One scene: its mesh, shared by every copy and const, a session and its frame's volumes.
struct LabScene : LabSession, LabFrameState
{
    std::shared_ptr<const LabMesh> mesh = std::make_shared<const LabMesh>();
};

// The scene of a mesh already in world space, with the options' lights, camera, size and method.
LabScene makeLabScene(const Mesh& mesh, Orientation orientation, const LabOptions& options);

// What light i is counted with: countingFor the scene's choice, its mesh, the near plane's
// test for the light and, for depth-pass from the light, whether the light lies in the near
// plane's plane (nearStartFrom refuses it).
Counting countingForLight(const LabScene& scene, int light);

// Why light i is counted as countingForLight says: choiceReason of the same inputs, and for a
// touch whether the eye lies inside the light's volume (eyeInsideVolume).
ChoiceReason reasonForLight(const LabScene& scene, int light);

// How far light i's volume reaches when counted by counting: infinite when the session says
// so, clamped where clampedCountsAsInfinite finds that counts what the infinite volume counts
// for this light, mesh, eye and method, else infinite.
VolumeReach reachForLight(const LabScene& scene, int light, Counting counting);

// The projection the scene is drawn with: the far plane at infinity, or (FarPlane::clamp)
// finite, just beyond the farthest corner of the floor and the mesh's box from the eye.
Matrix4 labProjection(const LabScene& scene);
