// The volume's caps, from the mesh's own triangles, the very corners the scene is drawn from.
// The light cap is each polygon facing the light where it stands, so it covers the scene's
// pixels at the scene's depths; the dark cap is each polygon's image at farEnd, at infinity or
// on the clamp plane. One draw takes the polygons of one side (uWantSide) to one cap (uFar):
//
//  - a closed mesh: the light cap from the polygons facing the light (side 1), the dark cap
//    from those facing away (side 0), each in its own winding, which faces out of the volume;
//  - sheets: every polygon gives both caps. Wound towards the light first, a polygon facing
//    away (side -1) gives its light cap in the other winding, and one facing the light (+1)
//    its dark cap in the other winding: the caller turns the front face for those draws.
//
// A triangle of any other side collapses to a point and is dropped.

layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aPlane;

// 0 the light cap, 1 the dark cap.
uniform int uFar;
uniform float uWantSide;

invariant gl_Position;

void main()
{
    if (sideOf(aPlane) != uWantSide)
    {
        gl_Position = nowhere;
        return;
    }
    // The light cap's expression is the scene shader's, so it rasterises to the same depths.
    gl_Position = uViewProjection * (uFar == 1 ? farEnd(aPosition) : vec4(aPosition, 1.0));
}
