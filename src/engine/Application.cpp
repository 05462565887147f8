/*
 * Keeps the settings behind the static accessors in a single Settings object. Most accessors hand
 * out references into it, so a write through one is seen by the next reader without a further
 * call, and no lock guards it. Values that need work go through functions instead: the quality
 * level is clamped when set, and the device identifier is computed when none was given. Quit is
 * passed on to the engine.
 */
#include "engine/Application.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "engine/Engine.h"

namespace engine {

namespace {
// The initialisers are also the values a reset restores, so a setting added here is reset without
// further code.
struct Settings {
    // application
    int targetFrameRate = -1;
    bool isMobilePlatform = true;
    std::string version = BRAWLER_VERSION;
    std::string companyName = "Velqo";
    std::string productName = "Brawler";
    std::string persistentDataPath = "brawler-data";
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::vector<std::string> openedURLs;
    // screen
    Resolution display{1920, 1080, 60};
    // Kept apart from display: SetResolution writes these and fullScreen and leaves the display's
    // own size alone.
    int width = 1920;
    int height = 1080;
    bool fullScreen = true;
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    float dpi = 320.f;
    int sleepTimeout = SleepTimeout::SystemSetting;
    // device
    std::string deviceUniqueIdentifier; // empty: derived from the data directory
    std::string deviceModel = "Headless";
    std::string deviceName = "brawler";
    std::string operatingSystem = "Linux";
    std::string operatingSystemFamily = "Linux";
    int processorCount = 8;
    int graphicsMemorySize = 3072;
    int graphicsShaderLevel = 35;
    int graphicsPixelFillrate = -1;
    // quality
    std::vector<std::string> qualityNames{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    // An index into qualityNames, where 3 is "High".
    int qualityLevel = 3;
    AnisotropicFiltering anisotropic = AnisotropicFiltering::Enable;
    int vSyncCount = 0;
    // cursor
    bool cursorVisible = true;
    CursorLockMode lockState = CursorLockMode::None;
};
Settings& S() {
    // Built on first use, so it is ready even when another source file asks for a setting during
    // static initialisation.
    static Settings s;
    return s;
}

uint64_t Fnv1a(const std::string& text, uint64_t seed) {
    uint64_t h = seed;
    // Reading the bytes as unsigned keeps those above 127 from being sign-extended, which would
    // change the upper bits of the hash.
    for (unsigned char c : text) {
        h ^= c;
        // The product wraps modulo 2 to the 64th, which is well defined for unsigned values and
        // part of the hash.
        h *= 1099511628211ull;
    }
    return h;
}
} // namespace

// Assigns into the same object, so references obtained earlier stay valid and show the defaults.
// The recorded addresses and a device identifier that was set are cleared too.
void ResetApplicationSettings() { S() = Settings{}; }

int& Application::targetFrameRate() { return S().targetFrameRate; }
bool& Application::isMobilePlatform() { return S().isMobilePlatform; }
std::string& Application::version() { return S().version; }
std::string& Application::companyName() { return S().companyName; }
std::string& Application::productName() { return S().productName; }
std::string& Application::persistentDataPath() { return S().persistentDataPath; }
NetworkReachability& Application::internetReachability() { return S().reachability; }
void Application::OpenURL(const std::string& url) { S().openedURLs.push_back(url); }
const std::vector<std::string>& Application::openedURLs() { return S().openedURLs; }
void Application::Quit(int exitCode) { Engine::Get().Quit(exitCode); }

ScreenOrientation& Screen::orientation() { return S().orientation; }
int& Screen::width() { return S().width; }
int& Screen::height() { return S().height; }
bool& Screen::fullScreen() { return S().fullScreen; }
Resolution& Screen::currentResolution() { return S().display; }
float& Screen::dpi() { return S().dpi; }
int& Screen::sleepTimeout() { return S().sleepTimeout; }
void Screen::SetResolution(int width, int height, bool fullScreen) {
    S().width = width;
    S().height = height;
    S().fullScreen = fullScreen;
}

std::string SystemInfo::deviceUniqueIdentifier() {
    // A set identifier wins; setting an empty one returns to the derived value.
    if (!S().deviceUniqueIdentifier.empty()) return S().deviceUniqueIdentifier;
    std::error_code ec;
    // Made absolute and normalised first, so "brawler-data" and "./brawler-data" give the same
    // identifier. A relative path still depends on the working directory.
    const std::string where =
        std::filesystem::absolute(S().persistentDataPath, ec).lexically_normal().generic_string();
    // Two halves of 16 hex digits and the closing null make 33.
    char hex[33];
    // The same path is hashed with two seeds to fill both halves. The zero padding keeps the
    // length at 32 even when a hash starts with zeros.
    std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(Fnv1a(where, 14695981039346656037ull)),
                  static_cast<unsigned long long>(Fnv1a(where, 0x84222325cbf29ce4ull)));
    return hex;
}
void SystemInfo::SetDeviceUniqueIdentifier(const std::string& id) { S().deviceUniqueIdentifier = id; }
std::string& SystemInfo::deviceModel() { return S().deviceModel; }
std::string& SystemInfo::deviceName() { return S().deviceName; }
std::string& SystemInfo::operatingSystem() { return S().operatingSystem; }
std::string& SystemInfo::operatingSystemFamily() { return S().operatingSystemFamily; }
int& SystemInfo::processorCount() { return S().processorCount; }
int& SystemInfo::graphicsMemorySize() { return S().graphicsMemorySize; }
int& SystemInfo::graphicsShaderLevel() { return S().graphicsShaderLevel; }
int& SystemInfo::graphicsPixelFillrate() { return S().graphicsPixelFillrate; }

std::vector<std::string>& QualitySettings::names() { return S().qualityNames; }
int QualitySettings::GetQualityLevel() { return S().qualityLevel; }
void QualitySettings::SetQualityLevel(int level, bool /*applyExpensiveChanges*/) {
    // The size is cast before the subtraction, since an unsigned zero minus one would wrap. An
    // empty list gives -1, raised to 0, so clamp does not get reversed bounds. With six names the
    // top is 5: level 9 becomes 5 and -2 becomes 0.
    const int top = std::max(0, static_cast<int>(S().qualityNames.size()) - 1);
    S().qualityLevel = std::clamp(level, 0, top);
}
AnisotropicFiltering& QualitySettings::anisotropicFiltering() { return S().anisotropic; }

AnisotropicFiltering AnisotropicFilteringOf(int mode) {
    return mode <= 0 ? AnisotropicFiltering::Disable : mode == 1 ? AnisotropicFiltering::Enable : AnisotropicFiltering::ForceEnable;
}
int& QualitySettings::vSyncCount() { return S().vSyncCount; }

bool& Cursor::visible() { return S().cursorVisible; }
CursorLockMode& Cursor::lockState() { return S().lockState; }

} // namespace engine
