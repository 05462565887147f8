/*
 * Parse reads digits and dots by hand, so signs, spaces and empty parts are refused, and the
 * comparison walks the parts from the left until one differs or runs out.
 */
#include "services/Version.h"

#include <cctype>

namespace Velqo::Framework::PlatformServices {

std::optional<Version> Version::Parse(const std::string& text) {
    Version v;
    size_t i = 0;
    while (true) {
        size_t start = i;
        long value = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            // Tested before the multiply: the largest part that can result is 1000000009, which
            // fits even a 32-bit long.
            if (value > 100000000) return std::nullopt;
            value = value * 10 + (text[i++] - '0');
        }
        // Catches an empty part, as in "", "1..2" or "1.".
        if (i == start) return std::nullopt;
        v.parts.push_back(value);
        if (i == text.size()) break;
        if (text[i++] != '.') return std::nullopt;
    }
    if (v.parts.size() < 2 || v.parts.size() > 4) return std::nullopt;
    return v;
}

std::string Version::ToString() const {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) s += (i ? "." : "") + std::to_string(parts[i]);
    return s;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
    size_t n = std::max(parts.size(), other.parts.size());
    for (size_t i = 0; i < n; ++i) {
        bool mine = i < parts.size(), theirs = i < other.parts.size();
        // Reached only when all earlier parts are equal.
        if (mine != theirs) return mine ? std::strong_ordering::greater : std::strong_ordering::less;
        if (auto c = parts[i] <=> other.parts[i]; c != 0) return c;
    }
    return std::strong_ordering::equal;
}

} // namespace Velqo::Framework::PlatformServices
