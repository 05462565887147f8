#pragma once
// The main job's run through the login add-on's sign-in scene: the embedded web database
// started in the data directory with a per-install secret, the add-on's settings pointed
// at it with the sign-in scene forced on, and a pilot that plays the "Login" scene the way
// a player does: it registers, opens the verification mail's link, signs in with
// remember-me on and continues; on a later run the remembered session signs it in.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/UiDriver.h"
#include "platform/webdb/WebDatabase.h"

namespace app {

class LoginAutopilot {
public:
    using Say = std::function<void(const std::string&)>;

    // Starts the web database in `dataDir` and sets the add-on's settings for the run.
    // Null, with the reason in `error`, when it cannot.
    static std::unique_ptr<LoginAutopilot> Start(const std::filesystem::path& dataDir, const std::string& gameVersion,
                                                 Say say, std::string& error);
    ~LoginAutopilot();

    // Looks at the sign-in scene after a frame and does the next step; false when the run
    // cannot go on (the reason printed).
    bool Step();

    // The per-install secret's file in the data directory (owner read and write only).
    static constexpr const char* kSecretFile = "webdb-secret";
    static constexpr const char* kLoginName = "pilot";
    static constexpr const char* kEmail = "pilot@brawler.test";

private:
    enum class Stage { Waiting, Registering, Registered, Verifying, SigningIn, SignedIn, Done };
    LoginAutopilot(std::unique_ptr<platform::webdb::WebDatabase> web, Say say);
    bool Click(const std::string& path);
    bool Type(const std::string& path, const std::string& text);
    bool Fail(const std::string& why);

    std::unique_ptr<platform::webdb::WebDatabase> web_;
    Say say_;
    engine::UiDriver ui_;
    Stage stage_ = Stage::Waiting;
    std::string password_;
    std::shared_ptr<std::optional<long>> verified_;
    bool typedSignIn_ = false;
};

} // namespace app
