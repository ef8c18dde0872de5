# Writes OUT, a C++ file holding each shader file given in SOURCES (a ;-list of paths) as a
# string under its file name, for lab/gl/shader_program.h's shaderSource. The paths come
# joined by |, as a command line keeps them in one argument.
string(REPLACE "|" ";" SOURCES "${SOURCES}")
set(text "// The lab's shaders, as their files in src/lab/shaders read at build time.\n")
string(APPEND text "#include \"lab/gl/shader_program.h\"\n\n")
string(APPEND text "const ShaderFile shaderFiles[] = {\n")
foreach(path ${SOURCES})
    get_filename_component(name ${path} NAME)
    file(READ ${path} body)
    string(APPEND text "    {\"${name}\", R\"glsl(${body})glsl\"},\n")
endforeach()
string(APPEND text "};\nconst int shaderFileCount = int(sizeof shaderFiles / sizeof shaderFiles[0]);\n")
# Written only when it changed, so an unchanged shader rebuilds nothing.
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
