/*
 * Creates and checks staff password entries of the form scheme$iterations$salt$hash, with the salt
 * and hash in hexadecimal. Hash builds an entry; Problem and Verify both go through Parse, so an
 * entry that Problem accepts is also one Verify can read. Verify then derives a hash from the
 * given password and the entry's own salt and count, and compares it with the stored one.
 */
#include "framework/settings/StaffPassword.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "engine/Debug.h"
#include "platform/security/PasswordHash.h"

namespace StaffPassword {
namespace {
using platform::PasswordHash;
constexpr const char* kScheme = "pbkdf2-sha256";

std::string ToHex(const std::vector<unsigned char>& bytes) {
    std::string out;
    char buf[3];
    for (unsigned char b : bytes) {
        // Two digits and the closing zero fill the three bytes of buf; %02x keeps the leading
        // zero, so 10 gives "0a".
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

bool FromHex(const std::string& hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned int v = 0;
        auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
        // from_chars stops at the first bad character, so "4g" yields 4 but ends one place early
        // and is refused.
        if (ec != std::errc() || end != hex.data() + i + 2) return false;
        out.push_back(static_cast<unsigned char>(v));
    }
    return true;
}

struct Entry {
    long long iterations = 0;
    std::vector<unsigned char> salt, hash;
};

// The parts of a stored entry, or what is wrong with it.
std::string Parse(const std::string& stored, Entry& entry) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t dollar; (dollar = stored.find('$', start)) != std::string::npos; start = dollar + 1)
        parts.push_back(stored.substr(start, dollar - start));
    // Adds the text after the last "$", even when empty, so three separators always give four
    // parts.
    parts.push_back(stored.substr(start));
    if (parts.size() != 4 || parts[0] != kScheme) return "not a \"pbkdf2-sha256$...\" hash";
    const std::string& count = parts[1];
    auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), entry.iterations);
    if (count.empty() || ec == std::errc::invalid_argument || end != count.data() + count.size())
        return "the iteration count is not a number";
    // On overflow from_chars leaves iterations at 0, so that case gets its own message instead of
    // a range error quoting 0.
    if (ec == std::errc::result_out_of_range || !PasswordHash::IterationsInRange(entry.iterations))
        return ec == std::errc() ? PasswordHash::RangeError(entry.iterations) : "the iteration count is out of range";
    if (!FromHex(parts[2], entry.salt) || entry.salt.empty()) return "the salt is not hexadecimal";
    if (!FromHex(parts[3], entry.hash) || entry.hash.size() != PasswordHash::kHashBytes)
        return "the hash is not " + std::to_string(PasswordHash::kHashBytes) + " hexadecimal bytes";
    return {};
}
} // namespace

std::string Hash(const std::string& password, const std::string& saltHex) {
    std::vector<unsigned char> salt;
    // A missing or unreadable saltHex is replaced by a new salt, not reported.
    if (saltHex.empty() || !FromHex(saltHex, salt) || salt.empty()) salt = PasswordHash::NewSalt();
    if (salt.empty()) return "";
    const auto hash = PasswordHash::Derive(password, salt, PasswordHash::kIterations);
    if (hash.empty()) return "";
    return std::string(kScheme) + "$" + std::to_string(PasswordHash::kIterations) + "$" + ToHex(salt) + "$" +
           ToHex(hash);
}

std::string Problem(const std::string& stored) {
    Entry entry;
    return Parse(stored, entry);
}

bool Verify(const std::string& password, const std::string& stored) {
    Entry entry;
    if (std::string problem = Parse(stored, entry); !problem.empty()) {
        engine::Debug::LogError("Staff password entry refused: " + problem);
        return false;
    }
    // Uses the entry's count, not kIterations, so entries made with another permitted count still
    // verify.
    return PasswordHash::Same(PasswordHash::Derive(password, entry.salt, static_cast<int>(entry.iterations)),
                              entry.hash);
}

} // namespace StaffPassword
