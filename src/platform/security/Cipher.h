#pragma once
// The cipher primitives of the partner service, the receipts and the protected store, over
// OpenSSL: standard Base64, AES-256-CBC with PKCS#7 padding, AES-256-GCM, RSA-SHA256
// signatures over PEM keys, and secure random bytes. Every function checks its input and
// answers none (or false) on bad input instead of throwing; nothing here logs, since the
// inputs are keys, tokens and receipts.
#include <optional>
#include <string>
#include <vector>

namespace platform::security {

using Bytes = std::vector<unsigned char>;

// Standard alphabet with padding.
std::string Base64Encode(const unsigned char* data, size_t size);
inline std::string Base64Encode(const std::string& text) {
    return Base64Encode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}
inline std::string Base64Encode(const Bytes& bytes) { return Base64Encode(bytes.data(), bytes.size()); }
// None for text that is not canonical padded Base64 of the standard alphabet (a length
// that is not a multiple of 4, a stray character, padding inside the text).
std::optional<Bytes> Base64Decode(const std::string& text);

constexpr size_t kAes256KeyBytes = 32;
constexpr size_t kAesBlockBytes = 16;
constexpr size_t kGcmNonceBytes = 12;
constexpr size_t kGcmTagBytes = 16;

// None when the key is not 32 bytes or the IV not 16.
std::optional<Bytes> AesCbcEncrypt(const Bytes& key, const Bytes& iv, const std::string& plain);
// None as well for a ciphertext that is not whole blocks or whose padding is wrong.
std::optional<std::string> AesCbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& cipher);

// nonce (12) | ciphertext | tag (16); `aad` is authenticated, not stored.
std::optional<Bytes> AesGcmSeal(const Bytes& key, const std::string& plain, const std::string& aad);
// None when the key is wrong, the data was changed or the aad differs.
std::optional<std::string> AesGcmOpen(const Bytes& key, const Bytes& sealed, const std::string& aad);

// Secure random; empty when the generator failed.
Bytes RandomBytes(size_t count);

// RSA-SHA256 (PKCS#1 v1.5) signature of `data`; none when the key cannot be read.
std::optional<Bytes> RsaSign(const std::string& privateKeyPem, const std::string& data);
// False for a key that cannot be read as an RSA public key, or a signature that does not match.
bool RsaVerify(const std::string& publicKeyPem, const std::string& data, const Bytes& signature);
// A new RSA key pair as PEM texts (PKCS#8 private, SubjectPublicKeyInfo public); none on failure.
struct KeyPair {
    std::string privatePem;
    std::string publicPem;
};
std::optional<KeyPair> NewRsaKeyPair(int bits = 2048);
// The public half (SubjectPublicKeyInfo PEM) of an RSA private key; none when it cannot be read.
std::optional<std::string> RsaPublicKeyOf(const std::string& privateKeyPem);

} // namespace platform::security
