// glBegin, glEnd, glColor3f and glVertex3fv as a sink, in place of the real GL.
#include "gl_sink.h"

#include <GL/gl.h>

GlSink glSink;

extern "C"
{
    void APIENTRY glBegin(GLenum mode)
    {
        glSink.sum += double(mode);
        glSink.batches++;
    }

    void APIENTRY glEnd() {}

    void APIENTRY glColor3f(GLfloat r, GLfloat g, GLfloat b) { glSink.sum += double(r) + g + b; }

    void APIENTRY glVertex3fv(const GLfloat* v)
    {
        glSink.sum += double(v[0]) + v[1] + v[2];
        glSink.vertices++;
    }
}
