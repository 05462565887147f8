// The device's settings the game reads: the device id is stable for a data directory,
// quality levels stay within the defined names, and a reset restores the defaults.
#include <gtest/gtest.h>

#include "engine/Application.h"

using namespace engine;

namespace {

// The settings are global state reached through static accessors, so the fixture resets them on
// both sides of each test: before, so that a test starts from the defaults whatever ran earlier,
// and after, so that its changes do not reach other suites in the process.
class ApplicationSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetApplicationSettings(); }
    void TearDown() override { ResetApplicationSettings(); }
};

TEST_F(ApplicationSettingsTest, DeviceIdIsStableForADataDirectoryAndDiffersBetweenThem) {
    Application::persistentDataPath() = "/tmp/run-a";
    const std::string a = SystemInfo::deviceUniqueIdentifier();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), a);
    Application::persistentDataPath() = "/tmp/run-a/../run-a"; // the same directory
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), a);
    Application::persistentDataPath() = "/tmp/run-b";
    EXPECT_NE(SystemInfo::deviceUniqueIdentifier(), a);
    // An id set explicitly wins over the one derived from the data path, which still points at
    // run-b here.
    SystemInfo::SetDeviceUniqueIdentifier("fixed-id");
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "fixed-id");
}

TEST_F(ApplicationSettingsTest, QualityLevelIsClampedToTheDefinedLevels) {
    // The highest level is the last index of the name list. Asking for -3 gives 0 and asking for
    // top + 4 gives top. The {2, 2} case needs at least three names.
    const int top = static_cast<int>(QualitySettings::names().size()) - 1;
    const std::vector<std::pair<int, int>> cases = {{-3, 0}, {0, 0}, {2, 2}, {top, top}, {top + 4, top}};
    for (auto [asked, got] : cases) {
        QualitySettings::SetQualityLevel(asked);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), got) << asked;
    }
}

TEST_F(ApplicationSettingsTest, ResetRestoresDefaults) {
    Application::targetFrameRate() = 30;
    Screen::SetResolution(640, 480, false);
    Cursor::lockState() = CursorLockMode::Locked;
    Application::OpenURL("mailto:someone@example.com");
    ResetApplicationSettings();
    EXPECT_EQ(Application::targetFrameRate(), -1);
    // The width is compared with the display's own resolution, since the default follows it and is
    // not a fixed number.
    EXPECT_EQ(Screen::width(), Screen::currentResolution().width);
    EXPECT_EQ(Cursor::lockState(), CursorLockMode::None);
    EXPECT_TRUE(Application::openedURLs().empty());
}

} // namespace
