// The global scene state, zero until initScene sets it.
#include "app/state.h"

Vec3 lightPositions[2];
bool lightEnabled[2];
float light0Speed;
float light1Angle;
int frameCount;
std::uint32_t lastFpsTick;
std::uint32_t lastAnimTick;
char titleBuffer[128];
