// The application shell: the global scene state, start-up, the GLUT callbacks and the
// light animation.
#pragma once

#include "app/passes.h"
#include "app/state.h"

// glutInit with the command line, then the program's one window: 600 x 600, RGBA, double
// buffer, depth and stencil, titled "Umbrascope  v0.9". Its context becomes current. A window
// that got no stencil bits ends the process: one line on stderr, exit status 1.
void openWindow(int* argc, char** argv);

// One-time set-up, with a current GL context and before the main loop: fixed GL state,
// light colours, the start of the scene state and the cube's edge list (printed).
void initScene();

// Draws one frame into the back buffer: clear, ambient pass, additive shadowed light passes.
void renderFrame();

// The display callback: renderFrame, then the buffer swap, a flush and the frame accounting.
void display();

// The reshape callback: viewport and projection for the new size; leaves GL_MODELVIEW current.
void reshape(int width, int height);

// Counts the frame and, more than 1000 ms after the last update, shows the count in the title.
void countFrame();

// One animation step: light 1 turns 0.02 rad on its orbit, light 0 moves by light0Speed.
void animateLights();

// The idle callback: an animation step when more than 10 ms have passed, then a frame.
void idle();

// The keyboard callback: '1' and '2' switch the lights; every key prints the light states.
void keyboard(unsigned char key, int x, int y);
