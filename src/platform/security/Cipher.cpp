/*
 * Wraps OpenSSL for AES-256, random bytes and RSA signatures, and adds a strict Base64 codec of
 * its own. Failures come back as an empty optional, false or empty bytes, and OpenSSL's error
 * details are not passed on. Both CBC functions run through Crypt, while the GCM pair shares one
 * layout: nonce, ciphertext, tag. The RSA functions take PEM text and parse it anew through
 * ReadKey on each call, so no key or context outlives a call. Owning pointers free the OpenSSL
 * objects on every early return.
 */
#include "platform/security/Cipher.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <climits>
#include <memory>

namespace platform::security {

namespace {

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct KeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The padding sign '=' also gives -1, which is how Base64Decode rejects padding in the wrong
// place.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// OpenSSL takes these lengths as int. The margin of 64 leaves room for the block that encryption
// may add, so the sums stay within int as well.
bool Fits(size_t n) { return n <= static_cast<size_t>(INT_MAX) - 64; }

std::optional<Bytes> Crypt(const EVP_CIPHER* type, bool encrypt, const Bytes& key, const Bytes& iv,
                           const unsigned char* in, size_t size) {
    // OpenSSL reads key and IV through bare pointers without knowing their lengths, so a short
    // buffer has to be refused here.
    if (key.size() != kAes256KeyBytes || iv.size() != kAesBlockBytes || !Fits(size)) return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), type, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes when encrypting: 5 bytes become 16, and 16 become 32. One extra
    // block is therefore always enough.
    Bytes out(size + kAesBlockBytes);
    int n = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &n, in, static_cast<int>(size)) != 1) return std::nullopt;
    // Encrypting, this writes the padded last block; decrypting, it checks and strips the padding
    // and fails if that is malformed.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) != 1) return std::nullopt;
    // Both counts are needed, since the update step may hold back the last block for the final
    // step.
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

Key ReadKey(const std::string& pem, bool isPrivate) {
    if (pem.empty() || !Fits(pem.size())) return nullptr;
    // The BIO reads from the string's own memory without copying it, so pem has to outlive bio, as
    // it does within this call.
    Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    EVP_PKEY* key = isPrivate ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                              : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr);
    // Only RSA keys are let through. The key has no owner yet at this point, so it is freed by
    // hand; a failed parse leaves it null and yields an empty Key.
    if (key && EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return Key(key);
}

std::string BioText(BIO* bio) {
    char* data = nullptr;
    // The data pointer belongs to the BIO, so the text is copied out before the caller frees it.
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

} // namespace

std::string Base64Encode(const unsigned char* data, size_t size) {
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        // Three bytes are packed into 24 bits, with zeros for those past the end. The single byte
        // "M" (0x4D) gives 0x4D0000, whose first two sextets are 19 and 16, so the result is
        // "TQ==".
        const unsigned v = data[i] << 16 | (i + 1 < size ? data[i + 1] << 8 : 0) | (i + 2 < size ? data[i + 2] : 0);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += i + 1 < size ? kAlphabet[v >> 6 & 63] : '=';
        out += i + 2 < size ? kAlphabet[v & 63] : '=';
    }
    return out;
}

std::optional<Bytes> Base64Decode(const std::string& text) {
    // Unpadded text is refused. Empty text passes and decodes to no bytes, which is a success.
    if (text.size() % 4 != 0) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding counts only in the last group, and a '=' in third place only if the fourth is
        // one too. "TQ==" gives 2; in "AA=A" it gives 0, and Sextet then rejects the sign.
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        int s[4];
        for (int k = 0; k < 4; ++k) {
            s[k] = k >= 4 - pad ? 0 : Sextet(text[i + k]);
            if (s[k] < 0) return std::nullopt;
        }
        // "TQ==" gives 0x4D0000 and passes the check below. "TR==" gives 0x4D1000, whose leftover
        // bits are not zero, so it is refused and each byte sequence has just one accepted text.
        const unsigned v = s[0] << 18 | s[1] << 12 | s[2] << 6 | s[3];
        // Canonical form only: the bits that padding leaves over are zero.
        if ((pad == 1 && (v & 0xFF)) || (pad == 2 && (v & 0xFFFF))) return std::nullopt;
        out.push_back(static_cast<unsigned char>(v >> 16));
        if (pad < 2) out.push_back(static_cast<unsigned char>(v >> 8 & 0xFF));
        if (pad < 1) out.push_back(static_cast<unsigned char>(v & 0xFF));
    }
    return out;
}

std::optional<Bytes> AesCbcEncrypt(const Bytes& key, const Bytes& iv, const std::string& plain) {
    return Crypt(EVP_aes_256_cbc(), true, key, iv, reinterpret_cast<const unsigned char*>(plain.data()), plain.size());
}

std::optional<std::string> AesCbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& cipher) {
    // Padding always adds at least one byte, so even an empty plain text encrypts to one full
    // block. Anything empty or not in whole blocks cannot be a result of AesCbcEncrypt.
    if (cipher.empty() || cipher.size() % kAesBlockBytes != 0) return std::nullopt;
    auto plain = Crypt(EVP_aes_256_cbc(), false, key, iv, cipher.data(), cipher.size());
    if (!plain) return std::nullopt;
    return std::string(plain->begin(), plain->end());
}

std::optional<Bytes> AesGcmSeal(const Bytes& key, const std::string& plain, const std::string& aad) {
    if (key.size() != kAes256KeyBytes || !Fits(plain.size()) || !Fits(aad.size())) return std::nullopt;
    // Each call draws a new nonce, because repeating one under the same key breaks GCM. Sealing
    // the same value twice therefore gives different bytes.
    Bytes nonce = RandomBytes(kGcmNonceBytes);
    if (nonce.size() != kGcmNonceBytes) return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1)
        return std::nullopt;
    int n = 0, tail = 0;
    // A null output buffer feeds the associated data, which is authenticated but not stored in the
    // result. It has to go in before the plain text.
    if (EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(aad.data()),
                          static_cast<int>(aad.size())) != 1)
        return std::nullopt;
    Bytes out = nonce;
    // GCM does not pad, so the ciphertext is as long as the plain text and the tag starts right
    // after it. The tag can be fetched only after the final step.
    out.resize(kGcmNonceBytes + plain.size() + kGcmTagBytes);
    if (EVP_EncryptUpdate(ctx.get(), out.data() + kGcmNonceBytes, &n,
                          reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + kGcmNonceBytes + n, &tail) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagBytes,
                            out.data() + kGcmNonceBytes + plain.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<std::string> AesGcmOpen(const Bytes& key, const Bytes& sealed, const std::string& aad) {
    // A sealed empty string is exactly nonce plus tag, so that length is accepted and anything
    // shorter is not. This also keeps the subtraction below from wrapping around.
    if (key.size() != kAes256KeyBytes || sealed.size() < kGcmNonceBytes + kGcmTagBytes || !Fits(sealed.size()) ||
        !Fits(aad.size()))
        return std::nullopt;
    const size_t size = sealed.size() - kGcmNonceBytes - kGcmTagBytes;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1)
        return std::nullopt;
    int n = 0, tail = 0;
    Bytes tag(sealed.end() - kGcmTagBytes, sealed.end());
    std::string out(size, '\0');
    // The update step already writes plain text before anything is verified. The final step
    // compares the tag, and out is returned only if it matches; a wrong key, name or byte ends in
    // an empty result.
    if (EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(aad.data()),
                          static_cast<int>(aad.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n, sealed.data() + kGcmNonceBytes,
                          static_cast<int>(size)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) != 1)
        return std::nullopt;
    return out;
}

Bytes RandomBytes(size_t count) {
    Bytes out(count);
    // Failure gives an empty result, so callers check the size before using the bytes.
    if (!Fits(count) || RAND_bytes(out.data(), static_cast<int>(count)) != 1) return {};
    return out;
}

std::optional<Bytes> RsaSign(const std::string& privateKeyPem, const std::string& data) {
    Key key = ReadKey(privateKeyPem, true);
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return std::nullopt;
    size_t size = 0;
    // The first call, with no buffer, only asks for the largest possible signature size. The
    // second one signs and sets size to the length really written, hence the resize after it.
    if (EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1)
        return std::nullopt;
    Bytes sig(size);
    if (EVP_DigestSign(ctx.get(), sig.data(), &size, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1)
        return std::nullopt;
    sig.resize(size);
    return sig;
}

bool RsaVerify(const std::string& publicKeyPem, const std::string& data, const Bytes& signature) {
    Key key = ReadKey(publicKeyPem, false);
    MdCtx ctx(EVP_MD_CTX_new());
    if (!key || !ctx || signature.empty() ||
        EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return false;
    // OpenSSL returns 0 for a signature that does not match and may return a negative value on
    // other errors. Comparing with 1 turns both into false.
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

std::optional<KeyPair> NewRsaKeyPair(int bits) {
    std::unique_ptr<EVP_PKEY_CTX, KeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1 ||
        EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        return std::nullopt;
    // The generated key gets its owner at once, so the returns below free it.
    Key key(raw);
    Bio priv(BIO_new(BIO_s_mem())), pub(BIO_new(BIO_s_mem()));
    // No cipher is given, so the private key is written as unencrypted PEM. ReadKey can load it
    // again, as it supplies no passphrase.
    if (!priv || !pub || PEM_write_bio_PrivateKey(priv.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1)
        return std::nullopt;
    return KeyPair{BioText(priv.get()), BioText(pub.get())};
}

std::optional<std::string> RsaPublicKeyOf(const std::string& privateKeyPem) {
    // An RSA private key includes the public values, so nothing is generated here. Text that
    // ReadKey refuses gives an empty result, which is how SetSigningKey tells whether a key is
    // usable.
    Key key = ReadKey(privateKeyPem, true);
    Bio pub(BIO_new(BIO_s_mem()));
    if (!key || !pub || PEM_write_bio_PUBKEY(pub.get(), key.get()) != 1) return std::nullopt;
    return BioText(pub.get());
}

} // namespace platform::security
