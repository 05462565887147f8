#pragma once
// Dotted app versions of two to four numeric parts. Parts compare in order; an absent
// part is lower than any present one, so 1.2 < 1.2.0.
#include <compare>
#include <optional>
#include <string>
#include <vector>

namespace Velqo::Framework::PlatformServices {

struct Version {
    std::vector<long> parts;
    // None for anything but two to four dot-separated decimal numbers.
    static std::optional<Version> Parse(const std::string& text);
    std::string ToString() const;
    std::strong_ordering operator<=>(const Version& other) const;
    bool operator==(const Version& other) const = default;
};

} // namespace Velqo::Framework::PlatformServices
