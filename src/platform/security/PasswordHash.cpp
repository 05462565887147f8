/*
 * Turns a password and a salt into a PBKDF2 key with OpenSSL and compares two such keys. Derive
 * and NewSalt report failure as an empty vector, and Same treats an empty vector as no match, so a
 * failed derivation can't pass as a correct password.
 */
#include "platform/security/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>

namespace platform {

std::string PasswordHash::RangeError(long long iterations) {
    return "iteration count " + std::to_string(iterations) + " is outside " + std::to_string(kMinIterations) + "-" +
           std::to_string(kMaxIterations);
}

std::vector<unsigned char> PasswordHash::Derive(const std::string& password, const std::vector<unsigned char>& salt,
                                                int iterations) {
    // OpenSSL takes both lengths as int, so a larger size is refused before the casts below could
    // wrap it.
    if (!IterationsInRange(iterations) || password.size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
        salt.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return {};
    std::vector<unsigned char> out(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(out.size()),
                          out.data()) != 1)
        return {};
    return out;
}

std::vector<unsigned char> PasswordHash::NewSalt() {
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
    return salt;
}

bool PasswordHash::Same(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    // The size test comes first because CRYPTO_memcmp reads a.size() bytes from both buffers.
    return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace platform
