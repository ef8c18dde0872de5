// Simple polygons into triangles by a plane sweep into y-monotone pieces, with exact turns.
#include "scene/monotone.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace
{
// a + b = x + y exactly, x the rounded sum.
void twoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

// a - b = x + y exactly.
void twoDiff(double a, double b, double& x, double& y)
{
    x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    y = (a - av) + (bv - b);
}

// a * b = x + y exactly: the fused multiply-add rounds only once, after the exact product.
void twoProduct(double a, double b, double& x, double& y)
{
    x = a * b;
    y = std::fma(a, b, -x);
}

// The sign of the exact sum of the 16 terms (ux + uxl)(vy + vyl) - (uy + uyl)(vx + vxl): the
// terms are summed into an expansion of non-overlapping parts, whose largest decides.
int exactSign(const double u[2][2], const double v[2][2])
{
    double parts[16];
    int count = 0;
    for (int i = 0; i < 2; i++)
    {
        for (int j = 0; j < 2; j++)
        {
            for (int s = 0; s < 2; s++)
            {
                // s = 0: u.x * v.y; s = 1: -(u.y * v.x).
                double hi, lo;
                twoProduct(s == 0 ? u[0][i] : -u[1][i], s == 0 ? v[1][j] : v[0][j], hi, lo);
                for (const double term : {lo, hi})
                {
                    double q = term;
                    for (int k = 0; k < count; k++)
                    {
                        double sum, error;
                        twoSum(q, parts[k], sum, error);
                        parts[k] = error;
                        q = sum;
                    }
                    parts[count++] = q;
                }
            }
        }
    }
    for (int k = count - 1; k >= 0; k--)
    {
        if (parts[k] != 0.0)
        {
            return parts[k] > 0.0 ? 1 : -1;
        }
    }
    return 0;
}

// Whether a comes before b in the sweep, from the top down: higher first, and of two at one
// height the one further west, as if y were tilted by an infinitesimal multiple of -x (a shear,
// which leaves every turn's sign as it is). The same point twice is ordered by its number.
struct Order
{
    const std::vector<PlanePoint>* p;
    bool operator()(int a, int b) const
    {
        const PlanePoint& s = (*p)[std::size_t(a)];
        const PlanePoint& t = (*p)[std::size_t(b)];
        if (s.y != t.y)
        {
            return s.y > t.y;
        }
        if (s.x != t.x)
        {
            return s.x < t.x;
        }
        return a < b;
    }
};

// The sides in a sweep's status, side i the one from corner i to next[i], met from its upper end
// (top) to its lower. Two sides in the status at once both span the sweep line and, in a simple
// polygon, do not cross.
struct Status
{
    const std::vector<PlanePoint>* p;
    const std::vector<int>* next;
    Order order;
    using is_transparent = void;

    const PlanePoint& at(int i) const { return (*p)[std::size_t(i)]; }
    int top(int side) const
    {
        const int other = (*next)[std::size_t(side)];
        return order(side, other) ? side : other;
    }
    int bottom(int side) const
    {
        const int other = (*next)[std::size_t(side)];
        return order(side, other) ? other : side;
    }
    // Which side of side a, as drawn from its top, q lies: +1 west, -1 east, 0 on its line.
    int sideOf(int a, const PlanePoint& q) const { return -turnSign(at(top(a)), at(bottom(a)), q); }

    // Side a west of side b: judged at the lower of their tops, which lies within the other's
    // height; by the other end where the tops are on a line with the other side; by number where
    // both ends are.
    bool operator()(int a, int b) const
    {
        if (a == b)
        {
            return false;
        }
        const bool aLower = order(top(b), top(a));
        const int low = aLower ? a : b, high = aLower ? b : a;
        int s = sideOf(high, at(top(low)));
        if (s == 0)
        {
            s = sideOf(high, at(bottom(low)));
        }
        if (s == 0)
        {
            return a < b;
        }
        // s > 0: the lower-topped side lies west of the other.
        return (s > 0) == aLower;
    }
    // Side a strictly west of point q, and q west of a or on it.
    bool operator()(int a, const PlanePoint& q) const { return sideOf(a, q) < 0; }
    bool operator()(const PlanePoint& q, int a) const { return sideOf(a, q) >= 0; }
};

using Tree = std::set<int, Status>;

// True when the open sides a and b cross at one point inside both, decided exactly.
bool cross(const Status& s, int a, int b)
{
    const PlanePoint& a0 = s.at(a);
    const PlanePoint& a1 = s.at((*s.next)[std::size_t(a)]);
    const PlanePoint& b0 = s.at(b);
    const PlanePoint& b1 = s.at((*s.next)[std::size_t(b)]);
    return turnSign(a0, a1, b0) * turnSign(a0, a1, b1) < 0 &&
           turnSign(b0, b1, a0) * turnSign(b0, b1, a1) < 0;
}

enum class Kind
{
    start,
    split,
    end,
    merge,
    regularDown, // the boundary goes down through it: the polygon lies east
    regularUp,
};

// The diagonals that cut the polygon of corners 0 .. n-1 (in the cycle next) into y-monotone
// pieces; false when the sweep meets what no simple polygon holds.
bool monotoneDiagonals(const std::vector<PlanePoint>& p, const std::vector<int>& corners,
                       const std::vector<int>& next, const std::vector<int>& prev,
                       std::vector<std::pair<int, int>>& diagonals)
{
    const Order order{&p};
    std::vector<int> events = corners;
    std::sort(events.begin(), events.end(), order);

    std::vector<Kind> kind(p.size());
    for (const int v : corners)
    {
        const int a = prev[std::size_t(v)];
        const int c = next[std::size_t(v)];
        const bool aBelow = order(v, a);
        const bool cBelow = order(v, c);
        const int t = turnSign(p[std::size_t(a)], p[std::size_t(v)], p[std::size_t(c)]);
        if (aBelow && cBelow)
        {
            kind[std::size_t(v)] = t > 0 ? Kind::start : Kind::split;
        }
        else if (!aBelow && !cBelow)
        {
            kind[std::size_t(v)] = t > 0 ? Kind::end : Kind::merge;
        }
        else
        {
            kind[std::size_t(v)] = aBelow ? Kind::regularUp : Kind::regularDown;
        }
        if (t == 0 && aBelow == cBelow)
        {
            // Both sides leave along one ray: a spike of no width.
            return false;
        }
    }

    Tree status(Status{&p, &next, order});
    std::vector<Tree::iterator> where(p.size(), status.end());
    std::vector<int> helper(p.size(), -1);
    const auto isMerge = [&](int v) { return v >= 0 && kind[std::size_t(v)] == Kind::merge; };
    const auto insert = [&](int v)
    {
        const auto placed = status.insert(v);
        where[std::size_t(v)] = placed.first;
        helper[std::size_t(v)] = v;
        return placed.second;
    };
    // Closes the side from prev[v] down to v, joining v to its helper when that was a merge.
    const auto close = [&](int v)
    {
        const int side = prev[std::size_t(v)];
        if (where[std::size_t(side)] == status.end())
        {
            return false;
        }
        if (isMerge(helper[std::size_t(side)]))
        {
            diagonals.emplace_back(v, helper[std::size_t(side)]);
        }
        status.erase(where[std::size_t(side)]);
        where[std::size_t(side)] = status.end();
        return true;
    };
    // The side just west of v becomes v's to help; -1 when there is none.
    const auto westOf = [&](int v)
    {
        const auto after = status.lower_bound(p[std::size_t(v)]);
        return after == status.begin() ? -1 : *std::prev(after);
    };

    for (const int v : events)
    {
        switch (kind[std::size_t(v)])
        {
        case Kind::start:
            if (!insert(v))
            {
                return false;
            }
            break;
        case Kind::end:
            if (!close(v))
            {
                return false;
            }
            break;
        case Kind::split:
        case Kind::merge:
        case Kind::regularUp:
        {
            if (kind[std::size_t(v)] == Kind::merge && !close(v))
            {
                return false;
            }
            const int west = westOf(v);
            if (west < 0)
            {
                return false;
            }
            if (kind[std::size_t(v)] == Kind::split || isMerge(helper[std::size_t(west)]))
            {
                diagonals.emplace_back(v, helper[std::size_t(west)]);
            }
            helper[std::size_t(west)] = v;
            if (kind[std::size_t(v)] == Kind::split && !insert(v))
            {
                return false;
            }
            break;
        }
        case Kind::regularDown:
            if (!close(v) || !insert(v))
            {
                return false;
            }
            break;
        }
    }
    return status.empty();
}

// Appends the triangles of the y-monotone counter-clockwise piece `piece`, cut along its two
// chains with a stack of the corners not yet cut off; false when it is not monotone after all.
// west is scratch of one flag per corner of p, set here for the piece's corners.
bool splitPiece(const std::vector<PlanePoint>& p, const std::vector<int>& piece,
                std::vector<char>& west, std::vector<int>& out)
{
    const Order order{&p};
    const std::size_t m = piece.size();
    std::size_t top = 0, bottom = 0;
    for (std::size_t i = 1; i < m; i++)
    {
        top = order(piece[i], piece[top]) ? i : top;
        bottom = order(piece[bottom], piece[i]) ? i : bottom;
    }
    // Counter-clockwise from the top runs down the west chain; the other way, down the east.
    std::vector<int> sorted;
    sorted.reserve(m);
    std::size_t w = (top + 1) % m, e = (top + m - 1) % m;
    sorted.push_back(piece[top]);
    while (sorted.size() < m)
    {
        const bool takeWest = w != bottom && (e == bottom || order(piece[w], piece[e]));
        if (w == bottom && e == bottom)
        {
            sorted.push_back(piece[bottom]);
            break;
        }
        const int v = takeWest ? piece[w] : piece[e];
        if (!order(sorted.back(), v))
        {
            return false;
        }
        west[std::size_t(v)] = takeWest ? 1 : 0;
        sorted.push_back(v);
        if (takeWest)
        {
            w = (w + 1) % m;
        }
        else
        {
            e = (e + m - 1) % m;
        }
    }
    if (sorted.size() != m || !order(sorted[m - 2], sorted.back()))
    {
        return false;
    }

    const auto at = [&](int v) -> const PlanePoint& { return p[std::size_t(v)]; };
    // Triangle a, b, c put counter-clockwise; one in a line is kept as it is, of no area.
    const auto emit = [&](int a, int b, int c)
    {
        if (turnSign(at(a), at(b), at(c)) < 0)
        {
            std::swap(b, c);
        }
        out.insert(out.end(), {a, b, c});
    };
    std::vector<int> stack = {sorted[0], sorted[1]};
    for (std::size_t j = 2; j + 1 < m; j++)
    {
        const int u = sorted[j];
        if (west[std::size_t(u)] != west[std::size_t(stack.back())])
        {
            for (std::size_t k = 0; k + 1 < stack.size(); k++)
            {
                emit(u, stack[k], stack[k + 1]);
            }
            const int last = stack.back();
            stack = {last, u};
            continue;
        }
        int last = stack.back();
        stack.pop_back();
        // On the west chain the piece turns counter-clockwise from the stack's top through
        // last to u; on the east chain the other way round.
        while (!stack.empty())
        {
            const int s = stack.back();
            const int turn = west[std::size_t(u)] ? turnSign(at(s), at(last), at(u))
                                                  : turnSign(at(u), at(last), at(s));
            if (turn <= 0)
            {
                break;
            }
            emit(u, last, s);
            last = s;
            stack.pop_back();
        }
        stack.push_back(last);
        stack.push_back(u);
    }
    for (std::size_t k = 0; k + 1 < stack.size(); k++)
    {
        emit(sorted[m - 1], stack[k], stack[k + 1]);
    }
    return true;
}

// The pieces the diagonals cut the polygon into, each counter-clockwise: at every corner its
// ways out (the side to next, then the diagonals, counter-clockwise), and each piece walked by
// turning at every corner to the way just clockwise of the one it came in by.
bool splitPieces(const std::vector<PlanePoint>& p, const std::vector<int>& corners,
                 const std::vector<int>& next, const std::vector<std::pair<int, int>>& diagonals,
                 std::vector<int>& out)
{
    const std::size_t n = p.size();
    // Half-edge h < n is the side from corner h to next[h]; n + 2k and n + 2k + 1 are diagonal
    // k both ways.
    std::vector<int> from(n + 2 * diagonals.size()), to(from.size()), twin(from.size(), -1);
    std::vector<std::vector<int>> ways(n);
    for (const int v : corners)
    {
        from[std::size_t(v)] = v;
        to[std::size_t(v)] = next[std::size_t(v)];
        ways[std::size_t(v)].push_back(v);
    }
    for (std::size_t k = 0; k < diagonals.size(); k++)
    {
        const std::size_t h = n + 2 * k;
        from[h] = to[h + 1] = diagonals[k].first;
        to[h] = from[h + 1] = diagonals[k].second;
        twin[h] = int(h + 1);
        twin[h + 1] = int(h);
        ways[std::size_t(from[h])].push_back(int(h));
        ways[std::size_t(from[h + 1])].push_back(int(h + 1));
    }
    std::vector<int> place(from.size(), 0);
    for (const int v : corners)
    {
        std::vector<int>& around = ways[std::size_t(v)];
        const PlanePoint& o = p[std::size_t(v)];
        const PlanePoint& r = p[std::size_t(next[std::size_t(v)])];
        // 0 for directions up to half a turn counter-clockwise from the side to next, else 1.
        const auto half = [&](const PlanePoint& d)
        {
            const int s = turnSign(o, r, d);
            const bool sameRay = s == 0 && (d.x - o.x > 0.0) == (r.x - o.x > 0.0) &&
                                 (d.y - o.y > 0.0) == (r.y - o.y > 0.0);
            return s > 0 || sameRay ? 0 : 1;
        };
        std::sort(around.begin() + 1, around.end(),
                  [&](int a, int b)
                  {
                      const PlanePoint& da = p[std::size_t(to[std::size_t(a)])];
                      const PlanePoint& db = p[std::size_t(to[std::size_t(b)])];
                      const int ha = half(da), hb = half(db);
                      return ha != hb ? ha < hb : turnSign(o, da, db) > 0;
                  });
        for (std::size_t i = 0; i < around.size(); i++)
        {
            place[std::size_t(around[i])] = int(i);
        }
    }

    std::vector<bool> walked(from.size(), false);
    std::vector<char> west(n, 0);
    std::vector<int> piece;
    for (std::size_t first = 0; first < from.size(); first++)
    {
        if (walked[first] || (first < n && ways[first].empty()))
        {
            continue;
        }
        piece.clear();
        int h = int(first);
        while (!walked[std::size_t(h)])
        {
            walked[std::size_t(h)] = true;
            piece.push_back(from[std::size_t(h)]);
            const int v = to[std::size_t(h)];
            const std::vector<int>& around = ways[std::size_t(v)];
            const int in = twin[std::size_t(h)];
            const std::size_t k = in < 0 ? around.size() : std::size_t(place[std::size_t(in)]);
            if (k == 0)
            {
                return false;
            }
            h = around[k - 1];
        }
        if (h != int(first) || piece.size() < 3 || !splitPiece(p, piece, west, out))
        {
            return false;
        }
    }
    return true;
}

// The corners of p in a cycle, some left out, each with a triangle of no area that keeps the
// count of n - 2: the one left out and its two neighbours when it went.
struct Cycle
{
    std::vector<int> corners;    // those kept, in no particular order
    std::vector<int> next, prev; // round those kept
    std::vector<int> flat;       // 3 corners per triangle of no area
};

// Leaves out, until none is left, each corner at the place of a neighbour and, with spikes, each
// at the tip of a spike of no width (both neighbours along one ray from it): neither adds area
// nor, with the first only, a crossing. False when fewer than 3 corners are left.
bool makeCycle(const std::vector<PlanePoint>& p, bool spikes, Cycle& c)
{
    const int n = int(p.size());
    c.next.resize(p.size());
    c.prev.resize(p.size());
    for (int i = 0; i < n; i++)
    {
        c.next[std::size_t(i)] = (i + 1) % n;
        c.prev[std::size_t(i)] = (i + n - 1) % n;
    }
    const auto at = [&](int i) -> const PlanePoint& { return p[std::size_t(i)]; };
    const auto same = [&](int a, int b) { return at(a).x == at(b).x && at(a).y == at(b).y; };
    const auto sign = [](double d) { return (d > 0.0) - (d < 0.0); };
    // a and b on one ray from v, which is neither: both differences of one sign in each axis.
    const auto spike = [&](int a, int v, int b)
    {
        return turnSign(at(a), at(v), at(b)) == 0 &&
               sign(at(a).x - at(v).x) == sign(at(b).x - at(v).x) &&
               sign(at(a).y - at(v).y) == sign(at(b).y - at(v).y);
    };
    std::vector<char> gone(p.size(), 0);
    std::vector<int> work(p.size());
    for (int i = 0; i < n; i++)
    {
        work[std::size_t(i)] = n - 1 - i;
    }
    int left = n;
    while (!work.empty() && left >= 3)
    {
        const int v = work.back();
        work.pop_back();
        const int a = c.prev[std::size_t(v)], b = c.next[std::size_t(v)];
        if (gone[std::size_t(v)] || !(same(v, b) || (spikes && spike(a, v, b))))
        {
            continue;
        }
        c.flat.insert(c.flat.end(), {a, v, b});
        gone[std::size_t(v)] = 1;
        c.next[std::size_t(a)] = b;
        c.prev[std::size_t(b)] = a;
        left--;
        // Its neighbours, now next to each other, may be left out in turn.
        work.push_back(b);
        work.push_back(a);
    }
    for (int i = 0; i < n; i++)
    {
        if (!gone[std::size_t(i)])
        {
            c.corners.push_back(i);
        }
    }
    return left >= 3;
}
} // namespace

int turnSign(const PlanePoint& a, const PlanePoint& b, const PlanePoint& c)
{
    const double left = (b.x - a.x) * (c.y - a.y);
    const double right = (b.y - a.y) * (c.x - a.x);
    const double det = left - right;
    // The rounding of these few operations on exact inputs stays below this bound (the first
    // of the known filters for this determinant, (3 + 16e)e for e = 2^-53).
    const double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
    if (det > bound || -det > bound)
    {
        return det > 0.0 ? 1 : -1;
    }
    double u[2][2], v[2][2];
    twoDiff(b.x, a.x, u[0][0], u[0][1]);
    twoDiff(b.y, a.y, u[1][0], u[1][1]);
    twoDiff(c.x, a.x, v[0][0], v[0][1]);
    twoDiff(c.y, a.y, v[1][0], v[1][1]);
    // Corners in a line, common in real polygons, mostly land here: differences and products
    // all exact, so the two products compare as they are.
    if (u[0][1] == 0.0 && u[1][1] == 0.0 && v[0][1] == 0.0 && v[1][1] == 0.0 &&
        std::fma(u[0][0], v[1][0], -left) == 0.0 && std::fma(u[1][0], v[0][0], -right) == 0.0)
    {
        return left > right ? 1 : left < right ? -1 : 0;
    }
    return exactSign(u, v);
}

bool splitMonotone(const std::vector<PlanePoint>& p, std::vector<int>& out)
{
    Cycle c;
    if (!makeCycle(p, true, c))
    {
        return false;
    }
    const std::size_t before = out.size();
    std::vector<std::pair<int, int>> diagonals;
    if (!monotoneDiagonals(p, c.corners, c.next, c.prev, diagonals) ||
        !splitPieces(p, c.corners, c.next, diagonals, out))
    {
        out.resize(before);
        return false;
    }
    out.insert(out.end(), c.flat.begin(), c.flat.end());
    return true;
}

bool sidesCross(const std::vector<PlanePoint>& p)
{
    Cycle c;
    if (!makeCycle(p, false, c))
    {
        return false;
    }
    const Order order{&p};
    std::vector<int> events = c.corners;
    std::sort(events.begin(), events.end(), order);
    const Status rule{&p, &c.next, order};
    Tree status(rule);
    std::vector<Tree::iterator> where(p.size(), status.end());
    // Sides that cross are next to each other in the status before the sweep passes the first
    // crossing; so only neighbours, old and new, are compared.
    for (const int v : events)
    {
        const int sides[2] = {c.prev[std::size_t(v)], v};
        for (const int side : sides)
        {
            if (rule.bottom(side) != v)
            {
                continue;
            }
            if (where[std::size_t(side)] == status.end())
            {
                return true;
            }
            const auto after = status.erase(where[std::size_t(side)]);
            where[std::size_t(side)] = status.end();
            if (after != status.begin() && after != status.end() &&
                cross(rule, *std::prev(after), *after))
            {
                return true;
            }
        }
        for (const int side : sides)
        {
            if (rule.top(side) != v)
            {
                continue;
            }
            const auto placed = status.insert(side).first;
            where[std::size_t(side)] = placed;
            const auto after = std::next(placed);
            if ((placed != status.begin() && cross(rule, *std::prev(placed), side)) ||
                (after != status.end() && cross(rule, side, *after)))
            {
                return true;
            }
        }
    }
    return false;
}
