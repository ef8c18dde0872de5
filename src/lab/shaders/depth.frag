#version 330 core
// The shadow map's fragments write nothing but their depth.

precision highp float;
precision highp int;

void main()
{
}
