// A millisecond tick counter that wraps at 2^32, and the wrapping comparison of its readings.
#pragma once

#include <cstdint>

// Milliseconds from an arbitrary origin, as an unsigned 32-bit value that wraps.
std::uint32_t tickCount();

// Replaces the clock behind tickCount (for tests); nullptr restores the system clock.
using TickSource = std::uint32_t (*)();
void setTickSource(TickSource source);

// True when more than limit ms lie between since and now, the difference taken modulo 2^32
// and read as signed, so a wrap of the counter changes nothing.
bool elapsedMoreThan(std::uint32_t now, std::uint32_t since, std::int32_t limit);
