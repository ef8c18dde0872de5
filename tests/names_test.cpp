// File names escaped onto one line of output.
#include "meshio/names.h"

#include <gtest/gtest.h>

TEST(MeshFile, NamesStayOnOneLine)
{
    EXPECT_EQ(printableName("a\nb\tc\\d\x01\x7f"
                            "e\xc3\xa9"),
              "a\\nb\\tc\\\\d\\x01\\x7Fe\xc3\xa9");
}
