// The cube's tables, apart from the drawing so that code without GL can link them.
#include "scene/scene.h"

const Vec3 cubeVertices[8] = {
    {0.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 1.5f}, {0.0f, 1.0f, 1.5f},
    {0.0f, 2.0f, 0.5f}, {1.0f, 2.0f, 0.5f}, {1.0f, 2.0f, 1.5f}, {0.0f, 2.0f, 1.5f},
};

const int cubeFaces[6][4] = {
    {0, 3, 2, 1}, // bottom, y = 1
    {4, 5, 6, 7}, // top, y = 2
    {0, 1, 5, 4}, // z = 0.5
    {1, 2, 6, 5}, // x = 1
    {2, 3, 7, 6}, // z = 1.5
    {3, 0, 4, 7}, // x = 0
};

const Vec3 cubeNormals[6] = {
    {0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f},
    {1.0f, 0.0f, 0.0f},  {0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f},
};
