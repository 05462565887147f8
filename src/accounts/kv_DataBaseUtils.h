#pragma once
// The account add-on's static helpers: request digests, the remembered-credential cipher,
// random keys, time text, integer parsing that never throws, UTF-8 aware lengths, and
// scene loading.
#include <optional>
#include <string>
#include <string_view>

class kv_DataBaseUtils {
public:
    // MD5 of the ASCII bytes of `input` (each non-ASCII character as "?"), 32 upper-case hex digits.
    static std::string Md5Sum(std::string_view input);
    // The requests' "hash" field: the lower-case MD5 of `value` followed by `secret`.
    static std::string RequestHash(std::string_view value, std::string_view secret);

    // The remembered-credential cipher: Base64 of AES-256-CBC (PKCS#7) over the UTF-16LE
    // bytes of the text. Encrypts with the per-install key of the data directory (made on
    // first use, readable by its owner only); Decrypt also tries the key derived from the
    // settings' shared secret that older entries used. Empty in, empty out; a value that
    // neither key opens decrypts to "".
    static std::string Encrypt(const std::string& text);
    static std::string Decrypt(const std::string& cipherText);
    // The same with explicit 48-byte key material (key then IV).
    static std::string EncryptWith(const std::string& text, const std::string& keyAndIv);
    static std::optional<std::string> DecryptWith(const std::string& cipherText, const std::string& keyAndIv);
    // Key and IV derived from `secret` (PBKDF2-HMAC-SHA1, 1000 iterations, the fixed salt).
    static std::string LegacyKey(const std::string& secret);
    // The per-install key file's name in the data directory.
    static constexpr const char* kInstallKeyFile = "login-remember.key";

    // `length` characters from the 62 ASCII letters and digits, from a secure source.
    static std::string GenerateKey(int length);
    // "{hh}h:{mm}m" of the hours (0 to 23) and minutes parts of the span.
    static std::string TimeFormat(float seconds);
    // The decimal value; an unparsable or out-of-range text gives 0 and the warning
    // "Can't parse this string: <text>".
    static int ToInt(const std::string& str);
    // The decimal value when the whole text (white space around allowed) is one; nothing else.
    static std::optional<int> TryParseInt(std::string_view str);

    // Characters (UTF-8 code points) in `text`, and its first `count` characters.
    static size_t CharCount(std::string_view text);
    static std::string FirstChars(std::string_view text, size_t count);

    static void LoadLevel(int index);
    static void LoadLevel(const std::string& name);
};
