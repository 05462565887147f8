#pragma once
// The device's protected key/value storage, for credentials (the partner service's user
// token). Each value is sealed with AES-256-GCM under a per-install key, with its name as
// associated data, so a value moved to another name or changed on disk does not open.
//
// Files, both in the data directory and readable by their owner only (0600; a file found
// with wider permissions is narrowed when opened): "protected.key" holds the 32-byte key,
// made on the first Open; "protected.json" maps each name to the Base64 of its sealed
// value and is replaced whole (written beside, then renamed) at every change. A values
// file that cannot be read as such, or whose values do not open with the key, is moved
// aside to "protected.json.corrupt-<n>" and a new, empty one begins.
//
// Before Open, after Close or when Open failed, values are kept in memory only. Values are
// never logged; messages name files and reasons only. Main thread only.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace platform {

class ProtectedPrefs {
public:
    static constexpr const char* kKeyFile = "protected.key";
    static constexpr const char* kValuesFile = "protected.json";

    // False (the reason logged) when the store stays in memory.
    static bool Open(const std::filesystem::path& dataDir);
    static void Close();
    static bool IsOpen();

    // False, logged, when the value could not be sealed or written; the value is then kept
    // in memory for the run.
    static bool SetString(const std::string& key, const std::string& value);
    static std::optional<std::string> GetString(const std::string& key);
    static bool HasKey(const std::string& key);
    static bool DeleteKey(const std::string& key);

    // What Open read from a values file's text: name -> sealed value, or none when the text
    // is not a values file (also the fuzz harness's entry).
    static std::optional<std::map<std::string, std::string>> ParseValues(const std::string& text);
};

} // namespace platform
