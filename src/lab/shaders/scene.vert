#version 330 core
// The scene's vertices: the floor and the mesh in world space, lit per vertex as the fixed
// pipeline lights them, so a frame of one pipeline can be held against the other.
//
// The fixed path's light: a point light with a diffuse colour and no ambient or specular
// term, no attenuation, on a white-ambient material of the default diffuse 0.8. Per vertex,
// max(n . l, 0) times the light's diffuse times 0.8, clamped to [0, 1], with l the unit vector
// from the vertex to the light and n the polygon's unit normal as given. A sheet seen from its
// back is lit by -n (two-sided lighting): both colours are made here and the fragment shader
// takes the one of the face the rasteriser saw.

precision highp float;

layout(location = 0) in vec3 aPosition;
// The polygon's outward plane: its normal n, then d with n . p + d = 0.
layout(location = 2) in vec4 aPlane;

uniform mat4 uViewProjection;
// 0 the ambient pass, 1 one light's diffuse term, 2 white where the face seen turns from the
// light (the mask's test), 3 the fragments one light's shadow map shadows.
uniform int uMode;
uniform vec3 uLight;
// The light's diffuse colour times the material's.
uniform vec3 uDiffuse;
uniform vec4 uAmbient;
// The light's projection for its shadow map (uMode 3).
uniform mat4 uLightViewProjection;

out vec4 vFront;
out vec4 vBack;
// plane . light: the mask's test of which way the polygon turns.
flat out float vLightSide;
out vec4 vLightClip;

invariant gl_Position;

void main()
{
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
    vLightSide = dot(aPlane.xyz, uLight) + aPlane.w;
    vLightClip = uLightViewProjection * vec4(aPosition, 1.0);
    if (uMode == 0)
    {
        vFront = uAmbient;
        vBack = uAmbient;
        return;
    }
    vec3 l = normalize(uLight - aPosition);
    float facing = dot(aPlane.xyz, l);
    vFront = vec4(clamp(uDiffuse * max(facing, 0.0), 0.0, 1.0), 1.0);
    vBack = vec4(clamp(uDiffuse * max(-facing, 0.0), 0.0, 1.0), 1.0);
}
