// The menu's user settings (load, show, save, reset, the first-launch quality choice),
// the kick pop-ups and the staff password window, on the real menu scene.
#include "LobbyTestSupport.h"

#include <optional>

#include "engine/media/Audio.h"
#include "framework/audio/kv_AudioController.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/StaffPassword.h"

namespace {

using namespace lobbytest;
using platform::PlayerPrefs;
using K = PropertiesKeys;

class LobbySettings : public LobbyFixture {
protected:
    // Looked up on each call and not stored, so it stays right after the menu scene has been
    // loaded again.
    kv_LobbyUI& Ui() { return *kv_LobbyUI::Instance(); }
    // Tests read the expected values from the live asset, so most checks follow a change of its
    // defaults.
    const DefaultSettingsData& Defaults() { return kv_GameData::Instance()->DefaultSettings; }
    // A returning player: terms accepted and a stored name, so the menu ends on its home window.
    void OpenToHome() {
        // Both entries must be stored before the menu opens, since they decide which windows it
        // passes through. A failed ASSERT in here leaves only this helper, not the test that
        // called it.
        PlayerPrefs::SetInt("terms_conditions", 1);
        platform->userData[K::PlayerName] = "Brick";
        OpenMenu();
        ASSERT_TRUE(RunUntilWindow("connect_platform"));
        // Reported ready only once the connecting window is up, so the menu goes through its usual
        // order of windows.
        ServicesReady();
        ASSERT_TRUE(RunUntilWindow("room list", 5));
        RunFor(1.f); // the home window's fade
    }
};

TEST_F(LobbySettings, NothingStoredLoadsTheAssetDefaults) {
    OpenToHome();
    const DefaultSettingsData& d = Defaults();
    kv_LobbyUI& lobbyUi = Ui();
    EXPECT_EQ(lobbyUi.m_currentQuality, d.DefaultQualityLevel);
    EXPECT_EQ(lobbyUi.m_stropic, d.DefaultAnisoTropic);
    EXPECT_FLOAT_EQ(lobbyUi.m_volume, d.DefaultVolume);
    // The music volume is checked against a fixed number, unlike its neighbours, which come from
    // the asset.
    EXPECT_FLOAT_EQ(lobbyUi.BackgroundVolume, 0.5f);
    EXPECT_FLOAT_EQ(lobbyUi.m_sensitive, d.DefaultSensitivity);
    EXPECT_FLOAT_EQ(lobbyUi.AimSensitivity, d.DefaultSensitivityAim);
    EXPECT_EQ(lobbyUi.m_WeaponFov, d.DefaultWeaponFoV);
    EXPECT_EQ(lobbyUi.FrameRate, d.DefaultShowFrameRate);
    EXPECT_FALSE(lobbyUi.imv || lobbyUi.imh || lobbyUi.MuteVoice || lobbyUi.PushToTalk);

    // Applied to the engine and shown on the widgets.
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), d.DefaultVolume);
    // The default frame rate is an index into the options and not a rate in itself.
    EXPECT_EQ(engine::Application::targetFrameRate(), d.frameRateOptions[d.defaultFrameRate]);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), d.DefaultQualityLevel);
    EXPECT_EQ(engine::QualitySettings::anisotropicFiltering(), engine::AnisotropicFiltering::ForceEnable);
    // These texts are literal, so changing the default volume of 1 or sensitivity of 5 in the
    // asset means changing them here too.
    EXPECT_EQ(ui.ReadValue("MenuCanvas/settings/Volume"), "1");
    EXPECT_EQ(ui.ReadValue("MenuCanvas/settings/Sensitivity"), "5");
    EXPECT_EQ(ui.ReadValue("MenuCanvas/settings/InvertY"), "off");
    std::vector<std::string> options;
    for (const auto& o : lobbyUi.QualityDropdown->options) options.push_back(o.text);
    // A position in this list is the quality level: 0 is "VERY LOW", 1 is "LOW", and the default
    // of 3 shows as "HIGH".
    EXPECT_EQ(options, (std::vector<std::string>{"VERY LOW", "LOW", "MEDIUM", "HIGH", "VERY HIGH", "ULTRA"}));
    EXPECT_EQ(ui.ReadText("MenuCanvas/settings/Quality"), "HIGH");
    // A written key would count as the player's own choice, and the automatic quality choice
    // leaves such a key alone.
    EXPECT_FALSE(PlayerPrefs::HasKey(K::Quality)) << "loading writes nothing";
    for (const auto& entry : engine::Debug::Captured())
        EXPECT_NE(entry.type, engine::LogType::Error) << entry.message; // the scene's widgets are all wired
}

TEST_F(LobbySettings, StoredValuesAreLoadedAppliedAndShown) {
    // The stored values differ from the known defaults, such as quality 1 against 3 and volume
    // 0.25 against 1, so a load that fell back to the asset would be noticed.
    PlayerPrefs::SetInt(K::Quality, 1);
    PlayerPrefs::SetInt(K::Aniso, 0);
    PlayerPrefs::SetFloat(K::Volume, 0.25f);
    PlayerPrefs::SetFloat(K::BackgroundVolume, 0.75f);
    PlayerPrefs::SetFloat(K::Sensitivity, 7.5f);
    PlayerPrefs::SetFloat(K::SensitivityAim, 3.5f);
    PlayerPrefs::SetInt(K::WeaponFov, 75);
    // Not to be confused with K::FrameRate in the loop below: this one is the index of the target
    // rate, the other switches the frame-rate display on.
    PlayerPrefs::SetInt(K::FrameRateOption, 0);
    for (const char* on : {K::FrameRate, K::InvertMouseVertical, K::InvertMouseHorizontal, K::MuteVoiceChat, K::PushToTalk})
        PlayerPrefs::SetInt(on, 1);
    OpenToHome();
    kv_LobbyUI& lobbyUi = Ui();
    EXPECT_EQ(lobbyUi.m_currentQuality, 1);
    EXPECT_EQ(lobbyUi.m_stropic, 0);
    EXPECT_FLOAT_EQ(lobbyUi.m_volume, 0.25f);
    EXPECT_FLOAT_EQ(lobbyUi.BackgroundVolume, 0.75f);
    EXPECT_FLOAT_EQ(lobbyUi.m_sensitive, 7.5f);
    EXPECT_FLOAT_EQ(lobbyUi.AimSensitivity, 3.5f);
    EXPECT_EQ(lobbyUi.m_WeaponFov, 75);
    EXPECT_TRUE(lobbyUi.FrameRate && lobbyUi.imv && lobbyUi.imh && lobbyUi.MuteVoice && lobbyUi.PushToTalk);

    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.25f);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
    // Stored level 0 turns the filtering off, where the default level forces it on.
    EXPECT_EQ(engine::QualitySettings::anisotropicFiltering(), engine::AnisotropicFiltering::Disable);
    EXPECT_EQ(ui.ReadText("MenuCanvas/settings/Quality"), "LOW");
    EXPECT_EQ(ui.ReadValue("MenuCanvas/settings/Volume"), "0.25");
    EXPECT_EQ(ui.ReadValue("MenuCanvas/settings/AimSensitivity"), "3.5");
    for (const char* toggle : {"InvertX", "InvertY", "PushToTalk", "MuteVoice", "ShowFrameRate"})
        EXPECT_EQ(ui.ReadValue(std::string("MenuCanvas/settings/") + toggle), "on") << toggle;
}

// The stored number is an index: 0 gives 30, 3 gives 144 and 6 gives 0. An index outside the list,
// 99 or -1, ends at 120, the same as having no key at all.
TEST_F(LobbySettings, TheStoredFrameRateOptionSetsTheTargetFrameRate) {
    struct Case {
        std::optional<int> stored;
        int targetFrameRate;
    };
    OpenMenu();
    for (const Case& c : {Case{std::nullopt, 120}, Case{0, 30}, Case{3, 144}, Case{6, 0}, Case{99, 120}, Case{-1, 120}}) {
        if (c.stored) PlayerPrefs::SetInt(K::FrameRateOption, *c.stored);
        else PlayerPrefs::DeleteKey(K::FrameRateOption);
        // Set to a value no case expects, so a load that leaves the rate untouched cannot pass on
        // the previous case's result.
        engine::Application::targetFrameRate() = -1;
        Ui().LoadSettings();
        // The label for the case without a key is -100, because -1 is itself one of the stored
        // values.
        EXPECT_EQ(engine::Application::targetFrameRate(), c.targetFrameRate) << c.stored.value_or(-100);
    }
}

TEST_F(LobbySettings, AKickFlagShowsItsPopUpOnce) {
    struct Case {
        // A reference to the real static flag, so setting it through the const case below changes
        // what LoadSettings sees.
        bool& flag;
        const char* popUp;
    };
    const std::vector<std::string> popUps{"kicked", "ping kick", "afk kick"};
    OpenToHome();
    for (const Case& c : {Case{LobbyKickFlags::Kicked(), "kicked"}, Case{LobbyKickFlags::PingKicked(), "ping kick"},
                          Case{LobbyKickFlags::AfkKicked(), "afk kick"}}) {
        c.flag = true;
        Ui().LoadSettings();
        // All three pop-ups are checked each time, so a flag that opens the wrong one, or a second
        // one, is caught.
        for (const std::string& p : popUps)
            EXPECT_EQ(ui.Find("MenuCanvas/" + p)->activeSelf(), p == c.popUp) << c.popUp << ": " << p;
        EXPECT_FALSE(c.flag) << c.popUp;
        // Closed before loading again; otherwise a pop-up still open from the first load would
        // look like one shown twice.
        const auto closed = ui.Click(std::string("MenuCanvas/") + c.popUp + "/Close");
        ASSERT_TRUE(closed) << closed.reason;
        Ui().LoadSettings();
        EXPECT_FALSE(ui.Find(std::string("MenuCanvas/") + c.popUp)->activeSelf()) << "shown once";
    }
}

TEST_F(LobbySettings, TheCheatButtonShowsTheDeveloperTools) {
    OpenMenu();
    Ui().OnCheatButtonClick();
    EXPECT_TRUE(ui.Find("MenuCanvas/cheat_window")->activeSelf());
}

TEST_F(LobbySettings, SaveWritesWhatTheSettingsWindowChanged) {
    // Stored as 0.9 so that the later 0.5 can only come from the click on the slider.
    PlayerPrefs::SetFloat(K::BackgroundVolume, 0.9f);
    OpenToHome();
    EXPECT_EQ(ui.ReadValue("MenuCanvas/settings/Music"), "0.9") << "shown with a music controller";
    // The kit's own option widgets (the menu's settings button opens the settings screen).
    Ui().ChangeWindow("kit settings");
    ASSERT_TRUE(RunUntilWindow("kit settings", 5));
    RunFor(1.f);
    ASSERT_TRUE(ui.Select("MenuCanvas/settings/Quality", "LOW"));
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1) << "applied at once";
    // Starts out off, so one click turns it on; it is saved under the vertical key, while the
    // untouched InvertX is saved as 0.
    ASSERT_TRUE(ui.Click("MenuCanvas/settings/InvertY"));
    ASSERT_TRUE(ui.Click("MenuCanvas/settings/Volume")); // the middle of the slider
    ASSERT_TRUE(ui.Click("MenuCanvas/settings/Music"));
    const kv_AudioController* music = kv_AudioController::Instance();
    ASSERT_NE(music, nullptr) << "the menu carries its music controller";
    EXPECT_FLOAT_EQ(music->backgroundSource->volume, 0.5f) << "the music follows the slider";
    // Saved as 72 further down: the fraction is cut off, not rounded to 73.
    Ui().ChangeWeaponFov(72.9f);
    ASSERT_TRUE(ui.Click("MenuCanvas/settings/Save"));
    Note();
    EXPECT_EQ(Ui().currentWindow, "room list");

    // On disk, not only in memory.
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    // The fallback of -1 makes a missing key stand out from a stored value.
    EXPECT_EQ(PlayerPrefs::GetInt(K::Quality, -1), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::Volume, -1.f), 0.5f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::BackgroundVolume, -1.f), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetInt(K::WeaponFov, -1), 72);
    EXPECT_EQ(PlayerPrefs::GetInt(K::InvertMouseVertical, -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt(K::InvertMouseHorizontal, -1), 0);
    // Settings the player did not touch are written as well, with the values they were loaded
    // with.
    EXPECT_EQ(PlayerPrefs::GetInt(K::Aniso, -1), Defaults().DefaultAnisoTropic);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::Sensitivity, -1.f), Defaults().DefaultSensitivity);
    EXPECT_FALSE(PlayerPrefs::HasKey(K::FrameRateOption)) << "the frame-rate chooser owns it";
}

TEST_F(LobbySettings, ResetStoresTheDefaultsAndShowsThem) {
    // Level 5 lies above the default, so the reset has to bring it down.
    PlayerPrefs::SetInt(K::Quality, 5);
    PlayerPrefs::SetInt(K::Aniso, 0);
    PlayerPrefs::SetFloat(K::Volume, 0.2f);
    PlayerPrefs::SetFloat(K::BackgroundVolume, 0.9f);
    PlayerPrefs::SetFloat(K::Sensitivity, 9.f);
    PlayerPrefs::SetFloat(K::SensitivityAim, 7.f);
    PlayerPrefs::SetInt(K::WeaponFov, 80);
    PlayerPrefs::SetInt(K::FrameRateOption, 0);
    PlayerPrefs::SetInt(K::InvertMouseVertical, 1);
    OpenToHome();
    // Shows that the stored level was really loaded, so the default found later is the work of the
    // reset.
    ASSERT_EQ(Ui().m_currentQuality, 5);
    // The kit's own option widgets (the menu's settings button opens the settings screen).
    Ui().ChangeWindow("kit settings");
    ASSERT_TRUE(RunUntilWindow("kit settings", 5));
    RunFor(1.f);
    ASSERT_TRUE(ui.Click("MenuCanvas/settings/Reset"));

    const DefaultSettingsData& d = Defaults();
    // The reset stores the lower of the default level and what the device carries: with 3 and 4
    // that is 3.
    EXPECT_EQ(PlayerPrefs::GetInt(K::Quality), d.DefaultQualityLevel) << "the default device carries level 4";
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::Volume), d.DefaultVolume);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::BackgroundVolume), 0.5f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::Sensitivity), d.DefaultSensitivity);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::SensitivityAim), d.DefaultSensitivityAim);
    EXPECT_EQ(PlayerPrefs::GetInt(K::WeaponFov), d.DefaultWeaponFoV);
    // The reset does write the frame-rate option, although saving the settings window leaves it
    // alone.
    EXPECT_EQ(PlayerPrefs::GetInt(K::FrameRateOption), d.defaultFrameRate);
    EXPECT_EQ(PlayerPrefs::GetInt(K::Aniso), 0) << "not reset";
    EXPECT_EQ(PlayerPrefs::GetInt(K::InvertMouseVertical), 1) << "not reset";

    kv_LobbyUI& lobbyUi = Ui();
    // The menu's own fields have to follow the new stored values, not only the keys on disk.
    EXPECT_EQ(lobbyUi.m_currentQuality, d.DefaultQualityLevel);
    EXPECT_FLOAT_EQ(lobbyUi.m_volume, d.DefaultVolume);
    EXPECT_FLOAT_EQ(lobbyUi.m_sensitive, d.DefaultSensitivity);
    EXPECT_EQ(lobbyUi.m_WeaponFov, d.DefaultWeaponFoV);
    // Still on, because its stored value was kept and loaded again.
    EXPECT_TRUE(lobbyUi.imv);
    EXPECT_EQ(engine::Application::targetFrameRate(), d.frameRateOptions[d.defaultFrameRate]);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), d.DefaultQualityLevel);
    EXPECT_EQ(ui.ReadText("MenuCanvas/settings/Quality"), "HIGH");
    EXPECT_EQ(ui.ReadValue("MenuCanvas/settings/Volume"), "1");
}

// One simulated device with its stored state before and after the automatic choice. A fill rate of
// -1 means the device reports none, so it is estimated from shader level, cores and graphics
// memory.
struct DeviceCase {
    const char* what;
    int width, height, fillRate, shaderLevel, cores, graphicsMemory;
    int defaultQuality;
    std::optional<int> storedBefore;
    // Chooses again even when a level is already stored, and writes the result even when it equals
    // the default.
    bool force;
    int level;                 // what the device carries
    // Without force, no key is written when the device carries at least the default level, so the
    // asset's default stays in effect.
    std::optional<int> stored; // "orvo.settings.quality" afterwards; none: no key
};

class FirstLaunchQuality : public LobbyFixture, public ::testing::WithParamInterface<DeviceCase> {};

// The level is the number of steps the fill rate reaches. At 1920 x 1080 a rate of 9000 passes
// 1974, 5265 and 8555 but not 13162, so the level is 3. With a default of 3 nothing is stored;
// with a default of 4 the lower 3 is. The estimate of 5200 passes one step and 500 passes none.
TEST_P(FirstLaunchQuality, StoresALevelTheDeviceCarriesNeverAboveTheDefault) {
    const DeviceCase& c = GetParam();
    engine::Screen::SetResolution(c.width, c.height, true);
    engine::SystemInfo::graphicsPixelFillrate() = c.fillRate;
    engine::SystemInfo::graphicsShaderLevel() = c.shaderLevel;
    engine::SystemInfo::processorCount() = c.cores;
    engine::SystemInfo::graphicsMemorySize() = c.graphicsMemory;
    // Changes the loaded asset itself, so it has to come before the choice that compares against
    // it.
    kv_GameData::Instance()->DefaultSettings.DefaultQualityLevel = c.defaultQuality;
    if (c.storedBefore) PlayerPrefs::SetInt(K::Quality, *c.storedBefore);

    // What the device carries depends neither on the default nor on a stored choice, so a weak
    // device gives 0 even when 5 is stored.
    EXPECT_EQ(kv_Lobby::DeviceQualityLevel(), c.level) << c.what;
    kv_Lobby::AutoChooseQualityLevelOnFirstLaunch(c.force);
    // Asks for the key first, because a missing key and a stored level 0 are different outcomes.
    const std::optional<int> stored =
        PlayerPrefs::HasKey(K::Quality) ? std::optional<int>(PlayerPrefs::GetInt(K::Quality)) : std::nullopt;
    EXPECT_EQ(stored, c.stored) << c.what;
}

// Fill estimates: shader 35, 8 cores, 3 GB: 3000 x 3 x 2 = 18000; shader 15, 4 cores,
// 256 MB: 1300 x 2 x 2 = 5200; shader 5, 2 cores, 128 MB: 1000 / 2 = 500. A 1920 x 1080
// screen needs 65.808 per unit: steps 1974, 5265, 8555, 13162, 21059.
INSTANTIATE_TEST_SUITE_P(
    Devices, FirstLaunchQuality,
    ::testing::Values(
        DeviceCase{"estimated strong phone, default 3", 1080, 1920, -1, 35, 8, 3072, 3, std::nullopt, false, 4, std::nullopt},
        DeviceCase{"reported 9000, default 3", 1920, 1080, 9000, 35, 8, 3072, 3, std::nullopt, false, 3, std::nullopt},
        DeviceCase{"reported 9000, default 4", 1920, 1080, 9000, 35, 8, 3072, 4, std::nullopt, false, 3, 3},
        DeviceCase{"passes all five steps", 1920, 1080, 100000, 35, 8, 3072, 5, std::nullopt, false, 5, std::nullopt},
        DeviceCase{"estimated mid device", 1920, 1080, -1, 15, 4, 256, 3, std::nullopt, false, 1, 1},
        DeviceCase{"estimated weak device", 1920, 1080, -1, 5, 2, 128, 3, std::nullopt, false, 0, 0},
        DeviceCase{"a stored choice is kept", 1920, 1080, -1, 5, 2, 128, 3, 5, false, 0, 5},
        DeviceCase{"forced on a strong device: the default", 1920, 1080, -1, 35, 8, 3072, 3, 0, true, 4, 3},
        DeviceCase{"forced on a weak device: its level", 1920, 1080, -1, 5, 2, 128, 3, 5, true, 0, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(LobbySettings, TheQualityIsChosenOnlyWhenTheMenuOpensWithTheAssetLoaded) {
    // Set before the menu opens. Both openings run on this weak device, so only whether the asset
    // is already loaded differs between them.
    engine::SystemInfo::graphicsPixelFillrate() = 500; // carries level 0
    OpenToHome();
    EXPECT_FALSE(PlayerPrefs::HasKey(K::Quality)) << "not on the path that loads the asset";
    EXPECT_EQ(Ui().m_currentQuality, Defaults().DefaultQualityLevel);

    // Now the asset is in memory, so the choice is made: level 0 is stored, loaded by the menu and
    // applied to the engine in the same opening.
    engine::SceneManager::LoadScene("MainMenu"); // a return to the menu
    Frames(2);
    EXPECT_EQ(PlayerPrefs::GetInt(K::Quality, -1), 0);
    EXPECT_EQ(Ui().m_currentQuality, 0);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
}

// Brings the menu to the point where a player has typed a staff member's name and is asked for the
// password. It stores no player name, so the menu stops at the name window instead of going home.
class StaffName : public LobbySettings {
protected:
    void SetUp() override {
        LobbySettings::SetUp();
        GameTeamInfo lead;
        lead.UserName = "Lead";
        lead.m_Role = GameTeamInfo::Role::Admin;
        // The team entry holds only the hash; the plain password is found just in what the tests
        // type.
        lead.Password = StaffPassword::Hash("s3cret", "00112233445566778899aabbccddeeff");
        // Added before the menu opens, so the entry is in place when the name is entered.
        kv_GameData::Instance()->GameTeam.push_back(lead);
        PlayerPrefs::SetInt("terms_conditions", 1);
        OpenMenu();
        ASSERT_TRUE(RunUntilWindow("connect_platform"));
        ServicesReady();
        ASSERT_TRUE(RunUntilWindow("player name", 5));
        RunFor(1.f);
        // Emptied first so that the field holds exactly "Lead" afterwards, whatever the window had
        // put there.
        ui.Get<engine::InputField>("MenuCanvas/player name/NameField")->SetText("");
        ASSERT_TRUE(ui.Type("MenuCanvas/player name/NameField", "Lead", false));
        ASSERT_TRUE(ui.Click("MenuCanvas/player name/OK"));
        // A name that matches a team entry is not taken at once but leads to the password window.
        ASSERT_TRUE(RunUntilWindow("user password", 5));
    }
    static constexpr const char* kField = "MenuCanvas/user password/PasswordField";
};

// The refused attempts come first, since the right password leaves the window. "S3CRET" shows that
// upper and lower case matter, and the empty one that a blank entry is refused.
TEST_F(StaffName, TakesTheNameOnlyWithTheRightPassword) {
    struct Attempt {
        const char* password;
        const char* window;
    };
    for (const Attempt& a : {Attempt{"wrong", "user password"}, Attempt{"S3CRET", "user password"},
                             Attempt{"", "user password"}, Attempt{"s3cret", "room list"}}) {
        // For the empty attempt nothing is typed; the field is already blank, because the attempt
        // before it was cleared.
        if (*a.password) {
            ASSERT_TRUE(ui.Type(kField, a.password, false));
        }
        ASSERT_TRUE(ui.Click("MenuCanvas/user password/OK"));
        Note();
        EXPECT_EQ(Ui().currentWindow, a.window) << a.password;
        EXPECT_EQ(ui.Get<engine::InputField>(kField)->text(), "") << "cleared either way";
        if (std::string(a.window) != "room list") {
            // Until the password is right, the name must not reach the network, where other
            // players would see it.
            EXPECT_NE(platform::NetworkClient::NickName(), "Lead") << a.password;
        }
    }
    EXPECT_EQ(kv_Lobby::Instance()->playerName, "Lead");
    EXPECT_EQ(platform::NetworkClient::NickName(), "Lead");
    EXPECT_EQ(ui.ReadText("MenuCanvas/room list/PlayerName"), "Lead");
    // Stops the test here if no team user was set, as the next line reads through the optional.
    ASSERT_TRUE(kv_GameData::Instance()->CurrentTeamUser.has_value());
    EXPECT_EQ(kv_GameData::Instance()->CurrentTeamUser->UserName, "Lead");
    // The plain password must not turn up inside a log message, nor as a value in the player's
    // data on the platform.
    for (const auto& entry : engine::Debug::Captured())
        EXPECT_EQ(entry.message.find("s3cret"), std::string::npos) << entry.message;
    for (const auto& [key, value] : platform->userData) EXPECT_NE(value, "s3cret") << key;
}

TEST_F(StaffName, BackReturnsToTheNameWindow) {
    ASSERT_TRUE(ui.Click("MenuCanvas/user password/Back"));
    Note();
    EXPECT_EQ(Ui().currentWindow, "player name");
    // Going back gives up the claim on the name, so the network nickname is still not "Lead".
    EXPECT_NE(platform::NetworkClient::NickName(), "Lead");
}

} // namespace
