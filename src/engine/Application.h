#pragma once
// The application, screen, device, quality and cursor settings the game reads and
// writes. Plain state with fixed defaults (a phone-like device), so headless runs give
// the same results on every machine; a front end or a test may set any of it.
// Accessors return references: `Application::targetFrameRate() = 60;`.
#include <string>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
public:
    static int& targetFrameRate();     // -1: the platform default
    static bool& isMobilePlatform();   // touch controls (true) or desktop keys
    static std::string& version();
    static std::string& companyName();
    static std::string& productName();
    // Where the game keeps its files (the main job's data directory).
    static std::string& persistentDataPath();
    static NetworkReachability& internetReachability();

    // Opening a web address or "mailto:" link is recorded, not performed.
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& openedURLs();

    static void Quit(int exitCode = 0);
};

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 60;
};

// Values of Screen::sleepTimeout().
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen {
public:
    // The orientation the game asks for (a landscape game by default).
    static ScreenOrientation& orientation();
    // The resolution rendered at (SetResolution changes it).
    static int& width();
    static int& height();
    static bool& fullScreen();
    // The display's own size.
    static Resolution& currentResolution();
    static float& dpi();
    static int& sleepTimeout();
    static void SetResolution(int width, int height, bool fullScreen);
};

class SystemInfo {
public:
    // Stable for a data directory unless set: derived from persistentDataPath, so a second
    // run in the same directory is the same device.
    static std::string deviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifier(const std::string& id);
    static std::string& deviceModel();
    static std::string& deviceName();
    static std::string& operatingSystem();
    // The operating system's family ("Linux", "Windows", "MacOSX", "Other").
    static std::string& operatingSystemFamily();
    static int& processorCount();
    static int& graphicsMemorySize(); // MB
    static int& graphicsShaderLevel();
    static int& graphicsPixelFillrate(); // -1 when the device does not report it
};

enum class AnisotropicFiltering { Disable = 0, Enable = 1, ForceEnable = 2 };
// A mode stored as a number: 0 (or less) off, 1 on, 2 or more forced on.
AnisotropicFiltering AnisotropicFilteringOf(int mode);

class QualitySettings {
public:
    static std::vector<std::string>& names();
    static int GetQualityLevel();
    // Clamped to the defined levels.
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
    static AnisotropicFiltering& anisotropicFiltering();
    static int& vSyncCount();
};

enum class CursorLockMode { None, Locked, Confined };

class Cursor {
public:
    static bool& visible();
    static CursorLockMode& lockState();
};

// Puts every setting above back to its default (tests).
void ResetApplicationSettings();

} // namespace engine
