/*
 * Gets the player through the login screen by clicking and typing in its panels, against a web
 * database it starts on this machine. Start prepares the database and points the login add-on at
 * it; Step is then called repeatedly and moves on when the screen's panel and stage_ allow it. A
 * new account goes through registration, the mailed link and a typed sign-in, while a remembered
 * session goes straight to the welcome panel. Step returns false on a failure and true while
 * waiting, progressing or done.
 */
#include "app/LoginAutopilot.h"

#include <fstream>
#include <iostream>
#include <regex>

#include <sys/stat.h>

#include "accounts/kv_DataBase.h"
#include "accounts/kv_DataBaseUtils.h"
#include "accounts/kv_Gatehold.h"
#include "accounts/kv_GateholdDataBase.h"
#include "accounts/kv_PortekWebRequest.h"
#include "engine/SceneManager.h"
#include "engine/ui/Toggle.h"
#include "platform/web/WebRequests.h"

namespace app {

namespace {
constexpr const char* kPanels = "LoginCanvas/Panels/";

// The secret the web database and the client share: made once per data directory.
std::string InstallSecret(const std::filesystem::path& dataDir, std::string& error) {
    const auto file = dataDir / LoginAutopilot::kSecretFile;
    if (std::ifstream in{file}) {
        std::string secret;
        std::getline(in, secret);
        // A first line under 32 characters, such as one cut off at 10, is not reused; a new secret
        // replaces it.
        if (secret.size() >= 32) return secret;
    }
    const std::string secret = kv_DataBaseUtils::GenerateKey(40);
    if (secret.empty()) {
        error = "no secure random source for the web database's secret";
        return "";
    }
    // With this mask a new file is created with at most mode 0600, so no other user can read it
    // even before the permissions call below. The mask is process-wide, hence the restore right
    // after the write.
    const mode_t old = umask(077);
    std::ofstream out(file, std::ios::trunc);
    out << secret << "\n";
    umask(old);
    if (!out) {
        error = "cannot write " + file.string();
        return "";
    }
    // The mask does not touch a file that already existed, so its mode is set here. With the
    // error_code overload a failure does not throw.
    std::error_code ec;
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
    return secret;
}
} // namespace

std::unique_ptr<LoginAutopilot> LoginAutopilot::Start(const std::filesystem::path& dataDir, const std::string& gameVersion,
                                                      Say say, std::string& error) {
    const std::string secret = InstallSecret(dataDir, error);
    if (secret.empty()) return nullptr;
    auto web = platform::webdb::WebDatabase::Open(dataDir, secret, gameVersion, &error);
    if (!web) return nullptr;
    if (!web->Start()) {
        error = "the web database cannot listen on 127.0.0.1";
        return nullptr;
    }
    kv_GateholdDataBase* settings = kv_GateholdDataBase::Instance();
    if (!settings) {
        error = "the login add-on's settings \"LoginDataBasePro\" cannot be loaded";
        return nullptr;
    }
    // The shared settings change only after every step that can fail has passed, so a failed start
    // leaves them as they were. The client gets the same secret the database was opened with.
    settings->ForceLoginScene = true;
    settings->PhpHostPath = web->BaseUrl();
    settings->SecretKey = secret;
    kv_PortekWebRequest::AllowPlainHttpLoopback() = true;
    return std::unique_ptr<LoginAutopilot>(new LoginAutopilot(std::move(web), std::move(say)));
}

LoginAutopilot::LoginAutopilot(std::unique_ptr<platform::webdb::WebDatabase> web, Say say)
    : web_(std::move(web)), say_(std::move(say)) {}

LoginAutopilot::~LoginAutopilot() = default;

bool LoginAutopilot::Fail(const std::string& why) {
    std::cerr << "brawler: login: " << why << std::endl;
    return false;
}

bool LoginAutopilot::Click(const std::string& path) {
    const engine::UiResult r = ui_.Click(kPanels + path);
    if (!r) std::cerr << "brawler: login: " << r.reason << std::endl;
    return static_cast<bool>(r);
}

bool LoginAutopilot::Type(const std::string& path, const std::string& text) {
    const engine::UiResult r = ui_.Type(kPanels + path, text, false);
    if (!r) std::cerr << "brawler: login: " << r.reason << std::endl;
    return static_cast<bool>(r);
}

bool LoginAutopilot::Step() {
    if (engine::SceneManager::GetActiveScene().name != "Login" || stage_ == Stage::Done) return true;
    kv_Gatehold* screen = kv_Gatehold::Instance();
    if (!screen || screen->isRequesting) return true;
    if (auto* loading = kv_PortekLoadingWindow::Instance(); loading && loading->isShowing()) {
        // The window would otherwise just be waited for, so its unreachable text is what ends the
        // wait with a failure.
        if (loading->middleText && loading->middleText->text == kv_Gatehold::kUnreachable)
            return Fail("the web database cannot be reached");
        return true;
    }
    if (screen->OutdatedUI && screen->OutdatedUI->activeSelf()) return Fail("the web database reports another game version");
    const int panel = screen->CurrentPanel();
    // Checked ahead of the switch because panel 3 can follow either a typed sign-in or, straight
    // from Waiting, a remembered session; typedSignIn_ tells them apart. The stage moves on before
    // the click, so the sign-in is reported once.
    if (panel == 3 && stage_ != Stage::SignedIn) {
        say_(typedSignIn_ ? std::string("login: signed in as ") + kLoginName + " with remember-me on"
                          : std::string("login: signed in from the remembered session as ") + kLoginName);
        stage_ = Stage::SignedIn;
        if (!Click("Welcome/Continue")) return false;
        say_("login: continued to the menu");
        stage_ = Stage::Done;
        return true;
    }
    switch (stage_) {
    case Stage::Waiting:
        // The start-up check is through when the guest button can be used.
        if (panel != 0 || !screen->GuestButton || !screen->GuestButton->gameObject()->activeSelf()) return true;
        // Kept in a member because the sign-in form needs it again several steps later.
        password_ = kv_DataBaseUtils::GenerateKey(16);
        if (!Click("SignIn/ToRegister")) return false;
        // Asks the screen again, since panel still holds the 0 read before the click.
        if (screen->CurrentPanel() != 1) return Fail("the registration panel did not open");
        // The chain stops at the first control that fails, so the form is submitted only once
        // every field has been typed.
        if (!Type("Register/LoginName", kLoginName) || !Type("Register/NickName", "Pilot") ||
            !Type("Register/EmailGroup/Email", kEmail) || !Type("Register/Password", password_) ||
            !Type("Register/RePassword", password_) || !Click("Register/RegisterButton"))
            return false;
        stage_ = Stage::Registering;
        return true;
    case Stage::Registering: {
        // The early returns above wait out a running request and the loading window, so the
        // registration has its answer by now and any panel but 4 means it failed.
        if (panel != 4) return Fail("registration failed: " + ui_.ReadText("LoginCanvas/LogText"));
        say_(std::string("login: registered ") + kLoginName);
        const auto mails = web_->Mailbox(kEmail);
        std::smatch link;
        if (mails.empty() || !std::regex_search(mails.back().body, link, std::regex("(http://\\S+)")))
            return Fail("no verification mail arrived");
        // Shared with the callback, which can then still write its result if this object is gone.
        // Empty means pending, -1 a network error, anything else the HTTP status; only 200 lets
        // the next stage pass.
        verified_ = std::make_shared<std::optional<long>>();
        platform::web::WebRequest open;
        open.url = link[1];
        open.allowPlainHttpLoopback = true;
        platform::web::WebRequests::Get().Send(open, [got = verified_](const platform::web::WebResult& r) {
            *got = r.networkError ? -1 : r.status;
        });
        stage_ = Stage::Verifying;
        return true;
    }
    case Stage::Verifying:
        if (!verified_->has_value()) return true;
        if (**verified_ != 200) return Fail("the verification link was refused");
        say_("login: opened the verification link from the mailbox");
        if (!Click("Registered/Back")) return false;
        stage_ = Stage::Registered;
        return true;
    case Stage::Registered: {
        if (panel != 0) return true;
        if (!Type("SignIn/UserName", kLoginName) || !Type("SignIn/Password", password_)) return false;
        auto* remember = ui_.Get<engine::Toggle>(std::string(kPanels) + "SignIn/Remember");
        // A click flips the toggle, so it is clicked only when off; otherwise it would turn
        // remember-me off.
        if (remember && !remember->isOn() && !Click("SignIn/Remember")) return false;
        if (!Click("SignIn/SignInButton")) return false;
        typedSignIn_ = true;
        stage_ = Stage::SigningIn;
        return true;
    }
    case Stage::SigningIn:
        // Success never reaches this point, as panel 3 is handled before the switch. Being back on
        // panel 0 with no request running and no login is the failure; any other state is waited
        // out.
        if (panel == 0 && !screen->isRequesting && !screen->isLogin)
            return Fail("sign-in failed: " + ui_.ReadText("LoginCanvas/LogText"));
        return true;
    case Stage::SignedIn:
    case Stage::Done: return true;
    }
    return true;
}

} // namespace app
