// Polygons of many corners split in O(n log n): a plane sweep into y-monotone pieces, each
// piece cut along its two chains. Every orientation here is decided exactly.
#pragma once

#include <vector>

struct PlanePoint
{
    double x, y;
};

// The sign of twice the signed area of a, b, c (+1 counter-clockwise, -1 clockwise, 0 in a
// line), exact for any coordinates whose differences and their products neither overflow nor
// underflow a double (every pair of float coordinates qualifies): a floating-point filter, and
// sums of exact products where it cannot decide.
int turnSign(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c);

// Appends n - 2 triangles (corner numbers into p, 3 each, counter-clockwise) of the simple
// counter-clockwise polygon p of n >= 3 corners. Corners in a line, a corner at the place of the
// one before it and spikes of no width are allowed, each of the last two cut off first as a
// triangle of no area; so is a point the boundary meets twice, as at the two ends of a cut into
// a hole. False, with out as it was, when the sweep finds p not simple (or too degenerate for
// it), so the caller can take another way.
bool splitMonotone(const std::vector<PlanePoint>& p, std::vector<int>& out);

// True when two sides of the closed polygon p cross at one point inside both (sides that only
// touch, or overlap along a line, do not count), decided exactly by a sweep in O(n log n).
bool sidesCross(const std::vector<PlanePoint>& p);
