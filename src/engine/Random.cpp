/*
 * Draws integers, floats and points from one shared generator with a fixed starting seed, so the
 * results depend on the seed and the order of calls.
 */
#include "engine/Random.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

std::mt19937_64& Random::Generator() {
    static std::mt19937_64 gen(12345);
    return gen;
}

void Random::InitState(uint64_t seed) { Generator().seed(seed); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Generator());
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    return min + (max - min) * value();
}

float Random::value() {
    // 24 random bits give every representable step in [0, 1] with 1 included.
    uint64_t bits = Generator()() >> 40;
    // The shift leaves 24 bits, so the largest draw is 16777215, and 16777215 / 16777215 is
    // exactly 1.
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        glm::vec3 p(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
        // Points in the corners of the cube are thrown away and drawn again, which keeps the rest
        // evenly spread over the ball.
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

glm::vec3 Random::onUnitSphere() {
    for (;;) {
        glm::vec3 p = insideUnitSphere();
        float len = glm::length(p);
        // Points close to the centre are redrawn, since dividing by a length near zero gives no
        // usable direction.
        if (len > 1e-4f) return p / len;
    }
}

} // namespace engine
