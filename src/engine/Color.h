#pragma once
// An RGBA colour with float channels in [0, 1], as designer data writes it: [r, g, b] or [r, g, b, a].
namespace engine {

struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;

    bool operator==(const Color&) const = default;

    static constexpr Color white() { return {1.f, 1.f, 1.f, 1.f}; }
    static constexpr Color black() { return {0.f, 0.f, 0.f, 1.f}; }
    static constexpr Color clear() { return {0.f, 0.f, 0.f, 0.f}; }
};

} // namespace engine
