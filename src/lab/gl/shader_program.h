// The shader pipeline's programs: the GLSL files of src/lab/shaders, built into the program,
// compiled and linked in the current context with errors named by file and line.
#pragma once

#include <string>
#include <vector>

// One shader file as the build embedded it.
struct ShaderFile
{
    const char* name; // "sides.vert"
    const char* text;
};
extern const ShaderFile shaderFiles[]; // every file of src/lab/shaders, in no set order
extern const int shaderFileCount;

// The files of one program: its vertex stage's, joined in order, and its fragment stage's.
struct ProgramFiles
{
    std::vector<const char*> vertex;
    const char* fragment;
};

// The text of the embedded file name, or nullptr when there is none.
const char* shaderSource(const char* name);

// Compiles the vertex stage from vertexFiles joined in order (the first holds the #version
// line) and the fragment stage from fragmentFile, and links them into a new program of the
// current context. Returns its name, or 0 with reason set to the first error, each line of the
// compiler's log starting "file:line: " for the file it names. versionLine, when given,
// replaces each stage's first line ("#version 330 core"): "#version 300 es" compiles the same
// shaders as GLSL ES 3.00 in an OpenGL ES context.
unsigned buildProgram(const std::vector<const char*>& vertexFiles, const char* fragmentFile,
                      std::string& reason, const char* versionLine = nullptr);

// The compiler's log with each of its locations ("0:12(5): error" from Mesa) written as the
// file and line it points into: string k of files, line numbers counted from 1 in each.
std::string namedLog(const std::string& log, const std::vector<const char*>& files);
