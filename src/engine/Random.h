#pragma once
// The one seeded generator of a run: a run is reproducible from its seed.
#include <cstdint>
#include <random>

#include <glm/vec3.hpp>

namespace engine {

class Random {
public:
    static void InitState(uint64_t seed);
    // Integer range with the top excluded; returns min when max <= min.
    static int Range(int min, int max);
    // Float range, both ends included.
    static float Range(float min, float max);
    static float value();
    static glm::vec3 insideUnitSphere();
    static glm::vec3 onUnitSphere();
    static std::mt19937_64& Generator();
};

} // namespace engine
