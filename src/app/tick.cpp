// The tick counter over the system's monotonic clock.
#include "app/tick.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <chrono>
#endif

namespace
{
std::uint32_t systemTicks()
{
#ifdef _WIN32
    return GetTickCount();
#else
    using namespace std::chrono;
    // Truncating to 32 bits is the wrap; only differences of readings are ever used.
    return std::uint32_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
#endif
}

TickSource tickSource = systemTicks;
} // namespace

std::uint32_t tickCount() { return tickSource(); }

void setTickSource(TickSource source) { tickSource = source ? source : systemTicks; }

bool elapsedMoreThan(std::uint32_t now, std::uint32_t since, std::int32_t limit)
{
    return std::int32_t(now - since) > limit;
}
