// The window fitted to the screen, and the driver's start-up notice told apart.
#include "lab/core/screen_fit.h"

#include <gtest/gtest.h>

namespace
{
TEST(FitToScreen, ScaledByOneFactorUntilBothSidesFit)
{
    struct Case
    {
        int w, h, sw, sh, wantW, wantH;
    };
    const Case cases[] = {
        {600, 600, 1280, 1024, 600, 600},     // fits
        {1280, 1024, 1280, 1024, 1280, 1024}, // exactly
        {3000, 500, 1280, 1024, 1280, 213},   // too wide
        {500, 3000, 1280, 1024, 170, 1024},   // too tall
        {8192, 8192, 1280, 1024, 1024, 1024}, // both: the height limits
        {1, 8192, 1280, 1024, 1, 1024},       // never below 1
        {4000, 4000, 0, 0, 4000, 4000},       // no screen known
    };
    for (const Case& c : cases)
    {
        int w = c.w;
        int h = c.h;
        fitToScreen(w, h, c.sw, c.sh);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
    }
}

TEST(DriverNotice, OnlyMesasVblankLine)
{
    EXPECT_TRUE(isDriverNotice(
        "ATTENTION: default value of option vblank_mode overridden by environment.\n"));
    EXPECT_FALSE(isDriverNotice("ATTENTION: default value of option mesa_glthread overridden\n"));
    EXPECT_FALSE(isDriverNotice("umbrascope-lab: the window has no stencil buffer\n"));
    EXPECT_FALSE(isDriverNotice(" ATTENTION: default value of option vblank_mode overridden\n"));
}
} // namespace
