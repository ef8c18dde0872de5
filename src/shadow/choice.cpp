// The counting methods' names, the user's choice and the choice made for each light: pure
// arithmetic, apart from the table's counting functions so that code without GL can link it.
#include "shadow/method.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

// Turns a chosen method into the depth counting used for a light, and into words for a person. The
// methodNames table drives it: each row ties a method to its name and to two depths, one for when
// the near plane may touch the volume and one for when it is clear. nearPlaneMayTouchVolume works
// out that condition from geometry, while countingFor and choiceReason take it as a flag and read
// the same row. Both need the same flags for one light, or the reason given won't match the
// counting.
const char* depthName(Depth depth)
{
    return depth == Depth::fail ? "zfail" : depth == Depth::passFromLight ? "zpplus" : "zpass";
}

// Returns a reference into the table itself, not a copy: nextMethod steps from its address to the
// following row.
const MethodName& methodNameRow(Method method)
{
    for (const MethodName& row : methodNames)
    {
        if (row.method == method)
        {
            return row;
        }
    }
    // Every value of Method has its row.
    std::abort();
}

const char* methodName(Method method) { return methodNameRow(method).name; }

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Needs the whole name, in either case; method is left untouched when no row matches.
bool parseMethod(std::string_view text, Method& method)
{
    for (const MethodName& row : methodNames)
    {
        if (sameIgnoringCase(text, row.name))
        {
            method = row.method;
            return true;
        }
    }
    return false;
}

Method nextMethod(Method method)
{
    const MethodName* row = &methodNameRow(method) + 1;
    // One past the last row is only compared, not read, and wraps round to the first.
    return row == std::end(methodNames) ? methodNames[0].method : row->method;
}

std::string methodNameList(std::string_view before, std::string_view after,
                           std::string_view between, std::string_view last)
{
    std::string list;
    for (const MethodName& row : methodNames)
    {
        if (!list.empty())
        {
            // The last row is recognised by its address, so the loop must take rows by reference.
            // With ", " between and " or " last, three names a, b, c give "a, b or c".
            list += &row == std::end(methodNames) - 1 ? last : between;
        }
        list.append(before).append(row.name).append(after);
    }
    return list;
}

std::string choiceName(MethodChoice choice)
{
    return std::string(methodName(choice.method)) + (choice.twoSided ? " two-sided" : "");
}

Counting countingFor(MethodChoice choice, bool closed, bool nearPlaneMayTouch,
                     bool lightInNearPlane)
{
    const MethodName& row = methodNameRow(choice.method);
    Depth depth = nearPlaneMayTouch ? row.nearPlaneMayTouch : row.clear;
    // Only counting from the light gives way when the light lies in the near plane; the other
    // depths stand.
    if (depth == Depth::passFromLight && lightInNearPlane)
    {
        depth = Depth::fail;
    }
    return {depth, choice.twoSided, !closed && !choice.twoSided};
}

ChoiceReason choiceReason(MethodChoice choice, bool nearPlaneMayTouch, bool eyeInside,
                          bool lightInNearPlane)
{
    const MethodName& row = methodNameRow(choice.method);
    // Tested before the two depths are compared, so a row that counts from the light in both cases
    // still reports this reason.
    if (row.nearPlaneMayTouch == Depth::passFromLight && lightInNearPlane)
    {
        return ChoiceReason::lightInNearPlane;
    }
    // Only a row whose side depends on the near plane has a reason beyond being asked.
    if (row.nearPlaneMayTouch == row.clear)
    {
        return ChoiceReason::asked;
    }
    if (!nearPlaneMayTouch)
    {
        return ChoiceReason::nearPlaneClear;
    }
    return eyeInside ? ChoiceReason::eyeInside : ChoiceReason::nearPlaneTouches;
}

const char* reasonText(ChoiceReason reason, bool brief)
{
    switch (reason)
    {
    case ChoiceReason::eyeInside:
        return brief ? "eye" : "eye inside its volume";
    case ChoiceReason::nearPlaneTouches:
        return brief ? "near" : "near plane may touch its volume";
    case ChoiceReason::lightInNearPlane:
        return brief ? "light" : "light in the near plane's plane";
    case ChoiceReason::asked:
    case ChoiceReason::nearPlaneClear:
        break;
    }
    return "";
}

// False only when one face plane of the pyramid from the light to the near rectangle has the whole
// box beyond it. True can be a false alarm, since a box can miss the pyramid without any face
// separating them.
bool nearPlaneMayTouchVolume(const Camera& camera, double aspect, const Vec3& light,
                             const Bounds& box)
{
    Vec3 c[4];
    nearPlaneCorners(camera, aspect, c);
    const Vec3 apex[5] = {light, c[0], c[1], c[2], c[3]};
    double centre[3] = {0.0, 0.0, 0.0};
    for (const Vec3& p : apex)
    {
        centre[0] += p.x / 5.0;
        centre[1] += p.y / 5.0;
        centre[2] += p.z / 5.0;
    }

    // The pyramid's faces: the light with each side of the rectangle, and the rectangle.
    const int faces[5][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {1, 2, 3}};
    // A margin of a millionth of the scene's size keeps rounding from hiding a touch.
    const double margin = 1e-6 * (1.0 + std::fabs(double(box.max.x) - box.min.x) +
                                  std::fabs(double(box.max.y) - box.min.y) +
                                  std::fabs(double(box.max.z) - box.min.z));
    for (const auto& f : faces)
    {
        const Vec3& p = apex[f[0]];
        const Vec3& q = apex[f[1]];
        const Vec3& r = apex[f[2]];
        const double u[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
        const double v[3] = {double(r.x) - p.x, double(r.y) - p.y, double(r.z) - p.z};
        double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Three corners in a line give no plane to test; the negated comparison catches NaN too,
        // and both answer true.
        if (!(length > 0.0))
        {
            return true;
        }
        n[0] /= length;
        n[1] /= length;
        n[2] /= length;
        const double d = -(n[0] * p.x + n[1] * p.y + n[2] * p.z);
        double inside = n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2] + d;
        if (std::fabs(inside) <= margin)
        {
            // A flat pyramid: the light lies in the near plane.
            return true;
        }
        // The centre lies inside the pyramid, so its side tells which way the normal points. If it
        // measures -2, sign is 1 and a corner at +3 is outside; if +2, sign is -1 and a corner at
        // -3 is.
        const double sign = inside < 0.0 ? 1.0 : -1.0;
        // The box is out of the pyramid when all its corners lie beyond one face.
        bool allOutside = true;
        for (int k = 0; k < 8 && allOutside; k++)
        {
            // The bits of k pick the corner: k = 5 takes the largest x, smallest y and largest z.
            const double x = (k & 1) ? box.max.x : box.min.x;
            const double y = (k & 2) ? box.max.y : box.min.y;
            const double z = (k & 4) ? box.max.z : box.min.z;
            allOutside = sign * (n[0] * x + n[1] * y + n[2] * z + d) > margin;
        }
        if (allOutside)
        {
            return false;
        }
    }
    return true;
}

// Reads the leading "major.minor" and ignores what follows: "4.6.0" gives 4 and 6. "4" and "3."
// fail, as does text before the number. Both outputs stay 0 on failure, since they are set only
// once both numbers have parsed.
bool parseGlVersion(const char* text, int& major, int& minor)
{
    major = minor = 0;
    if (!text)
    {
        return false;
    }
    char* end = nullptr;
    const long a = std::strtol(text, &end, 10);
    if (end == text || *end != '.' || a < 0)
    {
        return false;
    }
    const char* second = end + 1;
    const long b = std::strtol(second, &end, 10);
    if (end == second || b < 0)
    {
        return false;
    }
    major = int(a);
    minor = int(b);
    return true;
}
