/*
 * Stores each int, float or string as a plain value with an MD5 digest and a table index beside
 * it, and hands the value back only when the digest can be rebuilt. A setter writes the value,
 * then StoreDigest adds the other two entries; a getter reads the value, turns it into text and
 * asks Verified, returning the caller's default on a mismatch. The type label and text form must
 * therefore agree between a setter and its getter.
 */
#include "framework/prefs/VelqoPlayerPrefs.h"

#include <charconv>
#include <cmath>

#include <openssl/evp.h>

#include "engine/Random.h"
#include "platform/prefs/PlayerPrefs.h"

// The private key is a build setting (see CMakeLists.txt): 20 letters and digits.
#ifndef BRAWLER_PREFS_DIGEST_KEY
#error "BRAWLER_PREFS_DIGEST_KEY must be set by the build"
#endif

namespace Velqo::Framework {

namespace {

using platform::PlayerPrefs;

constexpr std::string_view kPrivateKey = BRAWLER_PREFS_DIGEST_KEY;
static_assert(kPrivateKey.size() == 20, "the private key has 20 letters and digits");

// Fixed for the life of the stored data: changing one makes every digest made with it fail.
constexpr std::array<std::string_view, VelqoPlayerPrefs::KeyCount> kKeyTable{
    "q7Rm2XvT9pLc4NwB8sKd", "Hf3Zy6Jn1GtQ5aVe0UcM", "b9WkP2rD7xLs4FhN6tYq", "M1cV8gTz3KpR5wXj0LdS",
    "u4Nn7EqB2yHf9ZkC6aTm", "R6tLw1DsJ8vQ3cPx5GbK", "e2YhK9mF4nTq7XzV1BsW", "Z5pC0aR8jLg3UkN6wEdH",
    "k8VsQ2tM6yB1xPf9DnJc", "T3gW7hZ5rK0eL2qY8vNa", "p6JdX1bS9cF4mT7kR2wG", "W0nE5uH8zQ3yV6aL1tCj",
    "c9KrB4fN2xM7pD5sG0hZ", "L2qT6vY1eW8kJ3nR9bXu"};

// High digit first: byte 0x3f becomes "3f", so the 16 bytes of an MD5 give 32 characters.
std::string LowerHex(const unsigned char* bytes, unsigned int n) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (unsigned int i = 0; i < n; ++i) {
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0xF]);
    }
    return out;
}

// Picks a table key at random and stores its index beside the digest, because Verified needs that
// index to rebuild the same text.
void StoreDigest(const std::string& key, std::string_view type, std::string_view valueText) {
    const int index = engine::Random::Range(0, static_cast<int>(VelqoPlayerPrefs::KeyCount));
    PlayerPrefs::SetString(key + VelqoPlayerPrefs::CheckSuffix,
                           VelqoPlayerPrefs::Digest(type, static_cast<size_t>(index), valueText));
    PlayerPrefs::SetInt(key + VelqoPlayerPrefs::UsedKeySuffix, index);
}

} // namespace

std::string VelqoPlayerPrefs::Digest(std::string_view type, size_t keyIndex, std::string_view valueText) {
    std::string text;
    // at() throws std::out_of_range for an index past the table, so Verified checks the stored
    // index before it calls this.
    text.append(type).append("_").append(kPrivateKey).append("_").append(kKeyTable.at(keyIndex)).append("_").append(valueText);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(text.data(), text.size(), md, &n, EVP_md5(), nullptr) != 1) return {};
    return LowerHex(md, n);
}

// For example 1.2345 becomes 1234.5 and then "1234". Setter and getter both go through here, so
// the digest covers the same text each time.
std::string VelqoPlayerPrefs::FloatText(float value) {
    const float floored = std::floor(value * 1000.f);
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, floored);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

bool VelqoPlayerPrefs::Verified(const std::string& key, std::string_view type, std::string_view valueText) {
    const std::string checkKey = key + CheckSuffix;
    if (!PlayerPrefs::HasKey(checkKey)) return false;
    // A missing index entry reads as 0, so the digest is then tried with the first table key.
    const int index = PlayerPrefs::GetInt(key + UsedKeySuffix, 0);
    if (index < 0 || index >= static_cast<int>(KeyCount)) return false;
    const std::string stored = PlayerPrefs::GetString(checkKey);
    // Digest returns an empty string when hashing fails, so an empty stored entry is refused
    // before it could equal one.
    return !stored.empty() && stored == Digest(type, static_cast<size_t>(index), valueText);
}

void VelqoPlayerPrefs::SetInt(const std::string& key, int value) {
    PlayerPrefs::SetInt(key, value);
    StoreDigest(key, "int", std::to_string(value));
}

void VelqoPlayerPrefs::SetFloat(const std::string& key, float value) {
    PlayerPrefs::SetFloat(key, value);
    StoreDigest(key, "float", FloatText(value));
}

void VelqoPlayerPrefs::SetString(const std::string& key, const std::string& value) {
    PlayerPrefs::SetString(key, value);
    StoreDigest(key, "string", value);
}

int VelqoPlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    // For a key that was not written the fallback 0 stays inside: without a digest entry Verified
    // is false and defaultValue is returned.
    const int value = PlayerPrefs::GetInt(key, 0);
    return Verified(key, "int", std::to_string(value)) ? value : defaultValue;
}

float VelqoPlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    const float value = PlayerPrefs::GetFloat(key, 0.f);
    return Verified(key, "float", FloatText(value)) ? value : defaultValue;
}

std::string VelqoPlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    std::string value = PlayerPrefs::GetString(key, "");
    return Verified(key, "string", value) ? value : defaultValue;
}

bool VelqoPlayerPrefs::HasKey(const std::string& key) { return PlayerPrefs::HasKey(key); }

// Removes all three entries, so no digest or index outlives its value.
void VelqoPlayerPrefs::DeleteKey(const std::string& key) {
    PlayerPrefs::DeleteKey(key);
    PlayerPrefs::DeleteKey(key + CheckSuffix);
    PlayerPrefs::DeleteKey(key + UsedKeySuffix);
}

} // namespace Velqo::Framework
