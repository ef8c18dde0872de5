// The counting methods that hold wherever the eye is: depth-fail, and the one-pass two-sided
// forms of both methods; and both methods with wrapping counts, for volumes of many layers.
#include "shadow/stencil.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace
{
// The lit pass draws under the stencil operations counting leaves. Wrapping ones would fire
// there: a floor fragment hidden behind the mesh fails the depth test and wraps the count of
// 0 under it to 255, so the mesh drawn after it is left unlit.
void keepStencil() { glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP); }
} // namespace

void countDepthFail(const DrawVolume& drawVolume)
{
    beginCounting();

    // Back faces behind the visible surface count up first, so a count never needs to go
    // below 0 on its way...
    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_INCR, GL_KEEP);
    drawVolume();

    // ...then front faces behind it count down: what is left is how many volumes hold the
    // surface, wherever the eye is.
    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_DECR, GL_KEEP);
    drawVolume();

    endCounting();
}

void countDepthPassTwoSided(const DrawVolume& drawVolume)
{
    beginCounting();

    // Both sides in one pass; the order within it is arbitrary, so the counts must wrap
    // instead of saturating.
    glDisable(GL_CULL_FACE);
    glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    drawVolume();

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    keepStencil();

    endCounting();
}

void countDepthFailTwoSided(const DrawVolume& drawVolume)
{
    beginCounting();

    glDisable(GL_CULL_FACE);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
    glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
    drawVolume();

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    keepStencil();

    endCounting();
}

void countDepthPassWrapping(const DrawVolume& drawVolume)
{
    beginCounting();

    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    drawVolume();

    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    drawVolume();

    keepStencil();
    endCounting();
}

void countDepthFailWrapping(const DrawVolume& drawVolume)
{
    beginCounting();

    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_INCR_WRAP, GL_KEEP);
    drawVolume();

    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_DECR_WRAP, GL_KEEP);
    drawVolume();

    keepStencil();
    endCounting();
}
