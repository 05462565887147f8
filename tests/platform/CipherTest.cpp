// The cipher primitives against published vectors, and the protected key/value store on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <sys/stat.h>

#include "support/TestKeys.h"
#include "engine/Debug.h"
#include "platform/protected/ProtectedPrefs.h"
#include "platform/security/Cipher.h"

namespace fs = std::filesystem;
using namespace platform::security;

namespace {

// Compares the encoding, encryption and signing functions with fixed vectors and round trips, then
// hands them damaged input and expects a false or empty result. FromHex and Text convert between
// literals and Bytes for those comparisons. The store tests work on the static ProtectedPrefs, so
// their fixture closes it around each test and gives each test a directory of its own. They also
// read the store's files directly, to check what a value looks like on disk and where a damaged
// file goes.
Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}
std::string Text(const Bytes& b) { return {b.begin(), b.end()}; }

TEST(Base64, MatchesTheStandardVectorsAndRefusesWhatIsNotCanonical) {
    // RFC 4648, section 10.
    const std::vector<std::pair<std::string, std::string>> vectors{
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}};
    // Lengths 0 to 6 cover each padding case: "f" leaves one byte over and takes two '=', "fo"
    // takes one, "foo" none. The empty string must decode to a present but empty value, not to a
    // refusal.
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64Encode(plain), encoded);
        auto back = Base64Decode(encoded);
        ASSERT_TRUE(back) << encoded;
        EXPECT_EQ(Text(*back), plain);
    }
    // The bits of fb ff split into 62, 63 and 60, which are '+', '/' and '8', so this pins the two
    // symbols in which the standard and URL-safe alphabets differ.
    EXPECT_EQ(Base64Encode(Bytes{0xfb, 0xff}), "+/8=");
    // "Zh==" is refused because its 'h' leaves non-zero bits in the part that is dropped; a lax
    // decoder would read it as "f", the same as "Zg==". The others have missing or misplaced
    // padding, or characters outside the alphabet.
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zh==", "Zm9v!A==", "Zg==Zg==", "=Zg=", "Zm 9v", "-_8="})
        EXPECT_FALSE(Base64Decode(bad)) << bad;
}

TEST(AesCbc, MatchesTheNistVectorAndRoundTripsWithPadding) {
    // NIST SP 800-38A, F.2.5 (CBC-AES256), first block; PKCS#7 adds one block of padding.
    const Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    auto cipher = AesCbcEncrypt(key, iv, Text(FromHex("6bc1bee22e409f96e93d7e117393172a")));
    ASSERT_TRUE(cipher);
    // The 16-byte input fills its block, so the padding takes a whole second block: 16 + 16 = 32.
    // Only the first half can be compared with the published block.
    ASSERT_EQ(cipher->size(), 32u);
    EXPECT_EQ(Bytes(cipher->begin(), cipher->begin() + 16), FromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"));
    // The lengths are 0, 11, 16 and 6 bytes, which pad to 16, 16, 32 and 16. They cover the empty
    // text, a partial block, an exact block and multi-byte UTF-8.
    for (const std::string& plain : {std::string(), std::string("{\"data\":\"\"}"), std::string(16, 'x'), std::string("h\xc3\xa9llo")}) {
        auto c = AesCbcEncrypt(key, iv, plain);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->size() % 16, 0u);
        EXPECT_EQ(AesCbcDecrypt(key, iv, *c), plain);
    }
    // Wrong sizes of key, IV or ciphertext, and broken padding, give nothing.
    EXPECT_FALSE(AesCbcEncrypt(Bytes(16, 1), iv, "x"));
    EXPECT_FALSE(AesCbcEncrypt(key, Bytes(12, 1), "x"));
    EXPECT_FALSE(AesCbcDecrypt(key, iv, Bytes(15, 0)));
    // Even an empty text encrypts to one block of padding, so an empty ciphertext cannot be the
    // result of an encryption.
    EXPECT_FALSE(AesCbcDecrypt(key, iv, Bytes()));
    Bytes tampered = *cipher;
    // The XOR is with a non-zero value, so the byte surely changes. Key and IV are fixed, so the
    // garbled last block, and with it the padding check, comes out the same on each run.
    tampered.back() ^= 0x5a;
    EXPECT_FALSE(AesCbcDecrypt(key, iv, tampered));
}

TEST(AesGcm, OpensOnlyWithTheSameKeyDataAndName) {
    const Bytes key = RandomBytes(32);
    auto sealed = AesGcmSeal(key, "token-123", "userAccessToken");
    ASSERT_TRUE(sealed);
    EXPECT_EQ(AesGcmOpen(key, *sealed, "userAccessToken"), "token-123");
    // The name given when sealing is bound to the result: the right key with another name opens
    // nothing. The store relies on this to notice a value moved to another key.
    EXPECT_FALSE(AesGcmOpen(key, *sealed, "other"));
    EXPECT_FALSE(AesGcmOpen(RandomBytes(32), *sealed, "userAccessToken"));
    Bytes changed = *sealed;
    changed[14] ^= 1;
    EXPECT_FALSE(AesGcmOpen(key, changed, "userAccessToken"));
    EXPECT_FALSE(AesGcmOpen(key, Bytes(20, 0), "userAccessToken"));
}

TEST(RsaSignature, VerifiesWithThePublicHalfOnly) {
    const std::string priv = testsupport::ReceiptPrivateKey();
    const std::string pub = testsupport::ReceiptPublicKey();
    ASSERT_FALSE(priv.empty());
    auto sig = RsaSign(priv, "{\"productId\":\"coins_500\"}");
    ASSERT_TRUE(sig);
    // The two messages differ by a single zero, 500 against 5000, so verification has to cover the
    // whole text.
    EXPECT_TRUE(RsaVerify(pub, "{\"productId\":\"coins_500\"}", *sig));
    EXPECT_FALSE(RsaVerify(pub, "{\"productId\":\"coins_5000\"}", *sig));
    // This signature is well formed and made over the same text, so its refusal can only come from
    // the key not matching.
    auto forged = RsaSign(testsupport::ForgerPrivateKey(), "{\"productId\":\"coins_500\"}");
    ASSERT_TRUE(forged);
    EXPECT_FALSE(RsaVerify(pub, "{\"productId\":\"coins_500\"}", *forged));
    EXPECT_EQ(RsaPublicKeyOf(priv), pub);
    EXPECT_FALSE(RsaVerify("not a key", "x", *sig));
    EXPECT_FALSE(RsaSign("not a key", "x"));
}

class ProtectedPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ProtectedPrefs::Close();
        // The directory is only named here, not created; Open has to make it.
        dir = fs::temp_directory_path() / ("protected-test-" + std::to_string(std::random_device{}()));
    }
    void TearDown() override {
        platform::ProtectedPrefs::Close();
        fs::remove_all(dir);
    }
    // The mask drops the file type bits, so a regular file's 0100600 compares as 0600. A file that
    // is absent leaves the zeroed struct and gives 0.
    static unsigned Mode(const fs::path& f) {
        struct stat st {};
        stat(f.c_str(), &st);
        return st.st_mode & 0777;
    }
    static std::string Read(const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir;
};

TEST_F(ProtectedPrefsTest, KeepsValuesSealedInOwnerOnlyFilesAcrossRuns) {
    using platform::ProtectedPrefs;
    ASSERT_TRUE(ProtectedPrefs::Open(dir));
    ASSERT_TRUE(ProtectedPrefs::SetString("userAccessToken", "tok-secret-42"));
    const fs::path key = dir / ProtectedPrefs::kKeyFile, values = dir / ProtectedPrefs::kValuesFile;
    EXPECT_EQ(Mode(key), 0600u);
    EXPECT_EQ(Mode(values), 0600u);
    EXPECT_EQ(fs::file_size(key), 32u);
    EXPECT_EQ(Read(values).find("tok-secret-42"), std::string::npos) << "the value is not in the clear";
    ProtectedPrefs::Close();
    // The file still holds the value; a closed store answers nothing.
    EXPECT_FALSE(ProtectedPrefs::GetString("userAccessToken"));
    // A second run reads it back; a file found readable by others is narrowed.
    fs::permissions(values, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    // This succeeds only if the key file of the first run is used again, as a new key could not
    // open the old value.
    ASSERT_TRUE(ProtectedPrefs::Open(dir));
    EXPECT_EQ(ProtectedPrefs::GetString("userAccessToken"), "tok-secret-42");
    EXPECT_EQ(Mode(values), 0600u);
    ASSERT_TRUE(ProtectedPrefs::DeleteKey("userAccessToken"));
    EXPECT_FALSE(ProtectedPrefs::HasKey("userAccessToken"));
}

TEST_F(ProtectedPrefsTest, AValuesFileThatDoesNotOpenIsMovedAsideNotTrusted) {
    using platform::ProtectedPrefs;
    ASSERT_TRUE(ProtectedPrefs::Open(dir));
    ASSERT_TRUE(ProtectedPrefs::SetString("userAccessToken", "tok"));
    ProtectedPrefs::Close();
    const std::string good = Read(dir / ProtectedPrefs::kValuesFile);
    // Each damaged form: not JSON, a value that is not text, a sealed value moved to another name.
    std::string renamed = good;
    // Names stand readable in the file, which is what lets this find work. Both names have 15
    // characters, so the sealed text stays intact and only its binding to the name is broken.
    renamed.replace(renamed.find("userAccessToken"), 15, "otherNameOfSame");
    for (const std::string& damaged : {std::string("{not json"), std::string("{\"userAccessToken\": 5}"), renamed}) {
        { std::ofstream(dir / ProtectedPrefs::kValuesFile, std::ios::trunc) << damaged; }
        // Each round must log its own error; one left from the round before would satisfy the
        // check below.
        engine::Debug::ClearCapture();
        ASSERT_TRUE(ProtectedPrefs::Open(dir));
        EXPECT_FALSE(ProtectedPrefs::HasKey("userAccessToken"));
        EXPECT_FALSE(ProtectedPrefs::HasKey("otherNameOfSame"));
        EXPECT_TRUE(engine::Debug::CapturedContains("moved aside", engine::LogType::Error));
        ProtectedPrefs::Close();
    }
    // Three damaged forms leave three numbered files, so a later one does not overwrite an earlier
    // one.
    EXPECT_TRUE(fs::exists(dir / "protected.json.corrupt-3"));
}

} // namespace
