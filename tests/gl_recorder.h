// A stand-in for the GL, GLU and GLUT entry points the program calls: each call is recorded
// as text, e.g. "glBegin(GL_QUADS)" or "glColor3f(1,0,0)", floats in their shortest exact form.
#pragma once

#include "scene/scene.h"

#include <string>
#include <vector>

// Every call since the last clearGlCalls(), in order.
const std::vector<std::string>& glCalls();

// The exact vertices passed to glVertex3f and glVertex3fv since the last clearGlCalls().
const std::vector<Vec3>& glVertices();

void clearGlCalls();

// Called with each call's text as it is recorded (nullptr: none), to look at program state at
// the moment of a call.
void setGlCallObserver(void (*observer)(const std::string& call));

// The recorded calls with each drawing of the scene (glLoadIdentity() through
// glFrontFace(GL_CCW)) folded into "<scene>" and each shadow volume batch (glBegin(GL_QUADS),
// glColor3f(1,0,0) through glEnd()) into "<volume: N vertices, light at X,Y,Z>": the point
// the quads' extruded sides run out from, worked out from the vertices alone and rounded to
// 1e-4 (-4,7,4.5 for light 0 at its start), so the summary shows whose volume was drawn.
// "<volume: 0 vertices>" for an empty batch; "quads from several lights" or "not a volume"
// in place of the light when the quads do not share one.
std::vector<std::string> glCallsFolded();

// The recorded calls whose text starts with prefix, e.g. "glEnable(".
std::vector<std::string> glCallsStartingWith(const std::string& prefix);
