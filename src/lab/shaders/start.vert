// Depth-pass from the light: the near-plane start. Each polygon the light's volume counts as a
// light cap (a closed mesh's polygons facing the light, every sheet not in a plane through it)
// is drawn through the projection from the light onto the camera's near plane (uStart, world to
// clip: near_start.h's M), so it covers the pixels whose near-plane points it hides from the
// light, and each such pixel counts 1 up: the volumes that point lies in. Only the part of the
// polygon between the light and the near plane counts; the fragment shader keeps it, from the
// world point each fragment stands for.

layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aPlane;

uniform mat4 uStart;

// The polygon's point, interpolated through the projection: the world point behind the pixel.
out vec3 vWorld;

void main()
{
    float side = sideOf(aPlane);
    if (side == 0.0)
    {
        gl_Position = nowhere;
        return;
    }
    vWorld = aPosition;
    gl_Position = uStart * vec4(aPosition, 1.0);
}
