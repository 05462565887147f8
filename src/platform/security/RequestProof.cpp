/*
 * Reduces text to ASCII and hashes the result with MD5. Md5Hex runs its input through AsciiOf
 * first, so two texts that differ only in which non-ASCII characters they hold give the same
 * digest.
 */
#include "platform/security/RequestProof.h"

#include <openssl/evp.h>

namespace platform {

std::string AsciiOf(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (size_t i = 0; i < input.size();) {
        const auto c = static_cast<unsigned char>(input[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        out += '?';
        // The lead byte gives the expected length, and the loop stops early at a byte that isn't a
        // continuation: E2 82 41 has length 3 but consumes 2, giving "?" and then "A".
        const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        size_t n = 1;
        while (n < len && i + n < input.size() && (static_cast<unsigned char>(input[i + n]) & 0xC0) == 0x80) ++n;
        i += n;
    }
    return out;
}

std::string Md5Hex(std::string_view input, bool upperCase) {
    const std::string ascii = AsciiOf(input);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(ascii.data(), ascii.size(), digest, &len, EVP_md5(), nullptr);
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        // High nibble first: 0xAF gives "af" in lower case.
        out += digits[digest[i] >> 4];
        out += digits[digest[i] & 15];
    }
    return out;
}

} // namespace platform
