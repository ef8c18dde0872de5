// Records the program's GL, GLU and GLUT calls instead of drawing.
#include "gl_recorder.h"

#include <GL/glut.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

namespace
{
// Defines the GL, GLU and GLUT functions themselves, so a program linked with them leaves a list
// of texts instead of a picture. An entry point turns its arguments into strings and hands them to
// one recording function, which appends the finished text to this list and then tells the
// observer, if set. Vertex calls also keep their raw coordinates in a second list. Folding walks
// both lists together and needs them in step, one stored vertex for each glVertex3f or glVertex3fv
// text, so they are filled and cleared together.
std::vector<std::string> calls;
std::vector<Vec3> vertices;
void (*callObserver)(const std::string&) = nullptr;

// Looks the value up by number alone, so enums that share a value share one text. A value not in
// the table comes out as hex of at least four digits, e.g. GL_TRIANGLES as "0x0004"; add a row
// here to have it read by name.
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
        {GL_INCR_WRAP, "GL_INCR_WRAP"},
        {GL_DECR_WRAP, "GL_DECR_WRAP"},
        {GL_FRONT_AND_BACK, "GL_FRONT_AND_BACK"},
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

// Names come out in table order, whatever order the caller combined them in. Bits without a name
// are added as one decimal number: the depth bit with 0x200 gives "GL_DEPTH_BUFFER_BIT|512", and
// no bits at all give "0".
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
            // Taking out each named bit leaves only the unnamed ones for the decimal tail.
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
    // With no precision given, to_chars writes the shortest exact form for the type: 1.0f is "1"
    // and 0.1f is "0.1". The folding compares against "glColor3f(1,0,0)" and so relies on this
    // form.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    // to_chars writes no terminating zero, so the string is built from the two ends.
    return std::string(text, end);
}

// Where the quads of a shadow volume batch come from, read off the quads alone: each quad
// a, a', b', b has its far side pushed away from the light, so the lines a -> a' and b -> b'
// meet at the light, whatever the extrusion distance. Each quad's meeting point is the middle
// of the shortest segment between its two lines, in double. "light at x,y,z" (the quads' mean,
// rounded to 1e-4) when every quad's point lies within 1e-3 of the first's; "quads from
// several lights" or "not a volume" otherwise.
std::string volumeSource(const std::vector<Vec3>& all, std::size_t first, std::size_t count)
{
    // The loop below reads four vertices at a time, so a partial quad or a range past the end is
    // turned away first.
    if (count == 0 || count % 4 != 0 || first + count > all.size())
    {
        return "not a volume";
    }
    auto dot = [](const double* x, const double* y)
    { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    double firstMeet[3] = {}, sum[3] = {};
    for (std::size_t q = first; q < first + count; q += 4)
    {
        const Vec3 &a = all[q], &farA = all[q + 1], &farB = all[q + 2], &b = all[q + 3];
        const double p[3] = {a.x, a.y, a.z}, r[3] = {b.x, b.y, b.z};
        // The subtraction is done in double because p and r are double, which keeps float rounding
        // out of the side directions.
        const double u[3] = {farA.x - p[0], farA.y - p[1], farA.z - p[2]};
        const double v[3] = {farB.x - r[0], farB.y - r[1], farB.z - r[2]};
        const double w[3] = {p[0] - r[0], p[1] - r[1], p[2] - r[2]};
        // Closest points of the lines p + s u and r + t v. For a = (-1,4,0), u = (-1,-1,0), b =
        // (1,4,0), v = (1,-1,0): uu = vv = 2, uv = 0, uw = 2, vw = -2, det = 4, so s = t = -1 and
        // both lines give (0,5,0). The parameters are negative because the light lies behind the
        // near edge.
        const double uu = dot(u, u), uv = dot(u, v), vv = dot(v, v), uw = dot(u, w), vw = dot(v, w);
        const double det = uu * vv - uv * uv;
        // det is uu * vv times the squared sine of the angle between the sides, so the limit
        // depends on the angle and not on the lengths. Written as a negated "greater than", it
        // also catches a side of zero length (0 > 0 is false) and NaN.
        if (!(det > 1e-12 * uu * vv))
        {
            return "not a volume"; // parallel or degenerate sides: no single light
        }
        const double s = (uv * vw - vv * uw) / det, t = (uu * vw - uv * uw) / det;
        for (int k = 0; k < 3; k++)
        {
            const double meet = 0.5 * ((p[k] + s * u[k]) + (r[k] + t * v[k]));
            // The first quad sets the reference point; later ones are compared with it axis by
            // axis, and a NaN counts as a disagreement.
            if (q == first)
            {
                firstMeet[k] = meet;
            }
            else if (!(std::abs(meet - firstMeet[k]) <= 1e-3))
            {
                return "quads from several lights";
            }
            sum[k] += meet;
        }
    }
    std::string text = "light at ";
    for (int k = 0; k < 3; k++)
    {
        char number[64];
        std::snprintf(number, sizeof number, "%.4f", sum[k] / double(count / 4));
        std::string n = number;
        // "%.4f" always writes a decimal point, so the trimming stops there and keeps the zeros of
        // whole numbers: "10.0000" becomes "10." and then "10", "4.5000" becomes "4.5". A tiny
        // negative mean ends as "-0", which is written "0" below.
        n.erase(n.find_last_not_of('0') + 1);
        if (n.back() == '.')
        {
            n.pop_back();
        }
        text += (k ? "," : "") + (n == "-0" ? std::string("0") : n);
    }
    return text;
}

std::string boolean(GLboolean b) { return b ? "GL_TRUE" : "GL_FALSE"; }

// Joins ready-made strings with commas and no spaces; callers convert numbers and enums first. The
// text is the format that the folding and the prefix search match, so a change here must be made
// there too.
template <typename... T> void record(const char* function, const T&... args)
{
    std::string text = function;
    text += '(';
    bool first = true;
    ((text += (first ? "" : ","), text += args, first = false), ...);
    text += ')';
    // Appended before the observer runs, so glCalls() already ends with this call. The observer
    // gets the local string, which stays valid even if the list grows or is cleared meanwhile.
    calls.push_back(text);
    if (callObserver)
    {
        callObserver(text);
    }
}
} // namespace

// A reference to the live list: later calls add to it and clearGlCalls() empties it, so copy it to
// compare two moments.
const std::vector<std::string>& glCalls() { return calls; }

const std::vector<Vec3>& glVertices() { return vertices; }

// Leaves the observer in place; only setGlCallObserver() changes that.
void clearGlCalls()
{
    calls.clear();
    vertices.clear();
}

void setGlCallObserver(void (*observer)(const std::string& call)) { callObserver = observer; }

// Works on a copy and leaves the recording as it is. Calls outside a scene or a volume batch are
// passed through unchanged, in order.
std::vector<std::string> glCallsFolded()
{
    // verticesBefore[i]: how many vertices the calls before call i recorded.
    std::vector<std::size_t> verticesBefore(calls.size() + 1, 0);
    for (size_t i = 0; i < calls.size(); i++)
    {
        // The ten characters compared match both glVertex3f and glVertex3fv, the two calls that
        // store a vertex.
        verticesBefore[i + 1] = verticesBefore[i] + (calls[i].compare(0, 10, "glVertex3f") == 0);
    }
    std::vector<std::string> folded;
    for (size_t i = 0; i < calls.size(); i++)
    {
        // A glLoadIdentity() not directly followed by gluLookAt, such as one for a projection
        // matrix, is kept as an ordinary call.
        if (calls[i] == "glLoadIdentity()" && i + 1 < calls.size() &&
            calls[i + 1].compare(0, 10, "gluLookAt(") == 0)
        {
            // Stops on the closing call, which the outer loop then steps over. If it never comes,
            // the rest of the recording goes into this "<scene>".
            while (i < calls.size() && calls[i] != "glFrontFace(GL_CCW)")
            {
                i++;
            }
            folded.push_back("<scene>");
        }
        else if (calls[i] == "glBegin(GL_QUADS)" && i + 1 < calls.size() &&
                 calls[i + 1] == "glColor3f(1,0,0)")
        {
            i += 2;
            const std::size_t batchStart = i;
            while (i < calls.size() && calls[i] != "glEnd()")
            {
                i++;
            }
            const std::size_t firstVertex = verticesBefore[batchStart];
            // Without a glEnd(), i equals calls.size() here; the extra last entry of
            // verticesBefore makes that a valid index. For a batch whose four vertex calls start
            // at call 2 of a recording, this is verticesBefore[6] - verticesBefore[2] = 4 - 0.
            const std::size_t vertexCount = verticesBefore[i] - firstVertex;
            std::string summary = "<volume: " + std::to_string(vertexCount) + " vertices";
            // volumeSource() would call an empty batch "not a volume", so it is asked only when
            // there are vertices.
            if (vertexCount > 0)
            {
                summary += ", " + volumeSource(vertices, firstVertex, vertexCount);
            }
            folded.push_back(summary + ">");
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
        // An empty prefix matches every call. Include the bracket to pick out one function:
        // "glStencilOp" also finds glStencilOpSeparate, "glStencilOp(" does not.
        if (call.compare(0, prefix.size(), prefix) == 0)
        {
            found.push_back(call);
        }
    }
    return found;
}

// C linkage gives these functions the plain symbol names that the program's GL calls refer to.
extern "C"
{
    void APIENTRY glBegin(GLenum mode) { record("glBegin", name(mode)); }
    void APIENTRY glEnd() { record("glEnd"); }
    void APIENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z)
    {
        record("glVertex3f", num(x), num(y), num(z));
        // Stored after recording, so an observer told of this call does not yet find its vertex in
        // glVertices().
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
    void APIENTRY glStencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass)
    {
        record("glStencilOpSeparate", name(face), name(fail), name(zfail), name(zpass));
    }
    // A query, not recorded: a GL of the version the two-sided methods need.
    const GLubyte* APIENTRY glGetString(GLenum which)
    {
        static const GLubyte version[] = "2.1 recorder";
        return which == GL_VERSION ? version : nullptr;
    }
    void APIENTRY glBlendFunc(GLenum s, GLenum d) { record("glBlendFunc", name(s), name(d)); }
    void APIENTRY glLightfv(GLenum light, GLenum pname, const GLfloat* p)
    {
        // Reads four floats whatever pname is, which suits GL_POSITION and GL_DIFFUSE; a parameter
        // with fewer values would be read past its end.
        record("glLightfv", name(light), name(pname), num(p[0]), num(p[1]), num(p[2]), num(p[3]));
    }
    void APIENTRY glFlush() { record("glFlush"); }

    void APIENTRY gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy,
                            GLdouble cz, GLdouble ux, GLdouble uy, GLdouble uz)
    {
        // These arguments are double, so a float widened by the caller shows its full value: 0.1f
        // is recorded as 0.10000000149011612.
        record("gluLookAt", num(ex), num(ey), num(ez), num(cx), num(cy), num(cz), num(ux), num(uy),
               num(uz));
    }
    void APIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
    {
        record("gluPerspective", num(fovy), num(aspect), num(zNear), num(zFar));
    }

    void FGAPIENTRY glutInit(int* argc, char** argv)
    {
        // Records the count and the program name only, and leaves argc and argv as they were,
        // where GLUT itself removes the options it recognises.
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
        // A fixed non-zero id, as GLUT numbers its windows from 1.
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
