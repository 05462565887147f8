#pragma once
// A wrapper over the preferences store that writes, beside each value, a digest that lets a
// later read notice a value edited outside the game: such a read gives the caller's default.
// For a key the store holds the plain value, key + "_encryption_check" (the digest) and
// key + "_used_key" (the index of the table key the digest used). The digest is an MD5 over
// the value, a private key and a table key: tamper evidence, not an authentication code.
#include <array>
#include <string>
#include <string_view>

namespace Velqo::Framework {

class VelqoPlayerPrefs {
public:
    static constexpr const char* CheckSuffix = "_encryption_check";
    static constexpr const char* UsedKeySuffix = "_used_key";
    static constexpr size_t KeyCount = 14;

    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);

    // The lower-case hex MD5 of type + "_" + private key + "_" + table key + "_" + value text.
    static std::string Digest(std::string_view type, size_t keyIndex, std::string_view valueText);
    // The text a float's digest covers: floor(value x 1000) in the number's shortest form.
    static std::string FloatText(float value);
    // Whether the stored digest of `key` matches `valueText` under its stored key index; an
    // index outside the table reads as tampered.
    static bool Verified(const std::string& key, std::string_view type, std::string_view valueText);
};

} // namespace Velqo::Framework
