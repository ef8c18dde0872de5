// Records the program's GL, GLU and GLUT calls instead of drawing.
#include "gl_recorder.h"

#include <GL/glut.h>

#include <charconv>
#include <cstdio>
#include <map>

namespace
{
std::vector<std::string> calls;
std::vector<Vec3> vertices;
void (*callObserver)(const std::string&) = nullptr;

std::string name(GLenum e)
{
    static const std::map<GLenum, std::string> names = {
        {GL_QUADS, "GL_QUADS"},
        {GL_CW, "GL_CW"},
        {GL_CCW, "GL_CCW"},
        {GL_FRONT, "GL_FRONT"},
        {GL_BACK, "GL_BACK"},
        {GL_KEEP, "GL_KEEP"},
        {GL_INCR, "GL_INCR"},
        {GL_DECR, "GL_DECR"},
        {GL_ALWAYS, "GL_ALWAYS"},
        {GL_EQUAL, "GL_EQUAL"},
        {GL_LEQUAL, "GL_LEQUAL"},
        {GL_LESS, "GL_LESS"},
        {GL_ONE, "GL_ONE"},
        {GL_BLEND, "GL_BLEND"},
        {GL_LIGHTING, "GL_LIGHTING"},
        {GL_LIGHT0, "GL_LIGHT0"},
        {GL_LIGHT1, "GL_LIGHT1"},
        {GL_DEPTH_TEST, "GL_DEPTH_TEST"},
        {GL_STENCIL_TEST, "GL_STENCIL_TEST"},
        {GL_CULL_FACE, "GL_CULL_FACE"},
        {GL_POSITION, "GL_POSITION"},
        {GL_DIFFUSE, "GL_DIFFUSE"},
        {GL_PROJECTION, "GL_PROJECTION"},
        {GL_MODELVIEW, "GL_MODELVIEW"},
        {GL_PERSPECTIVE_CORRECTION_HINT, "GL_PERSPECTIVE_CORRECTION_HINT"},
        {GL_NICEST, "GL_NICEST"},
    };
    const auto found = names.find(e);
    if (found != names.end())
    {
        return found->second;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", e);
    return hex;
}

std::string mask(GLbitfield bits)
{
    std::string text;
    const std::pair<GLbitfield, const char*> known[] = {
        {GL_COLOR_BUFFER_BIT, "GL_COLOR_BUFFER_BIT"},
        {GL_DEPTH_BUFFER_BIT, "GL_DEPTH_BUFFER_BIT"},
        {GL_STENCIL_BUFFER_BIT, "GL_STENCIL_BUFFER_BIT"}};
    for (const auto& [bit, label] : known)
    {
        if (bits & bit)
        {
            text += (text.empty() ? "" : "|") + std::string(label);
            bits &= ~bit;
        }
    }
    if (bits || text.empty())
    {
        text += (text.empty() ? "" : "|") + std::to_string(bits);
    }
    return text;
}

// Shortest text that reads back to the same value, so recorded numbers are exact.
template <typename T> std::string num(T value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string boolean(GLboolean b) { return b ? "GL_TRUE" : "GL_FALSE"; }

template <typename... T> void record(const char* function, const T&... args)
{
    std::string text = function;
    text += '(';
    bool first = true;
    ((text += (first ? "" : ","), text += args, first = false), ...);
    text += ')';
    calls.push_back(text);
    if (callObserver)
    {
        callObserver(text);
    }
}
} // namespace

const std::vector<std::string>& glCalls() { return calls; }

const std::vector<Vec3>& glVertices() { return vertices; }

void clearGlCalls()
{
    calls.clear();
    vertices.clear();
}

void setGlCallObserver(void (*observer)(const std::string& call)) { callObserver = observer; }

std::vector<std::string> glCallsFolded()
{
    std::vector<std::string> folded;
    for (size_t i = 0; i < calls.size(); i++)
    {
        if (calls[i] == "glLoadIdentity()" && i + 1 < calls.size() &&
            calls[i + 1].compare(0, 10, "gluLookAt(") == 0)
        {
            while (i < calls.size() && calls[i] != "glFrontFace(GL_CCW)")
            {
                i++;
            }
            folded.push_back("<scene>");
        }
        else if (calls[i] == "glBegin(GL_QUADS)" && i + 1 < calls.size() &&
                 calls[i + 1] == "glColor3f(1,0,0)")
        {
            int vertexCount = 0;
            for (i += 2; i < calls.size() && calls[i] != "glEnd()"; i++)
            {
                vertexCount++;
            }
            folded.push_back("<volume: " + std::to_string(vertexCount) + " vertices>");
        }
        else
        {
            folded.push_back(calls[i]);
        }
    }
    return folded;
}

std::vector<std::string> glCallsStartingWith(const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& call : calls)
    {
        if (call.compare(0, prefix.size(), prefix) == 0)
        {
            found.push_back(call);
        }
    }
    return found;
}

extern "C"
{
    void APIENTRY glBegin(GLenum mode) { record("glBegin", name(mode)); }
    void APIENTRY glEnd() { record("glEnd"); }
    void APIENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z)
    {
        record("glVertex3f", num(x), num(y), num(z));
        vertices.push_back({x, y, z});
    }
    void APIENTRY glVertex3fv(const GLfloat* v)
    {
        record("glVertex3fv", num(v[0]), num(v[1]), num(v[2]));
        vertices.push_back({v[0], v[1], v[2]});
    }
    void APIENTRY glNormal3f(GLfloat x, GLfloat y, GLfloat z)
    {
        record("glNormal3f", num(x), num(y), num(z));
    }
    void APIENTRY glColor3f(GLfloat r, GLfloat g, GLfloat b)
    {
        record("glColor3f", num(r), num(g), num(b));
    }
    void APIENTRY glLoadIdentity() { record("glLoadIdentity"); }
    void APIENTRY glMatrixMode(GLenum mode) { record("glMatrixMode", name(mode)); }
    void APIENTRY glRotatef(GLfloat a, GLfloat x, GLfloat y, GLfloat z)
    {
        record("glRotatef", num(a), num(x), num(y), num(z));
    }
    void APIENTRY glScalef(GLfloat x, GLfloat y, GLfloat z)
    {
        record("glScalef", num(x), num(y), num(z));
    }
    void APIENTRY glViewport(GLint x, GLint y, GLsizei w, GLsizei h)
    {
        record("glViewport", num(x), num(y), num(w), num(h));
    }
    void APIENTRY glFrontFace(GLenum mode) { record("glFrontFace", name(mode)); }
    void APIENTRY glCullFace(GLenum mode) { record("glCullFace", name(mode)); }
    void APIENTRY glEnable(GLenum cap) { record("glEnable", name(cap)); }
    void APIENTRY glDisable(GLenum cap) { record("glDisable", name(cap)); }
    void APIENTRY glClear(GLbitfield bits) { record("glClear", mask(bits)); }
    void APIENTRY glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
    {
        record("glClearColor", num(r), num(g), num(b), num(a));
    }
    void APIENTRY glClearDepth(GLclampd depth) { record("glClearDepth", num(depth)); }
    void APIENTRY glClearStencil(GLint s) { record("glClearStencil", num(s)); }
    void APIENTRY glHint(GLenum target, GLenum mode) { record("glHint", name(target), name(mode)); }
    void APIENTRY glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a)
    {
        record("glColorMask", boolean(r), boolean(g), boolean(b), boolean(a));
    }
    void APIENTRY glDepthMask(GLboolean flag) { record("glDepthMask", boolean(flag)); }
    void APIENTRY glDepthFunc(GLenum func) { record("glDepthFunc", name(func)); }
    void APIENTRY glStencilFunc(GLenum func, GLint ref, GLuint m)
    {
        record("glStencilFunc", name(func), num(ref), num(m));
    }
    void APIENTRY glStencilOp(GLenum fail, GLenum zfail, GLenum zpass)
    {
        record("glStencilOp", name(fail), name(zfail), name(zpass));
    }
    void APIENTRY glBlendFunc(GLenum s, GLenum d) { record("glBlendFunc", name(s), name(d)); }
    void APIENTRY glLightfv(GLenum light, GLenum pname, const GLfloat* p)
    {
        record("glLightfv", name(light), name(pname), num(p[0]), num(p[1]), num(p[2]), num(p[3]));
    }
    void APIENTRY glFlush() { record("glFlush"); }

    void APIENTRY gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy,
                            GLdouble cz, GLdouble ux, GLdouble uy, GLdouble uz)
    {
        record("gluLookAt", num(ex), num(ey), num(ez), num(cx), num(cy), num(cz), num(ux), num(uy),
               num(uz));
    }
    void APIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
    {
        record("gluPerspective", num(fovy), num(aspect), num(zNear), num(zFar));
    }

    void FGAPIENTRY glutInit(int* argc, char** argv)
    {
        record("glutInit", num(*argc), std::string(argv[0]));
    }
    void FGAPIENTRY glutInitDisplayMode(unsigned int mode)
    {
        record("glutInitDisplayMode", num(mode));
    }
    void FGAPIENTRY glutInitWindowSize(int width, int height)
    {
        record("glutInitWindowSize", num(width), num(height));
    }
    int FGAPIENTRY glutCreateWindow(const char* title)
    {
        record("glutCreateWindow", std::string(title));
        return 1;
    }
    void FGAPIENTRY glutSwapBuffers() { record("glutSwapBuffers"); }
    void FGAPIENTRY glutSetWindowTitle(const char* title)
    {
        record("glutSetWindowTitle", std::string(title));
    }
    // A query, answered as the window asked for (8 stencil bits), not recorded: it changes no
    // state, and the recorded calls stay the commands the program gives.
    int FGAPIENTRY glutGet(GLenum query) { return query == GLUT_WINDOW_STENCIL_SIZE ? 8 : 0; }
}
