/*
 * Draws uniform numbers from one shared engine, so each draw moves the sequence on and the order
 * of calls affects what later calls return.
 */
#include "app/controller/Random.h"

#include <chrono>

namespace mirvella {

Random Random::FromClock()
{
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count()
        ^ std::chrono::system_clock::now().time_since_epoch().count();
    return Random(static_cast<uint32_t>(ticks ^ (ticks >> 32)));
}

float Random::Range(float min, float max)
{
    // Written as a negation so that a NaN bound also returns min.
    if (!(max > min))
        return min;
    // Dividing by the largest engine value reaches both bounds, which a half-open
    // distribution would never return.
    double unit = static_cast<double>(engine() - std::mt19937::min())
        / static_cast<double>(std::mt19937::max() - std::mt19937::min());
    float value = static_cast<float>(min + (static_cast<double>(max) - min) * unit);
    return value > max ? max : value;
}

int Random::Range(int min, int max)
{
    if (max <= min)
        return min;
    // This distribution includes both ends, hence max - 1: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int64_t> draw(min, static_cast<int64_t>(max) - 1);
    return static_cast<int>(draw(engine));
}

} // namespace mirvella
