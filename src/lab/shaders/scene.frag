#version 330 core
// The scene's fragments: the colour the vertex shader lit for the face the rasteriser saw;
// for the mask, white where that face turns from the light; for a shadow map's test, only the
// fragments the map shadows: those behind the map's nearest depth, less the bias.

precision highp float;
precision highp int;

uniform int uMode;
uniform sampler2D uShadowMap;
// The depth bias of the shadow map's compare, in the map's window depth (0 to 1).
uniform float uShadowBias;

in vec4 vFront;
in vec4 vBack;
flat in float vLightSide;
in vec4 vLightClip;

layout(location = 0) out vec4 fragColour;

void main()
{
    if (uMode == 2)
    {
        bool facesLight = gl_FrontFacing ? vLightSide > 0.0 : vLightSide < 0.0;
        fragColour = facesLight ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(1.0);
        return;
    }
    if (uMode == 3)
    {
        // Behind the light, or outside its map, nothing the map holds can shadow it; nor
        // where the map saw no caster (its cleared depth of 1).
        vec3 p = vLightClip.xyz / vLightClip.w * 0.5 + 0.5;
        bool inMap = vLightClip.w > 0.0 && all(greaterThanEqual(p.xy, vec2(0.0))) &&
                     all(lessThanEqual(p.xy, vec2(1.0)));
        float nearest = inMap ? texture(uShadowMap, p.xy).r : 1.0;
        if (!(nearest < 1.0 && nearest < p.z - uShadowBias))
        {
            discard;
        }
        fragColour = vec4(0.0);
        return;
    }
    fragColour = gl_FrontFacing ? vFront : vBack;
}
