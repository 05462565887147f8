#pragma once
// Staff passwords are kept as salted PBKDF2-HMAC-SHA256 hashes:
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
#include <string>

namespace StaffPassword {

// A new hash with a random salt (or the given hex salt, for reproducible data).
std::string Hash(const std::string& password, const std::string& saltHex = "");
// True when `password` matches `stored`; false for a malformed entry.
bool Verify(const std::string& password, const std::string& stored);

} // namespace StaffPassword
