// The tamper-evident wrapper: values read back through it, a value edited beside it reads
// as the default, and the digest is the documented MD5.
#include <gtest/gtest.h>

#include <string>

#include <openssl/evp.h>

#include "engine/Engine.h"
#include "framework/prefs/VelqoPlayerPrefs.h"
#include "platform/prefs/PlayerPrefs.h"

namespace {

using platform::PlayerPrefs;
using Velqo::Framework::VelqoPlayerPrefs;

// Checks the preference wrapper against the raw PlayerPrefs store underneath it. The tests write
// through one and read through the other, which shows both the values and the two companion
// entries kept beside a key: its table index and its digest. The store is global, so the fixture
// resets the engine and empties the store before a test and empties it again afterwards.
class VelqoPrefs : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override { PlayerPrefs::DeleteAll(); }
};

TEST_F(VelqoPrefs, ValuesReadBackAndAnOutsideEditReadsAsTheDefault) {
    VelqoPlayerPrefs::SetInt("coins", 250);
    VelqoPlayerPrefs::SetString("name", "Rider");
    VelqoPlayerPrefs::SetFloat("volume", 1.2345f);
    EXPECT_EQ(VelqoPlayerPrefs::GetInt("coins", -1), 250);
    EXPECT_EQ(VelqoPlayerPrefs::GetString("name", "?"), "Rider");
    EXPECT_FLOAT_EQ(VelqoPlayerPrefs::GetFloat("volume", -1.f), 1.2345f);
    // The wrapper picks the index, so just its range can be checked; a missing entry would read as
    // -1 and fail the lower bound.
    const int index = PlayerPrefs::GetInt("coins_used_key", -1);
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 14);
    // MD5 gives 16 bytes, written as two hex digits each.
    EXPECT_EQ(PlayerPrefs::GetString("coins_encryption_check").size(), 32u);

    // Raw writes change the value alone; the stored digests still belong to 250 and "Rider", so
    // they no longer match.
    PlayerPrefs::SetInt("coins", 99999);
    PlayerPrefs::SetString("name", "Hacker");
    EXPECT_EQ(VelqoPlayerPrefs::GetInt("coins", -1), -1);
    EXPECT_EQ(VelqoPlayerPrefs::GetInt("coins"), 0);
    EXPECT_EQ(VelqoPlayerPrefs::GetString("name", "?"), "?");
    // The digest covers three decimals: an edit that keeps floor(value x 1000) goes unseen.
    PlayerPrefs::SetFloat("volume", 1.2349f);
    // 1.2345 and 1.2349 both digest as "1234", and the read returns the stored float. 1.25 digests
    // as "1250" and is refused.
    EXPECT_FLOAT_EQ(VelqoPlayerPrefs::GetFloat("volume", -1.f), 1.2349f);
    PlayerPrefs::SetFloat("volume", 1.25f);
    EXPECT_FLOAT_EQ(VelqoPlayerPrefs::GetFloat("volume", -1.f), -1.f);
}

TEST_F(VelqoPrefs, MissingOrDamagedDigestEntriesReadAsTheDefault) {
    PlayerPrefs::SetInt("plain", 7);
    EXPECT_EQ(VelqoPlayerPrefs::GetInt("plain", -1), -1) << "written without the wrapper";
    // HasKey does not check the digest, so a present key can still read as the default.
    EXPECT_TRUE(VelqoPlayerPrefs::HasKey("plain"));

    // Without an index entry, index 0 is used.
    PlayerPrefs::SetInt("noindex", 5);
    PlayerPrefs::SetString("noindex_encryption_check", VelqoPlayerPrefs::Digest("int", 0, "5"));
    EXPECT_EQ(VelqoPlayerPrefs::GetInt("noindex", -1), 5);

    VelqoPlayerPrefs::SetInt("level", 3);
    // -1 and 14 sit just outside the valid range 0 to 13.
    for (int bad : {-1, 14, 1000000}) {
        PlayerPrefs::SetInt("level_used_key", bad);
        EXPECT_EQ(VelqoPlayerPrefs::GetInt("level", -1), -1) << "index " << bad << " is outside the table";
    }
    // Deleting through the wrapper must take both companion entries with the value.
    VelqoPlayerPrefs::DeleteKey("level");
    for (const char* k : {"level", "level_encryption_check", "level_used_key"}) EXPECT_FALSE(PlayerPrefs::HasKey(k)) << k;
}

TEST_F(VelqoPrefs, TheDigestIsTheLowerCaseMd5OfTheDocumentedText) {
    VelqoPlayerPrefs::SetInt("probe", 42);
    const int index = PlayerPrefs::GetInt("probe_used_key");
    const std::string stored = PlayerPrefs::GetString("probe_encryption_check");
    EXPECT_EQ(stored, VelqoPlayerPrefs::Digest("int", static_cast<size_t>(index), "42"));
    for (char ch : stored) EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f')) << stored;
    // Another type, key or value gives another digest.
    EXPECT_NE(VelqoPlayerPrefs::Digest("string", 0, "42"), VelqoPlayerPrefs::Digest("int", 0, "42"));
    EXPECT_NE(VelqoPlayerPrefs::Digest("int", 1, "42"), VelqoPlayerPrefs::Digest("int", 0, "42"));
    EXPECT_NE(VelqoPlayerPrefs::Digest("int", 0, "43"), VelqoPlayerPrefs::Digest("int", 0, "42"));
    // MD5 itself, on its known vector, through the same primitive.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // Asserted, because a failed call would leave nothing valid in md to compare.
    ASSERT_EQ(EVP_Digest("abc", 3, md, &n, EVP_md5(), nullptr), 1);
    EXPECT_EQ(n, 16u);
    EXPECT_EQ(md[0], 0x90);
    EXPECT_EQ(md[15], 0x72);
    // 1.2345 scales to 1234.5 and loses its fraction; the other values scale to whole numbers.
    struct Case {
        float value;
        const char* text;
    } texts[] = {{1.2345f, "1234"}, {0.f, "0"}, {-1.5f, "-1500"}, {2.f, "2000"}};
    for (const Case& c : texts) EXPECT_EQ(VelqoPlayerPrefs::FloatText(c.value), c.text) << c.value;
}

} // namespace
