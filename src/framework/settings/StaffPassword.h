#pragma once
// Staff passwords are kept as salted PBKDF2-HMAC-SHA256 hashes:
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", the iteration count within
// platform::PasswordHash's range.
#include <string>

namespace StaffPassword {

// A new hash with a random salt (or the given hex salt, for reproducible data).
std::string Hash(const std::string& password, const std::string& saltHex = "");
// True when `password` matches `stored`; false for a malformed entry, and an entry whose
// iteration count is out of range is refused with an error logged, before any hashing.
bool Verify(const std::string& password, const std::string& stored);
// What is wrong with a stored entry; "" when it can be verified against.
std::string Problem(const std::string& stored);

} // namespace StaffPassword
