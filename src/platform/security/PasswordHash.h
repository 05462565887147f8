#pragma once
// Salted PBKDF2-HMAC-SHA256 password hashes, as the back end's accounts and the settings
// asset's staff entries keep them. The iteration count is read back from stored data, so
// it is range-checked before use: a count far above what is written would hold the main
// thread for minutes, one below it is a weaker hash than this program makes.
#include <string>
#include <vector>

namespace platform {

struct PasswordHash {
    static constexpr int kIterations = 100000; // new hashes
    static constexpr int kMinIterations = kIterations;
    static constexpr int kMaxIterations = 10 * kIterations; // room for a later raise
    static constexpr size_t kSaltBytes = 16;
    static constexpr size_t kHashBytes = 32;

    static bool IterationsInRange(long long iterations) {
        return iterations >= kMinIterations && iterations <= kMaxIterations;
    }
    // "iteration count N is outside 100000-1000000"
    static std::string RangeError(long long iterations);
    // The hash of `password`; empty when `iterations` is out of range or the derivation failed.
    static std::vector<unsigned char> Derive(const std::string& password, const std::vector<unsigned char>& salt,
                                             int iterations);
    // kSaltBytes of secure random; empty when the generator failed.
    static std::vector<unsigned char> NewSalt();
    // Compares in constant time.
    static bool Same(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
};

} // namespace platform
