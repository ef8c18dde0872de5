# The tests' own model of `umbrascope-lab --check` on an OFF file: welds, drops, counts and
# orients the way the lab must, and prints the report it must print, all but the timing line.
# Usage: awk -f off_count.awk FILE.off   (POSIX awk only: run with mawk, Debian's default awk)
# A file it cannot read as OFF gets one line on stderr and status 2.
#
# Positions weld when their coordinates are equal as 32-bit floats. awk has only doubles, so
# each coordinate is rounded to float here: the double nearest its text, then to 24 bits, ties
# to even. That double rounding is exact except when the double lands on a midpoint between two
# floats; there the text itself is compared, digit by digit, with the midpoint.

BEGIN {
    state = "header"
    failed = 0
    NUMBER = "^[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?$"
    FLOAT_LIMIT = 2 ^ 128 # the first power of two past the largest float
}

function fail(reason) {
    printf "off_count: %s: %s\n", FILENAME, reason >"/dev/stderr"
    failed = 1
    exit 2
}

# Decimal string of a non-negative integer string times a small integer.
function times(digits, factor,    out, carry, i, d) {
    out = ""
    carry = 0
    for (i = length(digits); i > 0; i--) {
        d = substr(digits, i, 1) * factor + carry
        out = (d % 10) out
        carry = int(d / 10)
    }
    return carry > 0 ? carry out : out
}

# -1, 0 or 1 as digits1 * 10^exp1 is below, equal to or above digits2 * 10^exp2.
function compareDecimal(digits1, exp1, digits2, exp2,    top1, top2) {
    sub(/^0+/, "", digits1)
    sub(/^0+/, "", digits2)
    if (digits1 == "" || digits2 == "")
        return (digits1 != "") - (digits2 != "")
    # Where the leading digit stands decides, then the digits from there down.
    top1 = length(digits1) + exp1
    top2 = length(digits2) + exp2
    if (top1 != top2)
        return top1 < top2 ? -1 : 1
    while (length(digits1) < length(digits2)) digits1 = digits1 "0"
    while (length(digits2) < length(digits1)) digits2 = digits2 "0"
    # Equal lengths: as strings, so no digit is lost to a double.
    return (digits1 "") < (digits2 "") ? -1 : (digits1 "") > (digits2 "")
}

# -1, 0 or 1 as the unsigned decimal text is below, equal to or above odd * 2^power.
function compareDyadic(text, odd, power,    mantissa, exp10, point, fraction, exact, i) {
    exp10 = 0
    if (match(text, /[eE]/)) {
        exp10 = substr(text, RSTART + 1) + 0
        text = substr(text, 1, RSTART - 1)
    }
    point = index(text, ".")
    fraction = point ? substr(text, point + 1) : ""
    mantissa = (point ? substr(text, 1, point - 1) : text) fraction
    exp10 -= length(fraction)

    # odd * 2^power written out in decimal: odd * 5^-power * 10^power when power < 0.
    exact = sprintf("%d", odd)
    for (i = 0; i < power; i++) exact = times(exact, 2)
    for (i = 0; i > power; i--) exact = times(exact, 5)
    return compareDecimal(mantissa, exp10, exact, power < 0 ? power : 0)
}

# The float nearest the decimal text, as a double; "inf" past the float range.
function toFloat(text,    x, magnitude, e, power, ulp, q, whole, rest, up, unsigned, c, result) {
    if (text in floatOf)
        return floatOf[text]
    x = text + 0
    if (x == 0) {
        # -0 and 0 are equal floats, so they weld.
        floatOf[text] = 0
        return 0
    }
    magnitude = x < 0 ? -x : x
    e = int(log(magnitude) / log(2))
    power = 2 ^ e
    while (power > magnitude) { e--; power = 2 ^ e }
    while (power * 2 <= magnitude) { e++; power *= 2 }
    # Below 2^-126 floats are subnormal: the spacing stays 2^-149.
    if (e < -126)
        e = -126
    ulp = 2 ^ (e - 23)
    q = magnitude / ulp
    whole = int(q)
    rest = q - whole
    up = rest > 0.5
    if (rest == 0.5) {
        tieCount++
        unsigned = text
        sub(/^[-+]/, "", unsigned)
        c = compareDyadic(unsigned, 2 * whole + 1, e - 24)
        up = c > 0 || (c == 0 && whole % 2 == 1)
    }
    result = (whole + up) * ulp
    if (result >= FLOAT_LIMIT)
        result = "inf"
    else if (x < 0)
        result = -result
    floatOf[text] = result
    return result
}

{
    line = $0
    sub(/\r$/, "", line)
    if ((hash = index(line, "#")) > 0)
        line = substr(line, 1, hash - 1)
    n = split(line, t)
    if (n == 0)
        next
}

state == "header" {
    if (t[1] !~ /^(ST)?C?N?OFF$/)
        fail("no OFF header, the file starts with '" t[1] "'")
    state = "counts"
    if (n == 1)
        next
    # The counts may follow the header on its line.
    for (i = 2; i <= n; i++) t[i - 1] = t[i]
    n--
}

state == "counts" {
    if (n < 2 || t[1] !~ /^[0-9]+$/ || t[2] !~ /^[0-9]+$/)
        fail("bad counts line '" line "'")
    vertexTotal = t[1] + 0
    polygonTotal = t[2] + 0
    vertexCount = 0
    polygonCount = 0
    state = vertexTotal > 0 ? "vertices" : (polygonTotal > 0 ? "polygons" : "done")
    next
}

state == "vertices" {
    if (n < 3)
        fail("vertex " vertexCount " has fewer than 3 coordinates")
    key = ""
    for (i = 1; i <= 3; i++) {
        if (t[i] !~ NUMBER)
            fail("vertex " vertexCount " has coordinate '" t[i] "'")
        c[i] = toFloat(t[i])
        if (c[i] == "inf")
            fail("vertex " vertexCount " has coordinate " t[i] ", past the float range")
        key = key sprintf("%.17g ", c[i])
    }
    if (!(key in weldOf)) {
        weldOf[key] = ++weldCount
        px[weldCount] = c[1]
        py[weldCount] = c[2]
        pz[weldCount] = c[3]
    }
    welded[vertexCount++] = weldOf[key]
    if (vertexCount == vertexTotal)
        state = polygonTotal > 0 ? "polygons" : "done"
    next
}

state == "polygons" {
    if (t[1] !~ /^[0-9]+$/)
        fail("polygon " polygonCount " starts with '" t[1] "'")
    m = t[1] + 0
    if (n < m + 1)
        fail("polygon " polygonCount " has " n - 1 " of its " m " indices")
    for (k = 0; k < m; k++) {
        index_ = t[k + 2]
        if (index_ !~ /^[0-9]+$/ || index_ + 0 >= vertexTotal)
            fail("polygon " polygonCount " has index '" index_ "' of " vertexTotal " vertices")
        w[k] = welded[index_ + 0]
    }
    polygonCount++
    if (polygonCount == polygonTotal)
        state = "done"

    # A corner at the position of the one before it, cyclically, is dropped.
    kept = 0
    for (k = 0; k < m; k++)
        if (w[k] != w[(k + m - 1) % m])
            corner[kept++] = w[k]
    if (kept < 3) {
        degenerate++
        next
    }
    polygons++

    for (k = 0; k < kept; k++) {
        a = corner[k]
        b = corner[(k + 1) % kept]
        used[a] = 1
        # Undirected key; forward counts the uses that run from the smaller position.
        if (a < b) {
            edge = a " " b
            forward[edge]++
        } else
            edge = b " " a
        uses[edge]++
    }

    # The polygon fanned from its first corner: each triangle adds a . (b x c).
    a = corner[0]
    for (k = 1; k + 1 < kept; k++) {
        b = corner[k]
        d = corner[k + 1]
        cx = py[b] * pz[d] - pz[b] * py[d]
        cy = pz[b] * px[d] - px[b] * pz[d]
        cz = px[b] * py[d] - py[b] * px[d]
        volume6 += px[a] * cx + py[a] * cy + pz[a] * cz
    }
    next
}

# Anything after the last polygon is not part of the mesh.
state == "done" { next }

END {
    if (failed)
        exit 2
    if (state == "header")
        fail("no OFF header")
    if (state == "counts")
        fail("no counts line")
    if (state != "done")
        fail("truncated: " vertexCount " of " vertexTotal " vertices, " polygonCount " of " \
             polygonTotal " polygons")

    vertices = 0
    for (p in used) vertices++
    edges = 0
    open = 0
    nonManifold = 0
    inconsistent = 0
    for (edge in uses) {
        edges++
        if (uses[edge] == 1)
            open++
        else if (uses[edge] >= 3)
            nonManifold++
        else if (forward[edge] != 1)
            inconsistent++
    }
    closed = open == 0 && nonManifold == 0 && inconsistent == 0
    orientation = "none"
    if (closed && volume6 > 0)
        orientation = "outward-ccw"
    if (closed && volume6 < 0)
        orientation = "outward-cw"

    printf "file: %s\n", FILENAME
    printf "polygons: %d\n", polygons
    printf "degenerate polygons dropped: %d\n", degenerate
    printf "vertices: %d\n", vertices
    printf "edges: %d\n", edges
    printf "open edges: %d\n", open
    printf "non-manifold edges: %d\n", nonManifold
    printf "inconsistent edges: %d\n", inconsistent
    printf "closed: %s\n", closed ? "yes" : "no"
    printf "orientation: %s\n", orientation
    printf "euler characteristic: %d\n", vertices - edges + polygons
    if (DEBUG_TIES)
        printf "ties: %d\n", tieCount >"/dev/stderr"
}
