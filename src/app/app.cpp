// Start-up, the frame driver and the GLUT callbacks.
#include "app/app.h"

#include "app/tick.h"
#include "shadow/edge.h"

#include <GL/glut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

void openWindow(int* argc, char** argv)
{
    // The command line is GLUT's alone.
    glutInit(argc, argv);
    // The stencil buffer holds the shadow counts; depth decides what the passes touch.
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(600, 600);
    // The only window: it stays current, so its identifier is not kept.
    glutCreateWindow("Umbrascope  v0.9");

    // A GLUT may fall back to a visual without stencil when none with it exists: every
    // counting pass would then pass, and the program would draw no shadow and say nothing.
    // Asked of GLUT, not GL, so the frames' GL calls stay the same.
    if (glutGet(GLUT_WINDOW_STENCIL_SIZE) <= 0)
    {
        std::fprintf(stderr, "umbrascope: the window has no stencil buffer, which the shadows "
                             "need; no visual with stencil bits was found\n");
        std::exit(1);
    }
}

void initScene()
{
    glClearColor(0.33f, 0.225f, 0.0f, 1.0f);
    glClearStencil(0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    // Enabled once and never disabled; the passes rely on all three.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);

    glClearDepth(1.0);

    lightPositions[0] = {-4.0f, 7.0f, 4.5f};
    lightEnabled[0] = true;
    lightPositions[1] = {-4.0f, 8.0f, 4.0f};
    lightEnabled[1] = true;
    light0Speed = 0.2f;
    light1Angle = 0.0f;
    frameCount = 0;

    // One reading starts both the animation and the frame-rate clock.
    lastAnimTick = lastFpsTick = tickCount();

    // Light 1 reuses the array: its alpha 1.0 is carried over from light 0's colour.
    GLfloat colour[4] = {0.8f, 0.2f, 0.2f, 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
    colour[0] = 0.1f;
    colour[1] = 0.1f;
    colour[2] = 0.9f;
    glLightfv(GL_LIGHT1, GL_DIFFUSE, colour);

    // The list shares the records the builder made; they live for the whole run.
    sceneEdges = buildEdgeList(cubeFaces[0], 6, 4);
    std::printf(" listlength is : %i\n", int(sceneEdges.size()));
    for (const Edge* edge : sceneEdges)
    {
        edge->print();
    }
}

void renderFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // Ambient pass: no light is enabled yet. It fills the depth buffer the shadow passes
    // test against and leaves the scene's modelview current for them.
    drawScene();

    // Each lit pass adds its colour to what the frame holds.
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);

    renderShadowedLights();

    glDisable(GL_BLEND);
}

void display()
{
    renderFrame();

    glutSwapBuffers();
    glFlush();

    countFrame();
}

void reshape(int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);

    // Guards only the division; the viewport above keeps the height as received.
    if (height == 0)
    {
        height = 1;
    }
    const float aspect = float(width) / float(height);
    gluPerspective(60.0, aspect, 0.1, 30.0);

    // drawScene loads the modelview without selecting a matrix mode of its own.
    glMatrixMode(GL_MODELVIEW);
}

void countFrame()
{
    frameCount++;

    const std::uint32_t now = tickCount();
    if (elapsedMoreThan(now, lastFpsTick, 1000))
    {
        lastFpsTick = now;
        std::snprintf(titleBuffer, sizeof titleBuffer, "Umbrascope  v0.9 - fps : %i", frameCount);
        glutSetWindowTitle(titleBuffer);
        frameCount = 0;
    }
}

void animateLights()
{
    // The wrap takes off 6.28, not 2 pi, exactly as the animation was tuned.
    light1Angle = float(double(light1Angle) + 0.02);
    if (double(light1Angle) > 6.28)
    {
        light1Angle = float(double(light1Angle) - 6.28);
    }

    // Not clamped: the step that crosses a bound stays beyond it, the next one comes back.
    lightPositions[0].y = lightPositions[0].y + light0Speed;
    if (lightPositions[0].y > 10.0f)
    {
        light0Speed = -0.2f;
    }
    else if (lightPositions[0].y < 4.0f)
    {
        light0Speed = 0.2f;
    }

    const double angle = light1Angle;
    lightPositions[1].x = float(5.0 * std::cos(angle));
    lightPositions[1].z = float(5.0 * std::sin(angle));
}

void idle()
{
    // Fixed steps, none made up: the lights advance at most once per 11 ms.
    const std::uint32_t now = tickCount();
    if (elapsedMoreThan(now, lastAnimTick, 10))
    {
        animateLights();
        lastAnimTick = now;
    }

    display();
}

void keyboard(unsigned char key, int, int)
{
    if (key == '1')
    {
        lightEnabled[0] = !lightEnabled[0];
    }
    else if (key == '2')
    {
        lightEnabled[1] = !lightEnabled[1];
    }
    std::printf(" light0 is %i, light1 is %i\n", int(lightEnabled[0]), int(lightEnabled[1]));
}
