#pragma once
// The one source of random draws of the app: seeded from the clock in the app and with a fixed
// seed in tests, so that every choice that depends on chance can be replayed.

#include <cstdint>
#include <random>

namespace mirvella {

class Random {
public:
    explicit Random(uint32_t seed)
        : engine(seed)
    {
    }
    static Random FromClock();

    // A uniform real number in [min, max], both bounds included; min when max ≤ min.
    float Range(float min, float max);
    // A uniform integer in [min, max), upper bound excluded; min when max ≤ min.
    int Range(int min, int max);

    std::mt19937& Engine() { return engine; }

private:
    std::mt19937 engine;
};

} // namespace mirvella
