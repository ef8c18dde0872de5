#version 330 core
// The shadow map's pass: the mesh from the light, depth alone.

precision highp float;

layout(location = 0) in vec3 aPosition;

uniform mat4 uLightViewProjection;

void main()
{
    gl_Position = uLightViewProjection * vec4(aPosition, 1.0);
}
