#pragma once
// The player's data directory (preferences, the embedded back end): made when missing and
// checked for writing before any store opens in it, so a failure names its cause.
#include <filesystem>
#include <string>

namespace platform {

// Makes `dir` and its parents when missing and checks that a file can be written in it.
// "" when it can be used; otherwise why not, in the system's words: "<dir> is not a
// directory", "cannot create <dir>: Permission denied", "cannot write in <dir>: No space
// left on device".
std::string PrepareDataDirectory(const std::filesystem::path& dir);

} // namespace platform
