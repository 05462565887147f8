// The settings screen in the menu: what it loads and shows, where live changes go, that
// only save and reset write the preferences, the device's quality choice, the pages and
// the partner button; and the frame-rate chooser.
#include "SettingsTestSupport.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/media/Audio.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/UserSettings.h"
#include "framework/settings/kv_GameData.h"
#include "frontend/settings/kv_FrameRateManager.h"
#include "frontend/texts/kv_GameTexts.h"
#include "platform/prefs/PlayerPrefs.h"

namespace {

using namespace settingstest;
using platform::PlayerPrefs;
using K = PropertiesKeys;

constexpr const char* kScreen = "Lobby/SettingsScreen";

std::string At(const std::string& child) { return std::string(kScreen) + "/" + child; }

// Every "orvo.settings." value the screen may write, as text; absent keys are left out.
std::map<std::string, std::string> StoredSettings() {
    std::map<std::string, std::string> out;
    for (const char* key : {K::Quality, K::Volume, K::BackgroundVolume, K::Sensitivity, K::SensitivityAim}) {
        // A missing key is skipped instead of read with a default, so comparing two maps tells
        // "never written" from "written with the default".
        if (!PlayerPrefs::HasKey(key)) continue;
        // The quality is stored as an int, the others as floats. std::to_string prints six
        // decimals, 0.4f as "0.400000", so expected maps must be built with it too. Comparing
        // through std::string compares text, not pointers.
        out[key] = key == std::string(K::Quality) ? std::to_string(PlayerPrefs::GetInt(key))
                                                  : std::to_string(PlayerPrefs::GetFloat(key));
    }
    return out;
}

// Building the scene is left to each test, because some store preferences or change the device
// first and the screen has to find those values when it loads.
class SettingsScreen : public SettingsFixture {
protected:
    // A reference to the live asset, so a test that changes DefaultSettings sees the change here
    // too. The fixture unloads the asset around each test, which stops it spreading.
    const DefaultSettingsData& Defaults() { return kv_GameData::Instance()->DefaultSettings; }
    void Slide(const std::string& slider, float value) { ui.Get<engine::Slider>(At(slider))->SetValue(value); }
};

TEST_F(SettingsScreen, OpeningShowsTheStoredValuesAndWritesNothing) {
    // These must be stored before the menu is built. They differ from the defaults that the other
    // tests show (quality 3, volume 1, music 0.5, sensitivity 5), so seeing them proves they were
    // read.
    PlayerPrefs::SetInt(K::Quality, 1);
    PlayerPrefs::SetFloat(K::Volume, 0.25f);
    PlayerPrefs::SetFloat(K::BackgroundVolume, 0.75f);
    PlayerPrefs::SetFloat(K::Sensitivity, 7.5f);
    PlayerPrefs::SetFloat(K::SensitivityAim, 3.5f);
    // Taken before the menu exists, so a write during building or opening shows up as a difference
    // at the end.
    const auto before = StoredSettings();
    BuildMenu();
    OpenMenuScreen();
    NewSettingsMenu& screen = Screen();
    EXPECT_EQ(screen.lobbyUI.get(), kv_LobbyUI::Instance()) << "found among its parents";
    EXPECT_TRUE(ui.Find(At("Back"))->activeSelf()) << "the menu keeps the back button";
    EXPECT_EQ(ui.ReadValue(At("Quality")), "1");
    EXPECT_EQ(ui.ReadValue(At("Volume")), "0.25");
    EXPECT_EQ(ui.ReadValue(At("Music")), "0.75");
    EXPECT_EQ(ui.ReadValue(At("Sensitivity")), "7.5");
    EXPECT_EQ(ui.ReadValue(At("AimSensitivity")), "3.5");
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.25f) << "the master volume follows at once";
    EXPECT_EQ(screen.m_currentQuality, 1);
    for (size_t i = 0; i < screen.qualitySettingsNameList.size(); ++i)
        EXPECT_EQ(screen.qualitySettingsNameList[i]->color,
                  i == 1 ? screen.currentQualitySettingColor : screen.normalQualitySettingColor)
            << i;
    EXPECT_EQ(StoredSettings(), before);
    for (const auto& entry : engine::Debug::Captured()) EXPECT_NE(entry.type, engine::LogType::Error) << entry.message;
}

TEST_F(SettingsScreen, StoredValuesOutOfRangeShowTheDefaults) {
    struct Case {
        const char* what;
        std::function<void()> store;
        std::function<void(const NewSettingsMenu&)> check;
    };
    // NaN needs its own case because every ordered comparison with it is false, so a check such as
    // "below 0 or above 1" lets it pass. The text "2" would be a valid level once parsed, so that
    // case shows the stored type counts. The music default comes from UserSettings, not from the
    // game data.
    const std::vector<Case> cases{
        {"quality above the levels", [] { PlayerPrefs::SetInt(K::Quality, 99); },
         [this](const NewSettingsMenu& s) { EXPECT_EQ(s.m_currentQuality, Defaults().DefaultQualityLevel); }},
        {"negative quality", [] { PlayerPrefs::SetInt(K::Quality, -2); },
         [this](const NewSettingsMenu& s) { EXPECT_EQ(s.m_currentQuality, Defaults().DefaultQualityLevel); }},
        {"quality stored as text", [] { PlayerPrefs::SetString(K::Quality, "2"); },
         [this](const NewSettingsMenu& s) { EXPECT_EQ(s.m_currentQuality, Defaults().DefaultQualityLevel); }},
        {"volume above 1", [] { PlayerPrefs::SetFloat(K::Volume, 7.f); },
         [this](const NewSettingsMenu& s) { EXPECT_FLOAT_EQ(s.m_volume, Defaults().DefaultVolume); }},
        {"music not a number", [] { PlayerPrefs::SetFloat(K::BackgroundVolume, std::nanf("")); },
         [](const NewSettingsMenu& s) { EXPECT_FLOAT_EQ(s.BackgroundVolume, UserSettings::DefaultBackgroundVolume); }},
        {"negative sensitivity", [] { PlayerPrefs::SetFloat(K::Sensitivity, -1.f); },
         [this](const NewSettingsMenu& s) { EXPECT_FLOAT_EQ(s.m_sensitive, Defaults().DefaultSensitivity); }},
        {"endless aim sensitivity", [] { PlayerPrefs::SetFloat(K::SensitivityAim, INFINITY); },
         [this](const NewSettingsMenu& s) { EXPECT_FLOAT_EQ(s.AimSensitivity, Defaults().DefaultSensitivityAim); }},
    };
    BuildMenu();
    OpenMenuScreen();
    for (const Case& c : cases) {
        // Removes the bad value of the previous case, so each check sees the effect of one value
        // alone.
        PlayerPrefs::DeleteAll();
        c.store();
        Screen().LoadSettings();
        SCOPED_TRACE(c.what);
        c.check(Screen());
    }
}

TEST_F(SettingsScreen, LiveChangesReachTheLobbyUiAndWriteNoPreference) {
    BuildMenu();
    OpenMenuScreen();
    kv_LobbyUI& lobby = *kv_LobbyUI::Instance();
    const auto before = StoredSettings();
    Slide("Quality", 1.f);
    Slide("Volume", 0.4f);
    Slide("Music", 0.3f);
    Slide("Sensitivity", 6.f);
    Slide("AimSensitivity", 1.5f);
    EXPECT_EQ(lobby.m_currentQuality, 1);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1) << "the lobby applies the quality";
    EXPECT_FLOAT_EQ(lobby.m_volume, 0.4f);
    EXPECT_FLOAT_EQ(lobby.BackgroundVolume, 0.3f);
    EXPECT_FLOAT_EQ(lobby.m_sensitive, 6.f);
    EXPECT_FLOAT_EQ(lobby.AimSensitivity, 1.5f);
    NewSettingsMenu& screen = Screen();
    EXPECT_EQ(screen.m_currentQuality, 1);
    EXPECT_EQ(screen.qualitySettingsNameList[1]->color, screen.currentQualitySettingColor);
    // Label 3 belongs to the default level shown at opening, so its normal colour proves that the
    // old highlight was taken away.
    EXPECT_EQ(screen.qualitySettingsNameList[3]->color, screen.normalQualitySettingColor);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), Defaults().DefaultVolume) << "in the menu the volume waits for save";
    EXPECT_EQ(StoredSettings(), before) << "the screen's values are a working copy";
}

TEST_F(SettingsScreen, SaveInTheMenuStoresTheValuesAndReturnsToTheTopMenu) {
    BuildMenu();
    OpenMenuScreen();
    Slide("Quality", 2.f);
    Slide("Volume", 0.4f);
    Slide("Music", 0.3f);
    Slide("Sensitivity", 6.f);
    Slide("AimSensitivity", 1.5f);
    ASSERT_TRUE(ui.Click(At("Save")));
    Frames(1);
    EXPECT_EQ(kv_LobbyUI::Instance()->currentWindow, NewSettingsMenu::MenuReturnWindow);
    EXPECT_TRUE(ui.Find("TopMenu")->activeSelf());
    // On disk, not only in memory.
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir));
    // The fallback -1 is outside the range of these settings, so a missing key fails the check
    // instead of matching by chance.
    EXPECT_EQ(PlayerPrefs::GetInt(K::Quality, -1), 2);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::Volume, -1.f), 0.4f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::BackgroundVolume, -1.f), 0.3f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::Sensitivity, -1.f), 6.f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::SensitivityAim, -1.f), 1.5f);
    EXPECT_TRUE(PlayerPrefs::HasKey(K::Aniso)) << "the lobby UI saved its own values too";
}

TEST_F(SettingsScreen, ResetStoresTheDefaultsShowsThemAndResetsTheLobby) {
    PlayerPrefs::SetInt(K::Quality, 1);
    PlayerPrefs::SetFloat(K::Volume, 0.1f);
    PlayerPrefs::SetFloat(K::BackgroundVolume, 0.9f);
    PlayerPrefs::SetFloat(K::Sensitivity, 9.f);
    PlayerPrefs::SetFloat(K::SensitivityAim, 9.f);
    // The field of view belongs to the lobby UI, not to this screen. It is stored so that its
    // return to the default shows that the button also reached the lobby's own reset.
    PlayerPrefs::SetInt(K::WeaponFov, 90);
    // A device that carries every level: the reset stores the default.
    engine::SystemInfo::graphicsPixelFillrate() = 1000000;
    BuildMenu();
    OpenMenuScreen();
    ASSERT_TRUE(ui.Click(At("Reset")));
    const DefaultSettingsData& d = Defaults();
    EXPECT_EQ(PlayerPrefs::GetInt(K::Quality, -1), d.DefaultQualityLevel);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::Volume, -1.f), d.DefaultVolume);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::BackgroundVolume, -1.f), 0.5f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::Sensitivity, -1.f), d.DefaultSensitivity);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::SensitivityAim, -1.f), d.DefaultSensitivityAim);
    EXPECT_EQ(PlayerPrefs::GetInt(K::WeaponFov, -1), d.DefaultWeaponFoV) << "the lobby UI's reset ran";
    // The literal texts fix the asset's own defaults, volume 1 and sensitivity 5; comparing with
    // Defaults() alone would pass for other values too.
    EXPECT_EQ(ui.ReadValue(At("Volume")), "1");
    EXPECT_EQ(ui.ReadValue(At("Sensitivity")), "5");
    EXPECT_EQ(Screen().m_currentQuality, d.DefaultQualityLevel);
    EXPECT_FLOAT_EQ(kv_LobbyUI::Instance()->m_sensitive, d.DefaultSensitivity);
}

// A 1920 x 1080 screen needs N = 65.808; the levels' thresholds are N x 30, 80, 130, 200
// and 320 (the first multiplier, 5, is never compared). The reset lowers the quality to
// what the device carries, never above the default.
TEST_F(SettingsScreen, ResetChoosesTheQualityTheDeviceCarries) {
    struct Case {
        int fillRate;
        int defaultQuality;
        int stored;
    };
    BuildMenu();
    OpenMenuScreen();
    // The thresholds scale with N, which depends on the resolution, so this has to be set before
    // the first reset.
    engine::Screen::SetResolution(1920, 1080, true);
    // The pairs sit on both sides of a threshold: N x 30 is 1974.24, so 1974 gives level 0 and
    // 1975 gives level 1. The last three test the upper limit. 9000 lies between 8555.04 and
    // 13161.6 and carries level 3, so a default of 3 stays and a default of 4 drops to 3; a device
    // that carries level 5 still gets its default of 3.
    for (const Case& c : {Case{1974, 5, 0}, Case{1975, 5, 1}, Case{5264, 5, 1}, Case{5265, 5, 2}, Case{8555, 5, 2},
                          Case{8556, 5, 3}, Case{13161, 5, 3}, Case{13162, 5, 4}, Case{21058, 5, 4},
                          Case{21059, 5, 5}, Case{9000, 3, 3}, Case{9000, 4, 3}, Case{1000000, 3, 3}}) {
        engine::SystemInfo::graphicsPixelFillrate() = c.fillRate;
        kv_GameData::Instance()->DefaultSettings.DefaultQualityLevel = c.defaultQuality;
        Screen().ResetButtonClicked();
        EXPECT_EQ(PlayerPrefs::GetInt(K::Quality, -1), c.stored) << c.fillRate << " default " << c.defaultQuality;
        EXPECT_EQ(Screen().m_currentQuality, c.stored);
    }
}

TEST_F(SettingsScreen, TheFirstLaunchChoiceStoresOnlyWhatLowersTheDefault) {
    engine::Screen::SetResolution(1920, 1080, true);
    engine::SystemInfo::graphicsPixelFillrate() = 9000; // carries level 3
    BuildMenu();
    // The screen is never opened in this test. Screen() still finds it, because its search
    // includes inactive objects.
    NewSettingsMenu& screen = Screen();
    screen.AutoChooseQualityLevelOnFirstLaunch(false);
    // The device carries 3 and the default is 3, so there is nothing to lower, and the absent key
    // leaves the default in force.
    EXPECT_FALSE(PlayerPrefs::HasKey(K::Quality)) << "the default 3 applies";
    kv_GameData::Instance()->DefaultSettings.DefaultQualityLevel = 4;
    screen.AutoChooseQualityLevelOnFirstLaunch(false);
    EXPECT_EQ(PlayerPrefs::GetInt(K::Quality, -1), 3);
    // 100 is below the lowest threshold, 1974.24, so a new choice would be level 0. That 3 stays
    // shows that an existing key is not overwritten.
    engine::SystemInfo::graphicsPixelFillrate() = 100;
    screen.AutoChooseQualityLevelOnFirstLaunch(false);
    EXPECT_EQ(PlayerPrefs::GetInt(K::Quality, -1), 3) << "a stored choice stays without a reset";
}

TEST_F(SettingsScreen, ThePageButtonsOpenTheTableAddresses) {
    BuildMenu();
    OpenMenuScreen();
    ASSERT_TRUE(ui.Click(At("Terms")));
    ASSERT_TRUE(ui.Click(At("Privacy")));
    EXPECT_EQ(engine::Application::openedURLs(),
              (std::vector<std::string>{kv_GameTexts::Get().ToS_URL, kv_GameTexts::Get().PrivacyPolicy_URL}));
}

TEST_F(SettingsScreen, ThePartnerButtonWithoutTheServicesSaysItIsDisabled) {
    BuildMenu();
    OpenMenuScreen();
    ASSERT_TRUE(ui.Click(At("Vantel")));
    const auto& log = engine::Debug::Captured();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const engine::LogEntry& e) { return e.message == NewSettingsMenu::PartnerDisabledLog; }));
}

// ---------------------------------------------------------------- frame rate

TEST_F(SettingsScreen, TheFrameRateChooserListsTheOptionsAndAppliesTheStoredOne) {
    struct Case {
        std::optional<int> stored;
        int shown;
        int targetFrameRate;
    };
    // The stored value is an index into the list, not a rate. Index 0 is "30" and 6 is
    // "UNLIMITED", which sets the target to 0. With no key, or with 7 or -1, which lie just
    // outside the seven entries, index 2 is used: 120.
    for (const Case& c : {Case{std::nullopt, 2, 120}, Case{0, 0, 30}, Case{6, 6, 0}, Case{7, 2, 120}, Case{-1, 2, 120}}) {
        // gtest has already run SetUp and will run TearDown after the test, so each pass tears
        // down first and then sets up, which keeps the calls paired. The empty store hides the
        // previous case's choice.
        TearDown();
        SetUp();
        if (c.stored) PlayerPrefs::SetInt(K::FrameRateOption, *c.stored);
        BuildMenu();
        OpenMenuScreen(); // the chooser starts with the screen
        Frames(1);
        auto* dropdown = ui.Get<engine::Dropdown>(At("FrameRate"));
        std::vector<std::string> texts;
        for (const auto& o : dropdown->options) texts.push_back(o.text);
        EXPECT_EQ(texts, (std::vector<std::string>{"30", "60", "120", "144", "200", "260", "UNLIMITED"}));
        EXPECT_EQ(dropdown->value(), c.shown) << c.stored.value_or(-100);
        EXPECT_EQ(engine::Application::targetFrameRate(), c.targetFrameRate) << c.stored.value_or(-100);
    }
}

TEST_F(SettingsScreen, ChoosingAFrameRateAppliesAndStoresIt) {
    BuildMenu();
    OpenMenuScreen();
    ASSERT_TRUE(ui.Select(At("FrameRate"), "UNLIMITED"));
    EXPECT_EQ(engine::Application::targetFrameRate(), 0) << "the platform's own rate";
    // The entry's index is stored, 6 for "UNLIMITED" and then 3 for "144", so reordering the list
    // would change what stored choices mean.
    EXPECT_EQ(PlayerPrefs::GetInt(K::FrameRateOption, -1), 6);
    ASSERT_TRUE(ui.Select(At("FrameRate"), "144"));
    EXPECT_EQ(engine::Application::targetFrameRate(), 144);
    EXPECT_EQ(PlayerPrefs::GetInt(K::FrameRateOption, -1), 3);
    // An option the list doesn't have changes nothing.
    engine::FindObjectOfType<kv_FrameRateManager>()->OnChange(42);
    // 42 went straight to the handler, since the dropdown can't offer it. The applied rate and the
    // stored index both keep the earlier choice.
    EXPECT_EQ(engine::Application::targetFrameRate(), 144);
    EXPECT_EQ(PlayerPrefs::GetInt(K::FrameRateOption, -1), 3);
}

} // namespace

// ---------------------------------------------------------------- in a level

namespace {

// Runs the same screen below a level's options canvas. Defaults() and StoredSettings() serve here
// too, but At() still gives menu paths, so these tests write theirs out.
class LevelSettingsScreen : public SettingsScreen {
protected:
    // Hides the base class's version, which isn't virtual. Tests of this class get this one
    // because the call is resolved by their own type.
    void Slide(const std::string& slider, float value) {
        ui.Get<engine::Slider>("UI/Options/SettingsScreen/" + slider)->SetValue(value);
    }
};

TEST_F(LevelSettingsScreen, TheLevelReceiversApplyAndStoreEachChange) {
    BuildLevel();
    OpenLevelScreen();
    NewSettingsMenu& screen = Screen();
    // What the screen finds above it decides where its changes go: here the level's UI references,
    // in the menu the lobby UI.
    EXPECT_EQ(screen.uIReferences.get(), kv_UIReferences::Instance());
    EXPECT_EQ(screen.lobbyUI.get(), nullptr);
    EXPECT_FALSE(ui.Find("UI/Options/SettingsScreen/Back")->activeSelf()) << "a level hides the back button";
    Slide("Quality", 1.f);
    Slide("Volume", 0.4f);
    Slide("Sensitivity", 6.f);
    Slide("AimSensitivity", 1.5f);
    Slide("Music", 0.3f);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.4f) << "a level applies the volume at once";
    EXPECT_EQ(StoredSettings(), (std::map<std::string, std::string>{{K::Quality, "1"},
                                                                     {K::Volume, std::to_string(0.4f)},
                                                                     {K::Sensitivity, std::to_string(6.f)},
                                                                     {K::SensitivityAim, std::to_string(1.5f)}}))
        << "the music has no level receiver: it waits for save";
}

TEST_F(LevelSettingsScreen, SaveStoresEverythingAndClosesTheOptionsCanvas) {
    BuildLevel();
    OpenLevelScreen();
    kv_UIReferences& level = *kv_UIReferences::Instance();
    EXPECT_TRUE(level.IsSettingsMenuOpen());
    Slide("Music", 0.3f);
    ASSERT_TRUE(ui.Click("UI/Options/SettingsScreen/Save"));
    EXPECT_FALSE(ui.Find("UI/Options")->activeSelf());
    EXPECT_FALSE(level.IsSettingsMenuOpen());
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::BackgroundVolume, -1.f), 0.3f);
    // The quality slider was not touched in this test, so the stored default shows that save
    // writes unchanged values too.
    EXPECT_EQ(PlayerPrefs::GetInt(K::Quality, -1), Defaults().DefaultQualityLevel);
}

TEST_F(LevelSettingsScreen, TheHudsSaveAndCloseGoesThroughTheScreensSave) {
    BuildLevel();
    kv_UIReferences& level = *kv_UIReferences::Instance();
    EXPECT_FALSE(level.IsSettingsMenuOpen()) << "closed";
    OpenLevelScreen();
    // Music suits this test because moving its slider doesn't store it in a level; a stored 0.2
    // can only have come from the save.
    Slide("Music", 0.2f);
    level.SaveAndCloseSettingsMenu();
    EXPECT_FALSE(ui.Find("UI/Options")->activeSelf());
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(K::BackgroundVolume, -1.f), 0.2f) << "the screen's save stored it";
}

} // namespace
