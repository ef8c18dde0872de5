#!/usr/bin/env bash
# Writes the seed inputs of edge_fuzz (byte layout at the top of edge_fuzz.cpp): the program's
# cube and the small meshes whose lists are known by hand. seed NAME COUNTS FACE...
set -euo pipefail
cd "$(dirname "$0")/corpus"
seed() {
    local name=$1
    shift
    printf '%b' "$@" >"$name"
}
seed cube '\x06\x04' '\x00\x03\x02\x01' '\x04\x05\x06\x07' '\x00\x01\x05\x04' '\x01\x02\x06\x05' \
    '\x02\x03\x07\x06' '\x03\x00\x04\x07'
seed open-quad '\x01\x04' '\x00\x01\x02\x03'
seed two-triangles '\x02\x03' '\x00\x01\x02' '\x02\x01\x03'
# The third face runs along 0-1 as the first does and still takes the second wing.
seed non-manifold '\x03\x03' '\x00\x01\x02' '\x01\x00\x03' '\x00\x01\x04'
# The second corner runs the first corner's pair backwards.
seed two-corner-face '\x01\x02' '\x05\x06'
# -1 from the table, which a wing cannot tell from "no second face".
seed negative-indices '\x02\x03' '\xff\x01\x02' '\x02\x01\xff'
seed no-faces '\x00\x04' '\x00\x01\x02\x03'
seed no-corners '\x05\x00' '\x00\x01\x02\x03'
# Counts that make no face, with an empty table: nothing may be read, and no face's offset
# computed (for 3 faces of INT_MIN corners it would overflow).
seed few-faces-min-corners '\x03\xfa'
seed many-faces-no-corners '\xfe\xf0'
seed no-faces-max-corners '\x00\xfd'
# A triangle whose three corners are one vertex, with a byte beyond the table (found by the
# fuzzer once; it runs cleanly now).
seed one-corner-three-times '\x01\x03' '\x02\x02\x3a' '\x01'
