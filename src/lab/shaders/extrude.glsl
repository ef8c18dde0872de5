#version 330 core
// What the volume's two vertex shaders share: how a polygon stands to the light, and where a
// point's shadow ends. Written within GLSL ES 3.00: no geometry shader, no fixed-function
// state; only attributes, uniforms and the vertex and instance numbers.

precision highp float;

// The scene's view and projection in one, world space to clip space, the very matrix the
// scene is drawn with: the light cap then lands on the scene's own depths.
uniform mat4 uViewProjection;
// The light, in world space, the space every vertex is given in.
uniform vec3 uLight;
// 1 for a set of sheets, 0 for a closed mesh.
uniform int uSheets;
// 1 when the volume ends on the plane y = uClampY instead of reaching infinity.
uniform int uClamped;
uniform float uClampY;

// How polygon plane (n.x, n.y, n.z, d) stands to the light. A closed mesh has two answers: 1
// when the light lies strictly on its outward side, 0 otherwise. A sheet has three: +1 on its
// counter-clockwise side, -1 on the other, 0 in its plane, where it casts nothing.
float sideOf(vec4 plane)
{
    float d = dot(plane.xyz, uLight) + plane.w;
    if (uSheets == 1)
    {
        return sign(d);
    }
    return d > 0.0 ? 1.0 : 0.0;
}

// Where the shadow of point p ends, in homogeneous coordinates. To infinity: the direction
// p - light with w = 0, which the projection takes to the vanishing point of that direction,
// so the volume is closed however far away the eye looks. Clamped: the point where the ray from
// the light through p meets y = uClampY, an ordinary point (w = 1), found from p by the same
// steps the fixed path takes, so nothing cancels with a light far away.
vec4 farEnd(vec3 p)
{
    if (uClamped == 0)
    {
        return vec4(p - uLight, 0.0);
    }
    float s = (p.y - uClampY) / (uLight.y - p.y);
    return vec4(p.x + (p.x - uLight.x) * s, uClampY, p.z + (p.z - uLight.z) * s, 1.0);
}

// A vertex of a primitive the light does not cast: every corner lands here, so the triangle
// has no area and the rasteriser drops it.
const vec4 nowhere = vec4(0.0, 0.0, 0.0, 1.0);
