// The volume's caps, from the mesh's own triangles, the very corners the scene is drawn from,
// in one draw over all of them (two on sheets). The light cap is each polygon facing the
// light where it stands, so it covers the scene's pixels at the scene's depths; the dark cap
// is each polygon's image at farEnd, at infinity or on the clamp plane.
//
//  - A closed mesh: a polygon facing the light (side 1) stays as the light cap, one facing
//    away (side 0) goes to the dark cap, each in its own winding, which faces out of the
//    volume: the light cap towards the light, the dark cap away from it.
//  - Sheets: every polygon gives both caps, wound towards the light first. The first draw
//    keeps the polygons facing the light (+1) as light caps and sends those facing away (-1)
//    to the dark cap, all in their own winding, as on a closed mesh. The second (uTurned 1),
//    with the caller's front face turned, sends the polygons facing the light to the dark cap
//    and keeps those facing away as light caps: both in the other winding.
//
// A polygon in the light's plane (side 0 on sheets) casts nothing: it collapses to a point.

layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aPlane;

uniform int uTurned;
// 1: the light cap alone (depth-pass from the light, the near plane inside the solid).
uniform int uLightCapOnly;

invariant gl_Position;

void main()
{
    float side = sideOf(aPlane);
    float lightCap = uTurned == 1 ? -1.0 : 1.0;
    float darkCap = uLightCapOnly == 1 ? 2.0 : uSheets == 1 ? -lightCap : 0.0;
    if (side == lightCap)
    {
        // The scene shader's very expression, so it rasterises to the same depths.
        gl_Position = uViewProjection * vec4(aPosition, 1.0);
    }
    else if (side == darkCap)
    {
        gl_Position = uViewProjection * farEnd(aPosition);
    }
    else
    {
        gl_Position = nowhere;
    }
}
