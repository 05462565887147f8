/*
 * Upper-cases HUD strings one byte at a time, either whole or with rich-text tags copied through
 * as written. The tag-aware version walks the text once and, at a '<', asks whether a known tag
 * starts there. A match is appended in one piece and skipped; other characters go through the same
 * upper-casing helper that the plain version uses.
 */
#include "frontend/hud/HudText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace hudtext {

namespace {

// std::toupper is undefined for negative values other than EOF, so bytes above 127 must pass
// through unsigned char first.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return Upper(a) == Upper(b); });
}

// Length of the rich-text tag starting at text[0], or 0 when none starts there.
size_t TagLength(std::string_view text) {
    static constexpr std::array<std::string_view, 8> tags = {"<b>", "</b>", "<i>", "</i>",
                                                             "</size>", "</color>", "<size=", "<color="};
    for (std::string_view tag : tags) {
        if (!StartsWithNoCase(text, tag)) continue;
        if (tag.back() == '>') return tag.size();
        const size_t close = text.find('>', tag.size());
        const size_t nextOpen = text.find('<', tag.size());
        // For "<size=8>" the prefix is 6 long and '>' sits at 7, so 8 is returned. "<size=>" has
        // no value and is refused, as is a tag in which another '<' comes before the '>'.
        if (close != std::string_view::npos && close > tag.size() && close < nextOpen) return close + 1;
    }
    return 0;
}

} // namespace

std::string UpperCaseKeepingTags(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<')
            if (const size_t n = TagLength(std::string_view(text).substr(i))) {
                out.append(text, i, n);
                i += n;
                continue;
            }
        out.push_back(Upper(text[i++]));
    }
    return out;
}

std::string UpperCase(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), Upper);
    return out;
}

} // namespace hudtext
