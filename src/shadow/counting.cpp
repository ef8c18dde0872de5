// Every counting method: depth-pass, exact while the near plane stays out of the volume;
// depth-fail and the one-pass two-sided forms of both, which hold wherever the eye is; both
// with wrapping counts, for volumes of many layers; and depth-pass from the light's start.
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

void beginCounting()
{
    // Each light uses the whole stencil buffer in turn, from a count of 0.
    glClear(GL_STENCIL_BUFFER_BIT);

    // The volumes only count: they write neither colour nor depth.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);

    glStencilFunc(GL_ALWAYS, -1, 0);
    glEnable(GL_STENCIL_TEST);
}

void endCounting()
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
}

void countThinSides(unsigned face, unsigned fail, unsigned pass, const DrawVolume& thinSides)
{
    if (!thinSides)
    {
        return;
    }
    // Culled, such a quad may be dropped by both cull modes and so counted by neither pass.
    glDisable(GL_CULL_FACE);
    glStencilOpSeparate(face, GL_KEEP, fail, pass);
    glStencilOpSeparate(face == GL_FRONT ? GL_BACK : GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP);
    thinSides();
    glEnable(GL_CULL_FACE);
    glStencilOp(GL_KEEP, fail, pass);
}

void countDepthPass(const DrawVolume& drawVolume, const DrawVolume& thinSides)
{
    beginCounting();

    // Front faces in front of the visible surface count up...
    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    drawVolume();
    countThinSides(GL_FRONT, GL_KEEP, GL_INCR, thinSides);

    // ...back faces in front of it count down. INCR and DECR saturate, so a count never
    // wraps past 0.
    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    drawVolume();
    countThinSides(GL_BACK, GL_KEEP, GL_DECR, thinSides);

    endCounting();
}

void countDepthFail(const DrawVolume& drawVolume, const DrawVolume& thinSides)
{
    beginCounting();

    // Back faces behind the visible surface count up first, so a count never needs to go
    // below 0 on its way...
    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_INCR, GL_KEEP);
    drawVolume();
    countThinSides(GL_BACK, GL_INCR, GL_KEEP, thinSides);

    // ...then front faces behind it count down: what is left is how many volumes hold the
    // surface, wherever the eye is.
    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_DECR, GL_KEEP);
    drawVolume();
    countThinSides(GL_FRONT, GL_DECR, GL_KEEP, thinSides);

    endCounting();
}

void countDepthPassTwoSided(const DrawVolume& drawVolume, const DrawVolume& thinSides)
{
    beginCounting();

    // Both sides in one pass; the order within it is arbitrary, so the counts must wrap
    // instead of saturating.
    glDisable(GL_CULL_FACE);
    glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    drawVolume();
    if (thinSides)
    {
        thinSides();
    }

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    keepStencil();

    endCounting();
}

void countDepthFailTwoSided(const DrawVolume& drawVolume, const DrawVolume& thinSides)
{
    beginCounting();

    glDisable(GL_CULL_FACE);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
    glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
    drawVolume();
    if (thinSides)
    {
        thinSides();
    }

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    keepStencil();

    endCounting();
}

void countDepthPassWrapping(const DrawVolume& drawVolume, const DrawVolume& thinSides)
{
    beginCounting();

    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    drawVolume();
    countThinSides(GL_FRONT, GL_KEEP, GL_INCR_WRAP, thinSides);

    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    drawVolume();
    countThinSides(GL_BACK, GL_KEEP, GL_DECR_WRAP, thinSides);

    keepStencil();
    endCounting();
}

void countDepthFailWrapping(const DrawVolume& drawVolume, const DrawVolume& thinSides)
{
    beginCounting();

    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_INCR_WRAP, GL_KEEP);
    drawVolume();
    countThinSides(GL_BACK, GL_INCR_WRAP, GL_KEEP, thinSides);

    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_DECR_WRAP, GL_KEEP);
    drawVolume();
    countThinSides(GL_FRONT, GL_DECR_WRAP, GL_KEEP, thinSides);

    keepStencil();
    endCounting();
}

void countNearStart(unsigned up, const DrawVolume& start)
{
    if (!start)
    {
        return;
    }
    // Every image lies on the near plane, at no depth the buffer could judge, and which way a
    // polygon turns on the screen depends on the light's side of the near plane, not on it.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, up);
    start();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

void countDepthPassFromLight(const DrawVolume& start, const DrawVolume& drawVolume,
                             const DrawVolume& thinSides)
{
    beginCounting();

    // Each pixel starts at the number of volumes its near-plane point lies in...
    countNearStart(GL_INCR, start);

    // ...then depth-pass counts on from there: the count never goes below the start's, so
    // saturating at 0 takes nothing away.
    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    drawVolume();
    countThinSides(GL_FRONT, GL_KEEP, GL_INCR, thinSides);

    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    drawVolume();
    countThinSides(GL_BACK, GL_KEEP, GL_DECR, thinSides);

    endCounting();
}

void countDepthPassFromLightTwoSided(const DrawVolume& start, const DrawVolume& drawVolume,
                                     const DrawVolume& thinSides)
{
    beginCounting();

    countNearStart(GL_INCR_WRAP, start);

    glDisable(GL_CULL_FACE);
    glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    drawVolume();
    if (thinSides)
    {
        thinSides();
    }

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    keepStencil();

    endCounting();
}

void countDepthPassFromLightWrapping(const DrawVolume& start, const DrawVolume& drawVolume,
                                     const DrawVolume& thinSides)
{
    beginCounting();

    countNearStart(GL_INCR_WRAP, start);

    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    drawVolume();
    countThinSides(GL_FRONT, GL_KEEP, GL_INCR_WRAP, thinSides);

    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    drawVolume();
    countThinSides(GL_BACK, GL_KEEP, GL_DECR_WRAP, thinSides);

    keepStencil();
    endCounting();
}
