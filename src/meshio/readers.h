// The readers of our own, one file each, and their recognisers: every number is parsed to
// the nearest float, so equal floats are equal positions whatever their text. Each reader
// takes a whole file's bytes and returns false with a reason when they are malformed,
// truncated, not text where text is due, hold a coordinate that is not finite or an index out
// of range.
#pragma once

#include "meshio/formats.h"

// OFF: "OFF" (or COFF, NOFF, STOFF and their mixes, whose extra values after a position's
// coordinates are ignored) after any number of '#' comments and blank lines, the counts
// "V F E", V positions, then F polygons "n i0 ... i(n-1)" (anything after the indices, such
// as a colour, is ignored), with '#' comments and blank lines anywhere.
bool parseOff(std::string_view text, RawPolygons& raw, std::string& reason);
// The header's polygon count ("3 0 1 2\n", 8 bytes, the smallest polygon).
long long declaredOffPolygons(std::string_view head, long long fileBytes);
// Certain when the first word past comments and blank lines is an OFF header.
Evidence recogniseOff(std::string_view bytes, const std::string& extension);

// OBJ: "v x y z" positions and "f" polygons of 1-based or negative (relative) indices, each
// corner "i", "i/t", "i//n" or "i/t/n"; lines of other kinds (normals, groups, materials,
// lines) are skipped, and no material file is read.
bool parseObj(std::string_view text, RawPolygons& raw, std::string& reason);

// PLY, ASCII (one element's item a line) or binary either way round: the "vertex" element's
// x, y and z, the "face" element's vertex_indices (or vertex_index) list; other elements and
// properties are skipped.
bool parsePly(std::string_view bytes, RawPolygons& raw, std::string& reason);
// The "face" element's count (each face a byte at least).
long long declaredPlyPolygons(std::string_view head, long long fileBytes);
// Certain on the "ply" magic line.
Evidence recognisePly(std::string_view bytes, const std::string& extension);

// STL, binary when its size is its facet count's, else ASCII ("solid ... endsolid", facets of
// exactly 3 vertices, keywords in any case); a text that is neither is refused as such.
bool parseStl(std::string_view bytes, RawPolygons& raw, std::string& reason);
// A binary STL's facet count, where fileBytes is exactly that many facets'.
long long declaredStlPolygons(std::string_view head, long long fileBytes);
// Likely for a binary STL's size (unless the name is another format's) or an ASCII STL's
// "solid" and "facet" in any case.
Evidence recogniseStl(std::string_view bytes, const std::string& extension);
