// umbrascope's cube volume: its edge list and the volume of each light, apart from the passes so
// code that only emits volumes (the benchmark's GL sink) links no stencil pass.
#include "app/passes.h"

#include "app/state.h"
#include "shadow/edge_volume.h"

EdgeList sceneEdges;

void drawShadowVolume(int lightIndex)
{
    // The stored position itself: both counting passes of a light read the same one.
    drawEdgeVolume(sceneEdges, cubeVertices, lightPositions[lightIndex]);
}
