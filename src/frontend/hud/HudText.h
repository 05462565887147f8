#pragma once
// Text helpers of the in-level screen: upper-casing that leaves rich-text tags as written.
#include <string>

namespace hudtext {

// The text upper-cased outside its rich-text tags (<b>, <i>, <size=..>, <color=..> and their
// closing forms, recognised in any letter case), so the tags still apply afterwards.
std::string UpperCaseKeepingTags(const std::string& text);

// ASCII upper-casing of the whole text.
std::string UpperCase(const std::string& text);

} // namespace hudtext
