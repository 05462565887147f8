#include "framework/settings/StaffPassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <sstream>
#include <vector>

namespace StaffPassword {
namespace {
constexpr int kIterations = 100000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
constexpr const char* kScheme = "pbkdf2-sha256";

std::string ToHex(const std::vector<unsigned char>& bytes) {
    std::string out;
    char buf[3];
    for (unsigned char b : bytes) {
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
        if (std::sscanf(hex.substr(i, 2).c_str(), "%2x", &v) != 1) return false;
        out.push_back(static_cast<unsigned char>(v));
    }
    return true;
}

bool Derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
            std::vector<unsigned char>& out) {
    out.assign(kHashBytes, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(out.size()),
                             out.data()) == 1;
}
} // namespace

std::string Hash(const std::string& password, const std::string& saltHex) {
    std::vector<unsigned char> salt;
    if (saltHex.empty() || !FromHex(saltHex, salt) || salt.empty()) {
        salt.assign(kSaltBytes, 0);
        if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return "";
    }
    std::vector<unsigned char> hash;
    if (!Derive(password, salt, kIterations, hash)) return "";
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + ToHex(salt) + "$" + ToHex(hash);
}

bool Verify(const std::string& password, const std::string& stored) {
    std::vector<std::string> parts;
    std::stringstream in(stored);
    for (std::string part; std::getline(in, part, '$');) parts.push_back(part);
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    int iterations = 0;
    try {
        iterations = std::stoi(parts[1]);
    } catch (...) {
        return false;
    }
    std::vector<unsigned char> salt, expected, actual;
    if (iterations < 1 || !FromHex(parts[2], salt) || !FromHex(parts[3], expected) || expected.size() != kHashBytes)
        return false;
    if (!Derive(password, salt, iterations, actual)) return false;
    return CRYPTO_memcmp(actual.data(), expected.data(), kHashBytes) == 0;
}

} // namespace StaffPassword
