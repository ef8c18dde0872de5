// The counting methods as values: how a light's volume is counted, one table row per method,
// the user's choice among them, the choice made for each light, and the one dispatch.
#pragma once

#include "scene/camera.h"
#include "scene/mesh.h"
#include "shadow/stencil.h"

#include <string>
#include <string_view>

// Which faces of the volume count: those in front of the visible surface (depth-pass) or
// those behind it (depth-fail, which needs the volume closed by caps); or those in front, from
// a start that the light-facing polygons between the light and the near plane give each pixel
// (depth-pass from the light, near_start.h), which needs no caps.
enum class Depth
{
    pass,
    fail,
    passFromLight,
};

// What one light is counted with.
struct Counting
{
    Depth depth = Depth::pass;
    bool twoSided = false; // one pass, both sides counted by wrapping stencil operations
    // Two passes whose counts wrap rather than saturate: a set of sheets' volume stacks a side
    // or a cap per polygon and may pass 255 on the way (two-sided counts always wrap).
    bool wrapping = false;

    bool operator==(const Counting&) const = default;
};

// One counting method: a new one is a row of countingMethods below and its counting function
// in stencil.h.
struct MethodRow
{
    Counting counting;
    const char* name; // "zpass", "zfail two-sided", ...
    // Leaves the counts in the stencil (stencil.h: thinSides).
    void (*count)(const DrawVolume& volume, const DrawVolume& thinSides);
    bool needsCaps; // the volume must be closed by both caps
    bool needsGl2;  // separate front and back stencil operations
    // Depth-pass from the light: in place of count, the same with its start drawn first
    // (stencil.h: countNearStart).
    void (*countFromStart)(const DrawVolume& start, const DrawVolume& volume,
                           const DrawVolume& thinSides) = nullptr;
};

// Every method, one row each: depth-pass, depth-fail, their two-sided forms, then their
// wrapping forms, then depth-pass from the light in its three forms. Depth-fail counts behind
// the surface, so it needs the volume closed by caps; the two-sided forms need
// glStencilOpSeparate, core from OpenGL 2.0.
inline constexpr MethodRow countingMethods[] = {
    {{Depth::pass, false}, "zpass", countDepthPass, false, false},
    {{Depth::fail, false}, "zfail", countDepthFail, true, false},
    {{Depth::pass, true}, "zpass two-sided", countDepthPassTwoSided, false, true},
    {{Depth::fail, true}, "zfail two-sided", countDepthFailTwoSided, true, true},
    {{Depth::pass, false, true}, "zpass wrapping", countDepthPassWrapping, false, false},
    {{Depth::fail, false, true}, "zfail wrapping", countDepthFailWrapping, true, false},
    {{Depth::passFromLight, false}, "zpplus", nullptr, false, false, countDepthPassFromLight},
    {{Depth::passFromLight, true},
     "zpplus two-sided",
     nullptr,
     false,
     true,
     countDepthPassFromLightTwoSided},
    {{Depth::passFromLight, false, true},
     "zpplus wrapping",
     nullptr,
     false,
     false,
     countDepthPassFromLightWrapping},
};

// The row of counting.
const MethodRow& methodRow(Counting counting);

// "zpass", "zfail" or "zpplus": the depth side alone, as the lab's lines name what a light was
// counted with.
const char* depthName(Depth depth);

// Counts the volume into the stencil by the method's counting function (see stencil.h for the
// state each leaves); start, the near-plane start, is drawn by depth-pass from the light alone.
void countVolume(Counting counting, const DrawVolume& volume, const DrawVolume& thinSides = {},
                 const DrawVolume& start = {});

// The user's choice of depth side: one of the two, or per light.
enum class Method
{
    zpass,      // depth-pass counting
    zfail,      // depth-fail counting with both caps
    autoSelect, // per light: depth-pass unless the near plane can touch the light's volume
    zpplus,     // depth-pass from the near plane's start counted from the light
};

// One value of Method: its name and the depth side it takes for a light.
struct MethodName
{
    Method method;
    const char* name;        // as --method reads it and the lab's lines print it
    Depth clear;             // for a light whose volume the near plane cannot touch
    Depth nearPlaneMayTouch; // for one whose volume it may touch
};

// Every value of Method, one row each, in the order the lab's m key steps through them: a new
// choice is its value of Method and its row here.
inline constexpr MethodName methodNames[] = {
    {Method::zpass, "zpass", Depth::pass, Depth::pass},
    {Method::zfail, "zfail", Depth::fail, Depth::fail},
    {Method::autoSelect, "auto", Depth::pass, Depth::fail},
    {Method::zpplus, "zpplus", Depth::passFromLight, Depth::passFromLight},
};

// The row of method.
const MethodName& methodNameRow(Method method);

// The user's whole choice: the depth side and whether counting is two-sided.
struct MethodChoice
{
    Method method = Method::autoSelect;
    bool twoSided = false;

    bool operator==(const MethodChoice&) const = default;
};

// The method's name in methodNames: "zpass", "zfail", "auto" or "zpplus".
const char* methodName(Method method);

// True when a and b are the same but for the case of ASCII letters.
bool sameIgnoringCase(std::string_view a, std::string_view b);

// Reads a name of methodNames in any case ("zpass", "ZPass"); false for anything else, method
// untouched.
bool parseMethod(std::string_view text, Method& method);

// The method after method in methodNames, the first after the last.
Method nextMethod(Method method);

// The names of methodNames in order, each written before + name + after, joined by between and
// the last two by last: ("`", "`", ", ", " or ") gives "`zpass`, `zfail`, `auto` or `zpplus`".
std::string methodNameList(std::string_view before, std::string_view after,
                           std::string_view between, std::string_view last);

// The choice as words: "zpass", "auto two-sided", ...
std::string choiceName(MethodChoice choice);

// What a light is counted with under choice: the depth side its row in methodNames gives for
// nearPlaneMayTouch (the result of nearPlaneMayTouchVolume for this light), so auto takes
// depth-fail only when it is true; depth-pass from the light becomes depth-fail for a light
// in the near plane's plane (lightInNearPlane: nearStartFrom refused it), where its start
// cannot be drawn. Two-sided as chosen; a mesh that is not closed (a set of sheets) counted
// one-sided takes the wrapping form.
Counting countingFor(MethodChoice choice, bool closed, bool nearPlaneMayTouch,
                     bool lightInNearPlane = false);

// Why a light is counted on the depth side countingFor gives: the choice names that side
// (asked), auto found the near plane clear of the light's volume, or it may touch it, the eye
// itself inside it among those; or depth-pass from the light lies in the near plane's plane.
enum class ChoiceReason
{
    asked,
    nearPlaneClear,
    nearPlaneTouches,
    eyeInside,
    lightInNearPlane,
};

// The reason for countingFor(choice, ..., nearPlaneMayTouch, lightInNearPlane). eyeInside
// (eyeInsideVolume, eye_inside.h) only names a touch more closely: it changes no choice.
ChoiceReason choiceReason(MethodChoice choice, bool nearPlaneMayTouch, bool eyeInside,
                          bool lightInNearPlane = false);

// The reason in words, for the heads-up line: "" for asked and nearPlaneClear (nothing to tell
// beyond the method), "eye inside its volume", "near plane may touch its volume", "light in the
// near plane's plane"; brief, "eye", "near", "light".
const char* reasonText(ChoiceReason reason, bool brief);

// True when the near plane's rectangle may touch the light's volume of a mesh inside box: the
// near-clip volume (the pyramid from the light to that rectangle) meets the box. Conservative:
// a touch is never missed, and a light in the near plane's own plane always counts as one.
// Depth-pass counting is exact only when this is false.
bool nearPlaneMayTouchVolume(const Camera& camera, double aspect, const Vec3& light,
                             const Bounds& box);

// The major and minor version a GL_VERSION string starts with ("4.5 (Compatibility ...)" gives
// 4, 5); false, with both 0, for a null or unreadable string.
bool parseGlVersion(const char* text, int& major, int& minor);

// True when the current context's GL version is at least major.minor.
bool glVersionAtLeast(int major, int minor);

// True when the current context can count row's method: OpenGL 2.0 for the two-sided forms.
bool methodAvailable(const MethodRow& row);

// True when the current context offers the two-sided forms.
bool hasTwoSidedStencil();
