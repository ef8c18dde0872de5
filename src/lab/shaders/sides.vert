// The volume's sides, extruded on the GPU. Each edge of the mesh is uploaded once, as one
// instance carrying both its corners and the planes of the (at most two) polygons along it;
// this shader runs 6 times per edge, the two triangles of a quad (12, two quads, on sheets),
// and decides from the light alone whether the edge casts a side, which way it turns, and
// whether it casts two. (Indexed, 4 corners a quad, was slower on llvmpipe in one measured run.)
//
//  1. Each polygon along the edge tells how it stands to the light (sideOf).
//  2. The edge's multiplicity m is the sum of turn * side over its polygons, turn +1 where the
//     polygon runs v0 -> v1, -1 where it runs v1 -> v0. On a closed mesh (sides 1 or 0) m is
//     +-1 exactly on the silhouette, where one polygon faces the light and the other does not;
//     on sheets every polygon is wound towards the light first, and m runs from -2 to 2.
//  3. |m| copies of the side are drawn, wound by the sign of m: a then b as the lit polygon
//     runs, so the quad a, far(a), far(b), b turns counter-clockwise seen from outside the
//     volume; the copies the edge does not cast, and every edge off the silhouette, collapse.
//  4. The quad's near corners stay where the mesh has them; its far corners go to farEnd, at
//     infinity (w = 0) or on the clamp plane.

layout(location = 0) in vec3 aV0;
layout(location = 1) in vec3 aV1;
layout(location = 2) in vec4 aPlaneA;
layout(location = 3) in vec4 aPlaneB;
// How polygons A and B run along the edge: +1 v0 -> v1, -1 v1 -> v0, 0 no polygon.
layout(location = 4) in vec2 aTurns;

invariant gl_Position;

void main()
{
    float m = aTurns.x * sideOf(aPlaneA) + aTurns.y * sideOf(aPlaneB);
    int copy = gl_VertexID / 6;
    if (abs(m) < float(copy) + 0.5)
    {
        gl_Position = nowhere;
        return;
    }
    vec3 a = m > 0.0 ? aV0 : aV1;
    vec3 b = m > 0.0 ? aV1 : aV0;

    // The quad's two triangles, a far(a) far(b) and a far(b) b: corners 0 1 2 0 2 3.
    int k = gl_VertexID - 6 * copy;
    int corner = k < 3 ? k : (k == 3 ? 0 : k - 2);
    if (corner == 0)
    {
        gl_Position = uViewProjection * vec4(a, 1.0);
    }
    else if (corner == 1)
    {
        gl_Position = uViewProjection * farEnd(a);
    }
    else if (corner == 2)
    {
        gl_Position = uViewProjection * farEnd(b);
    }
    else
    {
        gl_Position = uViewProjection * vec4(b, 1.0);
    }
}
