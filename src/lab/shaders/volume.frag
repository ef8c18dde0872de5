#version 330 core
// The volume's fragments: the counting passes write only the stencil (colour writes off);
// the views that show a volume draw it in one colour.

precision highp float;
precision highp int;

uniform vec4 uColour;

layout(location = 0) out vec4 fragColour;

void main()
{
    fragColour = uColour;
}
