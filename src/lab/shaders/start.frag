#version 330 core
// The near-plane start's fragments: counted (by the stencil) only where the polygon's point
// lies on the light's side of the near plane, uClipPlane . (p, 1) >= 0, as the fixed path
// cuts it. A clip plane of the GL's would be taken through the inverse of a projection that
// has none.

precision highp float;
precision highp int;

uniform vec4 uClipPlane;

in vec3 vWorld;

layout(location = 0) out vec4 fragColour;

void main()
{
    if (dot(uClipPlane.xyz, vWorld) + uClipPlane.w < 0.0)
    {
        discard;
    }
    fragColour = vec4(0.0);
}
