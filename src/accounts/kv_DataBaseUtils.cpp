/*
 * Provides the account code with request hashes, encryption of remembered text, random keys and
 * forgiving text parsing. Encrypt turns UTF-8 into UTF-16LE, seals it with AES-256-CBC under a key
 * file kept per install, and encodes the result as Base64; Decrypt walks the same path backwards.
 * Decrypt tries the install key first and then a key derived from the database secret, so text
 * sealed with the derived key can still be read. Failures come back as an empty string, an empty
 * optional or 0, not as exceptions of their own.
 */
#include "accounts/kv_DataBaseUtils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include "accounts/kv_GateholdDataBase.h"
#include "platform/security/Cipher.h"
#include "platform/security/RequestProof.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"

namespace {

// Key material is one 48-byte string, the key in bytes 0 to 31 and the IV in 32 to 47. InstallKey
// and LegacyKey produce this layout, and Seal and Open refuse any other size.
constexpr size_t kKeyBytes = 32;
constexpr size_t kIvBytes = 16;
// The fixed salt of the derived legacy key; it must stay the same between builds.
constexpr unsigned char kLegacySalt[13] = {0x4f, 0x52, 0x56, 0x4f, 0x2d, 0x50, 0x6f, 0x72, 0x74, 0x65, 0x6b, 0x2e, 0x31};

// UTF-8 to UTF-16LE bytes and back; a malformed sequence becomes U+FFFD.
std::string Utf16le(const std::string& text) {
    std::string out;
    // Low byte first, as UTF-16LE needs: U+00E9 becomes E9 00.
    auto put = [&](unsigned v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        unsigned cp = 0xFFFD;
        // The lead byte gives the sequence length; 0 marks a stray continuation byte, which leaves
        // cp at U+FFFD.
        size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (len == 1) cp = c;
        else if (len > 1 && i + len <= text.size()) {
            // The mask keeps the payload bits of the lead byte. For C3 A9 the length is 2, so C3 &
            // 1F gives 3, and 3 << 6 joined with 29 gives E9.
            cp = c & (0x7F >> len);
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // The index moves by at least one byte, so the loop ends even on bad input; a sequence cut
        // off at the end consumes what is left.
        i += len ? std::min(len, text.size() - i) : 1;
        if (cp >= 0x10000) {
            // Code points above FFFF need a surrogate pair: 1F600 less 10000 is F600, which splits
            // into D83D and DE00.
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

std::string FromUtf16le(const std::string& bytes) {
    std::string out;
    auto emit = [&](unsigned cp) {
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    // Two bytes make one unit; a single byte left at the end is ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned u = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            unsigned lo = static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
            if (lo >= 0xDC00 && lo < 0xE000) {
                emit(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                // The pair has used four bytes: two are skipped here and two by the loop.
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner has no UTF-8 form, so it becomes U+FFFD.
        emit(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
    return out;
}

std::optional<std::string> FromBase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes, so they are cut off by hand: "QQ==" decodes to
    // 3 bytes, of which 1 is real. Left in place, they would spoil the block length that AES-CBC
    // expects.
    size_t size = static_cast<size_t>(n);
    if (text.ends_with("==")) size -= 2;
    else if (text.ends_with("=")) size -= 1;
    out.resize(size);
    return out;
}

// AES-256-CBC with the key then the IV of the 48 bytes of `keyAndIv`.
std::optional<platform::security::Bytes> Seal(const std::string& plain, const std::string& keyAndIv) {
    if (keyAndIv.size() != kKeyBytes + kIvBytes) return std::nullopt;
    const auto* key = reinterpret_cast<const unsigned char*>(keyAndIv.data());
    return platform::security::AesCbcEncrypt({key, key + kKeyBytes}, {key + kKeyBytes, key + kKeyBytes + kIvBytes},
                                             plain);
}

std::optional<std::string> Open(const std::string& cipher, const std::string& keyAndIv) {
    if (keyAndIv.size() != kKeyBytes + kIvBytes) return std::nullopt;
    const auto* key = reinterpret_cast<const unsigned char*>(keyAndIv.data());
    return platform::security::AesCbcDecrypt({key, key + kKeyBytes}, {key + kKeyBytes, key + kKeyBytes + kIvBytes},
                                             {cipher.begin(), cipher.end()});
}

// The per-install key material: read from the data directory, made there when missing.
// Empty when there is no data directory or the file cannot be made.
std::string InstallKey(bool create) {
    const std::string& dir = engine::Application::persistentDataPath();
    if (dir.empty()) return "";
    const std::filesystem::path file = std::filesystem::path(dir) / kv_DataBaseUtils::kInstallKeyFile;
    std::string key;
    if (std::ifstream in{file, std::ios::binary}) {
        key.assign(std::istreambuf_iterator<char>(in), {});
        if (key.size() == kKeyBytes + kIvBytes) return key;
        // When only reading, a damaged file is left untouched. With `create` it is replaced, and
        // text sealed under the old key can then no longer be opened with the install key.
        if (!create) return "";
        engine::Debug::LogWarning("The remembered sign-in key is damaged; a new one is made");
    }
    if (!create) return "";
    key.assign(kKeyBytes + kIvBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(key.size())) != 1) return "";
    // The key is written to a second file and renamed at the end, so an interrupted write does not
    // leave half a key under the real name.
    const std::string temp = (file.string() + ".new");
    // The mask makes the new file readable by its owner alone from the moment it exists. It
    // applies to the whole process, so it is put back right after the write.
    const mode_t old = umask(077);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(key.data(), static_cast<std::streamsize>(key.size()));
        if (!out) key.clear();
    }
    umask(old);
    std::error_code ec;
    // A temporary file left from an earlier run keeps its old mode when it is truncated, so the
    // mode is also set explicitly.
    std::filesystem::permissions(temp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    if (key.empty() || ec) {
        std::filesystem::remove(temp, ec);
        engine::Debug::LogError("The remembered sign-in key cannot be written in " + dir);
        return "";
    }
    std::filesystem::rename(temp, file, ec);
    // If the rename fails, the key is withheld: text sealed with it could not be opened later.
    return ec ? std::string() : key;
}

} // namespace

// RequestHash passes the opposite flag to Md5Hex, so the two methods are not interchangeable.
std::string kv_DataBaseUtils::Md5Sum(std::string_view input) { return platform::Md5Hex(input, true); }

std::string kv_DataBaseUtils::RequestHash(std::string_view value, std::string_view secret) {
    std::string text(value);
    // The secret follows the value directly, without a separator; the order is part of the digest.
    text.append(secret);
    return platform::Md5Hex(text, false);
}

std::string kv_DataBaseUtils::LegacyKey(const std::string& secret) {
    // Salt, iteration count, digest and output size together determine these 48 bytes. Changing
    // the salt, count or digest would make text sealed with this key unreadable.
    std::string out(kKeyBytes + kIvBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), kLegacySalt, sizeof kLegacySalt, 1000,
                          EVP_sha1(), static_cast<int>(out.size()), reinterpret_cast<unsigned char*>(out.data())) != 1)
        return "";
    return out;
}

std::string kv_DataBaseUtils::EncryptWith(const std::string& text, const std::string& keyAndIv) {
    // Empty text stays empty in both directions, so callers cannot tell an empty input from a
    // failed encryption by the result alone.
    if (text.empty()) return "";
    const auto sealed = Seal(Utf16le(text), keyAndIv);
    return sealed ? platform::security::Base64Encode(*sealed) : std::string();
}

std::optional<std::string> kv_DataBaseUtils::DecryptWith(const std::string& cipherText, const std::string& keyAndIv) {
    if (cipherText.empty()) return std::string();
    std::string text = cipherText;
    // Form decoding turns "+" into a space. A space is not in the Base64 alphabet, so it can be
    // turned back without ambiguity.
    for (char& c : text)
        if (c == ' ') c = '+';
    const auto bytes = FromBase64(text);
    if (!bytes) return std::nullopt;
    const auto plain = Open(*bytes, keyAndIv);
    // The plain bytes must form whole UTF-16 units, so an odd size is rejected.
    if (!plain || plain->size() % 2 != 0) return std::nullopt;
    return FromUtf16le(*plain);
}

std::string kv_DataBaseUtils::Encrypt(const std::string& text) {
    if (text.empty()) return "";
    // Encrypting may create the key file; Decrypt passes false, since a new key could not open
    // existing text.
    const std::string key = InstallKey(true);
    if (key.empty()) return "";
    return EncryptWith(text, key);
}

std::string kv_DataBaseUtils::Decrypt(const std::string& cipherText) {
    if (cipherText.empty()) return "";
    if (const std::string key = InstallKey(false); !key.empty())
        if (auto plain = DecryptWith(cipherText, key)) return *plain;
    // The derived key is tried only when the install key is absent or does not open the text, and
    // only with a secret set.
    if (const kv_GateholdDataBase* data = kv_GateholdDataBase::Instance(); data && !data->SecretKey.empty())
        if (auto plain = DecryptWith(cipherText, LegacyKey(data->SecretKey))) return *plain;
    return "";
}

std::string kv_DataBaseUtils::GenerateKey(int length) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    while (static_cast<int>(out.size()) < length) {
        unsigned char b = 0;
        // A failed random source gives an empty string, not a shorter key. A length of 0 or below
        // also gives an empty one.
        if (RAND_bytes(&b, 1) != 1) return "";
        // Bytes 248 to 255 are thrown away and the loop draws again. Taken modulo 62 they would
        // favour "A" to "H", each reachable from five byte values instead of four.
        if (b < 248) out += kChars[b % 62]; // 248 = 4 * 62: no bias
    }
    return out;
}

std::string kv_DataBaseUtils::TimeFormat(float seconds) {
    // Negative, infinite and NaN input counts as 0, which avoids an undefined cast. For example,
    // 11100 seconds print as "03h:05m".
    const long long total = std::isfinite(seconds) && seconds > 0.f ? static_cast<long long>(seconds) : 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lldh:%02lldm", (total / 3600) % 24, (total / 60) % 60);
    return buf;
}

std::optional<int> kv_DataBaseUtils::TryParseInt(std::string_view str) {
    // from_chars accepts neither leading blanks nor a plus sign, so both are removed first: "
    // +12\r\n" gives 12.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!str.empty() && space(str.front())) str.remove_prefix(1);
    while (!str.empty() && space(str.back())) str.remove_suffix(1);
    if (!str.empty() && str.front() == '+') str.remove_prefix(1);
    if (str.empty()) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(str.data(), str.data() + str.size(), value);
    // The whole text has to be used up: "12a" stops early and gives none, as does 3000000000,
    // which does not fit an int.
    if (ec != std::errc() || end != str.data() + str.size()) return std::nullopt;
    return value;
}

int kv_DataBaseUtils::ToInt(const std::string& str) {
    // Bad text and a real "0" both return 0; callers that must tell them apart need TryParseInt.
    if (auto v = TryParseInt(str)) return *v;
    engine::Debug::LogWarning("Can't parse this string: " + str);
    return 0;
}

size_t kv_DataBaseUtils::CharCount(std::string_view text) {
    // Characters are code points: bytes of the form 10xxxxxx continue one and are not counted, so
    // "né" has three bytes but counts as 2.
    size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string kv_DataBaseUtils::FirstChars(std::string_view text, size_t count) {
    // The cut falls just before the lead byte of character `count`, so no sequence is split. With
    // "héllo" and 2 it stops at byte 3 and returns "hé"; a shorter text comes back whole.
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == count) return std::string(text.substr(0, i));
    return std::string(text);
}

void kv_DataBaseUtils::LoadLevel(int index) { engine::SceneManager::LoadScene(index); }
void kv_DataBaseUtils::LoadLevel(const std::string& name) { engine::SceneManager::LoadScene(name); }
