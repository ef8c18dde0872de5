// Compiling and linking the embedded shaders, with errors that name the file and line.
#include "lab/gl/shader_program.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <sstream>

// Turns embedded shader text into linked GL programs and makes a failed build readable.
// buildProgram compiles the vertex stage, then the fragment stage, through compileStage, which
// finds each file's text by exact name with shaderSource and passes a failed compile's log through
// namedLog. Failure at any step returns 0 with reason set, and reason is left untouched on
// success. The GL calls need a current context; the lookup and the log rewriting do not.
const char* shaderSource(const char* name)
{
    for (int k = 0; k < shaderFileCount; k++)
    {
        if (std::strcmp(shaderFiles[k].name, name) == 0)
        {
            return shaderFiles[k].text;
        }
    }
    return nullptr;
}

std::string namedLog(const std::string& log, const std::vector<const char*>& files)
{
    std::istringstream lines(log);
    std::string line, out;
    while (std::getline(lines, line))
    {
        // Mesa writes "S:L(C): ...": string S of the sources, line L within it.
        unsigned string = 0, number = 0;
        int used = 0;
        // %n stores how many characters were read but is not counted in the result, so 2 means
        // both numbers were found. A line without them, or with a string number past the end of
        // files, is copied unchanged.
        if (std::sscanf(line.c_str(), "%u:%u%n", &string, &number, &used) == 2 &&
            string < files.size())
        {
            std::size_t rest = std::size_t(used);
            // For "0:12(5): error", used is 4, the '(' is at 4 and the ')' at 6, so rest becomes 7
            // and the line reads "sides.vert:12: error" when files[0] is "sides.vert". With no ')'
            // the remainder is dropped.
            if (rest < line.size() && line[rest] == '(')
            {
                rest = line.find(')', rest);
                rest = rest == std::string::npos ? line.size() : rest + 1;
            }
            out += std::string(files[string]) + ":" + std::to_string(number) + line.substr(rest);
        }
        else
        {
            out += line;
        }
        out += "\n";
    }
    return out;
}

namespace
{
unsigned compileStage(GLenum stage, const std::vector<const char*>& files, std::string& reason,
                      const char* versionLine)
{
    std::vector<const char*> texts;
    // The first file's first line, replaced; the line count stays, so the log's lines hold.
    std::string first;
    // texts gets one entry per file in the same order, so string k in the compiler's log is
    // files[k].
    for (const char* file : files)
    {
        const char* text = shaderSource(file);
        if (!text)
        {
            reason = std::string("no shader file ") + file + " in the build";
            return 0;
        }
        if (versionLine && texts.empty())
        {
            const char* end = std::strchr(text, '\n');
            first = std::string(versionLine) + (end ? end : "");
            // This pointer is into first, which is declared outside the loop so that it lives
            // until glShaderSource has copied the text.
            text = first.c_str();
        }
        texts.push_back(text);
    }
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, GLsizei(texts.size()), texts.data(), nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
    {
        return shader;
    }
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the terminating null, and one byte is the least allocated; the resize
    // below cuts the log at that null.
    std::string log(std::size_t(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    reason = namedLog(log, files);
    glDeleteShader(shader);
    return 0;
}
} // namespace

unsigned buildProgram(const std::vector<const char*>& vertexFiles, const char* fragmentFile,
                      std::string& reason, const char* versionLine)
{
    const GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexFiles, reason, versionLine);
    if (vertex == 0)
    {
        return 0;
    }
    const GLuint fragment = compileStage(GL_FRAGMENT_SHADER, {fragmentFile}, reason, versionLine);
    if (fragment == 0)
    {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The program keeps what it linked; the shaders go with it.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE)
    {
        return program;
    }
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(std::size_t(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    // A link error belongs to no single file, so the last vertex file stands for its stage.
    reason = "linking " + std::string(vertexFiles.back()) + " with " + fragmentFile + ": " + log;
    // The shaders, already marked for deletion but still attached, are freed along with the
    // program.
    glDeleteProgram(program);
    return 0;
}
