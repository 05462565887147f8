#pragma once
// Text helpers of the in-level screen: upper-casing that leaves rich-text tags as written,
// and "{0}"-style placeholders of the game texts.
#include <string>
#include <vector>

namespace hudtext {

// The text upper-cased outside its rich-text tags (<b>, <i>, <size=..>, <color=..> and their
// closing forms, recognised in any letter case), so the tags still apply afterwards.
std::string UpperCaseKeepingTags(const std::string& text);

// ASCII upper-casing of the whole text.
std::string UpperCase(const std::string& text);

// `pattern` with each "{i}" replaced by args[i]; placeholders without an argument stay.
std::string Format(const std::string& pattern, const std::vector<std::string>& args);

} // namespace hudtext
