// The tint view's picture: each light's shadow in its light's colour over the frame. No GL:
// views.h draws it.
#pragma once

#include "lab/core/truth_compare.h"

#include <vector>

// How far a shadowed pixel moves towards its lights' colour, in percent.
constexpr int tintPercent = 50;

// The frame rgb (3 bytes a pixel) with each pixel that some light's mask (readLightMask's
// encoding, one per light, empty for a light that is off) shows in shadow moved tintPercent of
// the way towards the mean of those lights' colours, rounded to nearest; every other pixel as
// it is. colours holds one colour per mask.
std::vector<unsigned char> tintShadows(const std::vector<unsigned char>& rgb,
                                       const std::vector<std::vector<unsigned char>>& masks,
                                       const std::vector<Rgb>& colours);
