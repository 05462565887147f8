// libFuzzer harness: the tamper-evident preferences wrapper reading stored entries it did not
// write (a value, a digest and a key index edited outside the game). Every read must give
// the stored value or the default, never index outside the key table or crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/prefs/VelqoPlayerPrefs.h"
#include "platform/prefs/PlayerPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::PlayerPrefs;
    using Velqo::Framework::VelqoPlayerPrefs;
    if (size < 8) return 0;
    int index = 0, number = 0;
    std::memcpy(&index, data, 4);
    std::memcpy(&number, data + 4, 4);
    const std::string rest(reinterpret_cast<const char*>(data + 8), size - 8);
    const std::string digest = rest.substr(0, rest.size() / 2), text = rest.substr(rest.size() / 2);

    PlayerPrefs::DeleteAll(); // in memory: no file is opened
    PlayerPrefs::SetInt("k", number);
    PlayerPrefs::SetString("s", text);
    float real = 0.f;
    std::memcpy(&real, data + 4, 4);
    PlayerPrefs::SetFloat("f", real);
    for (const char* key : {"k", "s", "f"}) {
        PlayerPrefs::SetString(std::string(key) + VelqoPlayerPrefs::CheckSuffix, digest);
        if (index & 1) PlayerPrefs::SetInt(std::string(key) + VelqoPlayerPrefs::UsedKeySuffix, index >> 1);
    }
    if (VelqoPlayerPrefs::GetInt("k", -7) != number && VelqoPlayerPrefs::GetInt("k", -7) != -7) std::abort();
    const std::string s = VelqoPlayerPrefs::GetString("s", "default");
    if (s != text && s != "default") std::abort();
    (void)VelqoPlayerPrefs::GetFloat("f", 0.5f);
    return 0;
}
