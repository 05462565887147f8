#pragma once
// The test key pairs in tests/support/keys: the store's receipt key and a forger's key.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

inline std::string ReadKey(const char* name) {
    std::ifstream in(std::filesystem::path(BRAWLER_SOURCE_DIR) / "tests" / "support" / "keys" / name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline std::string ReceiptPrivateKey() { return ReadKey("receipt-test-private.pem"); }
inline std::string ReceiptPublicKey() { return ReadKey("receipt-test-public.pem"); }
inline std::string ForgerPrivateKey() { return ReadKey("forger-private.pem"); }

} // namespace testsupport
