/*
 * Runs the sign-in scene from the opening fade to the next scene load. Opening sends the start-up
 * request, stores the client address, compares game versions, then either hands over to the ban
 * checker or tries the remembered session itself. Later requests run as coroutines that refuse to
 * start while isRequesting is set, wait on a shared Pending record and then change panels or show
 * an error. The ban checker and the screen call each other: the checker reads the address and
 * resumes the session, while the screen asks it about the account name after a login reply.
 */
#include "accounts/kv_Gatehold.h"

#include "accounts/PortekForms.h"
#include "accounts/kv_DataBase.h"
#include "accounts/kv_DataBaseUtils.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "framework/settings/kv_GameData.h"

using ORVO::Portek::RememberMeBehave;

namespace {
// Holds one static reference per component type, so the loading window and the login screen share
// this code but not the slot. The reference is returned writable because Awake fills it and
// OnDestroy clears it.
template <class T>
engine::Ref<T>& CachedOf() {
    static engine::Ref<T> cached;
    return cached;
}
// Accepts an empty reference, so optional scene objects can be left unassigned without a test at
// each call.
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
std::string FormatWelcome(const std::string& nick) { return "Welcome <b>" + nick + "</b>"; }
} // namespace

// ---------------------------------------------------------------- loading window

kv_PortekLoadingWindow* kv_PortekLoadingWindow::Instance() {
    // Awake normally fills the cache. The search covers a caller that arrives before Awake has
    // run, and its result is kept for later calls.
    auto& cached = CachedOf<kv_PortekLoadingWindow>();
    if (!cached) cached = engine::FindObjectOfType<kv_PortekLoadingWindow>(true);
    return cached.get();
}

void kv_PortekLoadingWindow::Awake() { CachedOf<kv_PortekLoadingWindow>() = this; }
void kv_PortekLoadingWindow::SetActive(bool active) { Show(content, active); }
void kv_PortekLoadingWindow::SetText(const std::string& text) {
    if (middleText) middleText->text = text;
}

// ---------------------------------------------------------------- ban system

void kv_BanSystem::Start() {
    if (BannedUI) BannedUI->transform()->SetAsLastSibling();
    if (!Login) Login = engine::FindObjectOfType<kv_Gatehold>(true);
}

kv_Gatehold* kv_BanSystem::Screen() {
    if (!Login) Login = engine::FindObjectOfType<kv_Gatehold>(true);
    return Login.get();
}

// Takes over from Opening, which ends right after calling this. The reply handler therefore has to
// finish the start-up itself: test the address, try the remembered session and close the loading
// window if no sign-in began.
void kv_BanSystem::Process() {
    if (auto* loading = kv_PortekLoadingWindow::Instance()) loading->SetText("Checking client status with server...");
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    request_->Send(Portek::BanList(), [this](const PortekResult& r) {
        bool banned = false;
        if (r.isError()) {
            engine::Debug::Log("Error: " + r.WWW.error);
        } else if (const auto list = Portek::ReadBanList(r.WWW.body)) {
            // An empty list whose body lacks "result" is taken as the server having no bans, so
            // guests are let in directly. Other readable replies, including an empty list with
            // "result" in the body, go through CheckBan, which enables guests itself when nothing
            // matches.
            if (list->empty() && r.WWW.body.find("result") == std::string::npos) {
                engine::Debug::Log("Don't have banned users.");
                if (Screen()) Screen()->EnableGuest();
            } else {
                BanList.insert(BanList.end(), list->begin(), list->end());
                banned = CheckBan();
            }
        } else {
            engine::Debug::Log(r.WWW.body);
        }
        // Looked up again because the reply arrives later than the call that set the first
        // message.
        kv_PortekLoadingWindow* loading = kv_PortekLoadingWindow::Instance();
        // An address on the ban list stays behind the ban window.
        if (!banned && Screen() && Screen()->CheckSessionCredentials()) {
            // The window stays up here, since a sign-in is now running; kv_Gatehold::End hides it
            // when a login sequence finishes.
            if (loading) loading->SetText("Authenticating previous session user...");
        } else if (loading) {
            loading->SetActive(false);
        }
    });
}

// Compares the address that Opening stored with the entries gathered by Process, so both must have
// run first. The loop does not stop at a match: with two entries for one address, OnBan runs twice
// and the later entry's reason stays on screen.
bool kv_BanSystem::CheckBan() {
    const std::string ip = Screen() ? Screen()->CurrentIp() : std::string();
    bool matched = false;
    for (size_t i = 0; i < BanList.size(); ++i)
        if (BanList[i].IP == ip) {
            OnBan(static_cast<int>(i));
            matched = true;
        }
    if (!matched && Screen()) Screen()->EnableGuest();
    return matched;
}

// Matches the login name exactly, including case, and stops at the first hit. It searches the list
// Process already fetched and sends no request, so an empty list gives false.
bool kv_BanSystem::CheckBanAccount(const std::string& user) {
    for (size_t i = 0; i < BanList.size(); ++i)
        if (BanList[i].User == user) {
            engine::Debug::Log("Ban detected!");
            OnBan(static_cast<int>(i));
            return true;
        }
    return false;
}

void kv_BanSystem::OnBan(int index) {
    // The index is checked before the cast to size_t, because a negative value would turn into a
    // huge position.
    if (index < 0 || index >= static_cast<int>(BanList.size())) return;
    const auto& entry = BanList[static_cast<size_t>(index)];
    if (BannedText)
        BannedText->text = "You has been permanently <b>banned</b> from the game due " + entry.Reason + " by " +
                           entry.BannedBy + ".";
    Show(BannedUI, true);
}

// ---------------------------------------------------------------- login screen

kv_Gatehold* kv_Gatehold::Instance() {
    auto& cached = CachedOf<kv_Gatehold>();
    if (!cached) cached = engine::FindObjectOfType<kv_Gatehold>(true);
    return cached.get();
}

void kv_Gatehold::Awake() {
    CachedOf<kv_Gatehold>() = this;
    // The account client is created from the template when none exists yet, so returning to this
    // scene with a live client does not make a second one.
    if (!kv_DataBase::Instance() && !DataBaseTemplate.empty()) engine::Instantiate(DataBaseTemplate);
    DataBase = kv_DataBase::Instance();
    if (!Ban) Ban = engine::FindObjectOfType<kv_BanSystem>(true);
    if (!SignIn) SignIn = gameObject()->GetComponentInChildren<kv_SignIn>(true);
    // Guests stay locked out until EnableGuest runs, which the start-up path does after its checks
    // when no remembered session takes over.
    if (GuestButton) {
        GuestButton->interactable = false;
        GuestButton->gameObject()->SetActive(false);
    }
    Show(AdminPanelButon, false);
    Show(ClanButton, false);
    // Makes these actions callable by name. ChangePanel and ShowTerms read their first argument,
    // an int and a bool, from the argument list.
    RegisterMethod("PlayAsGuest", std::function<void()>([this] { PlayAsGuest(); }));
    RegisterMethod("Continue", std::function<void()>([this] { Continue(); }));
    RegisterMethod("SignOut", std::function<void()>([this] { SignOut(); }));
    RegisterMethod("LoadAdminPanel", std::function<void()>([this] { LoadAdminPanel(); }));
    RegisterMethod("LoadClanMenu", std::function<void()>([this] { LoadClanMenu(); }));
    RegisterMethod("ChangePanel", [this](const engine::MethodArgs& a) { ChangePanel(engine::MethodArg<int>(a, 0)); });
    RegisterMethod("ShowTerms", [this](const engine::MethodArgs& a) { ShowTerms(engine::MethodArg<bool>(a, 0)); });
}

void kv_Gatehold::OnDestroy() {
    // Clears the slot only if it still points here. If another login screen has already registered
    // itself in Awake, its entry must survive this one's destruction.
    if (CachedOf<kv_Gatehold>().get() == this) CachedOf<kv_Gatehold>().reset();
}

void kv_Gatehold::Start() {
    // Goes straight to ShowPanel, so the first panel appears without the change animation and its
    // delay.
    ShowPanel(0);
    Show(LoadingUI, false);
    StartRoutine("Opening", Opening());
}

// Turns the callback-style request into something a coroutine can wait for. The callback and the
// waiting coroutine share ownership of the record, so it outlives whichever of them ends first,
// and the callback captures no pointer to the screen.
std::shared_ptr<kv_Gatehold::Pending> kv_Gatehold::Send(const Portek::Request& request) {
    if (!request_) request_ = std::make_unique<kv_PortekWebRequest>(this);
    auto pending = std::make_shared<Pending>();
    request_->Send(request, [pending](const PortekResult& r) {
        // The result is stored before the flag is raised, because the waiting coroutines read it
        // as soon as done is true.
        pending->result = r;
        pending->done = true;
    });
    return pending;
}

void kv_Gatehold::SetLogText(const std::string& text) {
    if (LogText) LogText->text = text;
}

// Translates a server error code into the log line. A reply meaning the account is not active also
// moves the player to panel 2.
void kv_Gatehold::ErrorType(const std::string& error) {
    bool notActive = false;
    SetLogText(ORVO::Portek::ErrorMessage(error, &notActive));
    if (notActive) ChangePanel(2);
}

void kv_Gatehold::EnableGuest() {
    if (!GuestButton) return;
    GuestButton->interactable = true;
    GuestButton->gameObject()->SetActive(true);
}

void kv_Gatehold::Begin() {
    isRequesting = true;
    Show(LoadingUI, true);
    SetLogText("");
}

void kv_Gatehold::End() {
    if (auto* loading = kv_PortekLoadingWindow::Instance()) loading->SetActive(false);
    Show(LoadingUI, false);
    isRequesting = false;
}

// The start-up sequence, in an order that matters: game data is loaded before its version is
// compared, and the address is stored before the ban check uses it. An unreachable server, an
// unreadable reply or an outdated version ends it early, leaving the guest button hidden.
engine::Routine kv_Gatehold::Opening() {
    if (FadeAlpha) {
        FadeAlpha->alpha = 1.f;
        while (FadeAlpha && FadeAlpha->alpha > 0.f) {
            co_await engine::NextFrame{};
            // Subtracting the frame time takes alpha from 1 to 0 in about one second. The
            // reference is tested again after the wait because the object may be gone by the next
            // frame.
            if (FadeAlpha) FadeAlpha->alpha -= engine::Time::deltaTime();
        }
    }
    kv_PortekLoadingWindow* loading = kv_PortekLoadingWindow::Instance();
    if (loading) loading->SetActive(true);
    co_await engine::WaitForSeconds{0.5f};
    if (!kv_GameData::isDataCached()) {
        engine::Routine load = kv_GameData::AsyncLoadData();
        co_await load;
    }
    auto init = Send(Portek::Init());
    engine::WaitUntil answered{[init] { return init->done; }};
    co_await answered;
    const PortekResult& r = init->result;
    loading = kv_PortekLoadingWindow::Instance();
    if (r.isError()) {
        // Falls back to the status when there is no error text, so a bare 503 is logged as
        // "Start-up check failed: HTTP 503".
        engine::Debug::LogError(r.WWW.error.empty() ? "Start-up check failed: HTTP " + std::to_string(r.WWW.status)
                                                    : r.WWW.error);
        if (loading) loading->SetText(kUnreachable);
        co_return;
    }
    kv_GateholdDataBase* settings = Settings();
    if (settings && settings->FullLogs) engine::Debug::Log("IP Result: " + r.WWW.body);
    const auto reply = Portek::ReadInit(r.WWW.body);
    if (!reply) {
        engine::Debug::LogError("The start-up check's reply is not \"<address>|<version>\": " + r.WWW.body);
        if (loading) loading->SetText(kUnreachable);
        co_return;
    }
    currentIP = reply->ip;
    const kv_GameData* game = kv_GameData::Instance();
    const std::string local = game ? game->GameVersion : "";
    // The versions are compared as plain text, so "1.2" and "1.2.0" count as different. Without
    // game data the local version is empty and differs from whatever non-empty version the server
    // reports.
    if (settings && settings->CheckGameVersion && local != reply->version) {
        Show(OutdatedUI, true);
        if (loading) loading->SetActive(false);
        engine::Debug::LogWarning("Outdated version: " + local + " - " + reply->version);
        co_return;
    }
    if (settings && settings->DetectBan && Ban) {
        // The session check is left to the ban checker's reply handler; running it here too would
        // try to sign in before the ban list is known.
        Ban->Process();
        co_return;
    }
    if (CheckSessionCredentials()) {
        if (loading) loading->SetText("Authenticating previous session user...");
    } else {
        if (loading) loading->SetActive(false);
        EnableGuest();
    }
}

bool kv_Gatehold::CheckSessionCredentials() {
    kv_GateholdDataBase* settings = Settings();
    if (!settings || settings->rememberMeBehave != RememberMeBehave::RememberSession) return false;
    const std::string stored = settings->RememberCredentials();
    if (stored.empty()) return false;
    // Splits at the first colon, so "ann:x:y" gives user "ann" and password "x:y". Text without a
    // colon cannot be split and is deleted, so the next start does not meet it again.
    const auto colon = stored.find(':');
    if (colon == std::string::npos) {
        kv_GateholdDataBase::DeleteRememberCredentials();
        return false;
    }
    if (!SignIn) return false;
    SignIn->SetCredentials(stored.substr(0, colon), stored.substr(colon + 1));
    return SignIn->SignIn();
}

// ---------------------------------------------------------------- sequences

void kv_Gatehold::Login(const std::string& user, const std::string& pass) {
    if (Busy()) return;
    StartRoutine(LoginSequence(user, pass));
}

// The strings are taken by value so that the coroutine keeps its own copies; references from Login
// could dangle once that call returns.
engine::Routine kv_Gatehold::LoginSequence(std::string user, std::string pass) {
    Begin();
    auto p = Send(Portek::Login(user, pass));
    engine::WaitUntil answered{[p] { return p->done; }};
    co_await answered;
    kv_GateholdDataBase* settings = Settings();
    const PortekResult& r = p->result;
    if (settings && settings->FullLogs) engine::Debug::Log("Login Result: " + r.WWW.body);
    LoginUserInfo info;
    std::string error;
    bool notActive = false;
    if (r.isError()) {
        engine::Debug::Log("Error: " + r.WWW.error);
    } else if (!Portek::ReadLoginReply(r.WWW.body, info, error, &notActive)) {
        SetLogText(error);
        if (notActive) ChangePanel(2);
    } else {
        info.IP = currentIP;
        // The ban test comes first: a banned user is never signed in.
        if (settings && settings->DetectBan && Ban && Ban->CheckBanAccount(info.LoginName)) co_return;
        if (!DataBase) DataBase = kv_DataBase::Instance();
        // The account client and LocalUserInfo are filled before OnLogin fires, so listeners find
        // the signed-in user in place.
        if (DataBase) DataBase->OnLogin(info, pass);
        LocalUserInfo = info;
        if (SignIn) SignIn->OnLogin(info);
        if (GuestButton) GuestButton->gameObject()->SetActive(false);
        SetLogText("Sign In success!");
        isLogin = true;
        OnLogin.Invoke();
        // Stored only after the server accepted the login, in the "user:password" form that
        // CheckSessionCredentials splits again.
        if (settings && settings->rememberMeBehave == RememberMeBehave::RememberSession && SignIn && SignIn->RememberMe())
            settings->SetRememberCredentials(user + ":" + pass);
        // Leaves the success message visible for a second before the scene or panel changes.
        co_await engine::WaitForSeconds{1.f};
        if (settings && settings->AutomaticallyLoadScene) {
            Continue();
        } else {
            if (LoginSuccessText) LoginSuccessText->text = FormatWelcome(info.NickName);
            Show(AdminPanelButon, info.IsStaff());
            ChangePanel(3);
        }
    }
    End();
}

void kv_Gatehold::SinUp(const std::string& user, const std::string& nick, const std::string& pass, const std::string& email) {
    if (Busy()) return;
    StartRoutine(SignUpSequence(user, nick, pass, email));
}

// Settings are used here without a null test because SinUp returns early through Busy when they do
// not exist.
engine::Routine kv_Gatehold::SignUpSequence(std::string user, std::string nick, std::string pass, std::string email) {
    isRequesting = true;
    SetLogText("");
    Show(LoadingUI, true);
    kv_GateholdDataBase* settings = Settings();
    const kv_GameData* game = kv_GameData::Instance();
    Portek::Registration reg;
    reg.name = user;
    reg.nick = nick;
    reg.password = pass;
    reg.email = email;
    // Without loaded game data, the starting coins come from a default-constructed VirtualCoin.
    reg.coins = game ? game->VirtualCoins.InitialCoins : VirtualCoin{}.InitialCoins;
    reg.verificationRequired = settings->RequiredEmailVerification;
    reg.sameEmailAllowed = settings->CanRegisterSameEmail;
    reg.ip = currentIP;
    auto p = Send(Portek::Register(reg, settings->SecretKey));
    engine::WaitUntil answered{[p] { return p->done; }};
    co_await answered;
    const PortekResult& r = p->result;
    if (r.isError()) {
        engine::Debug::Log("Error:" + r.WWW.error);
    } else {
        if (Settings() && Settings()->FullLogs) engine::Debug::Log("Register Result: " + r.WWW.body);
        if (r.WWW.body.find("success") != std::string::npos) {
            ChangePanel(4);
            SetLogText("Register success!");
        } else {
            ErrorType(r.WWW.body);
        }
    }
    Show(LoadingUI, false);
    isRequesting = false;
}

// Shared by both reset steps and the password change. The request and the success action are held
// by value, so they last through the wait. The word "success" anywhere in the body counts as
// success, and other replies are passed to ErrorType as error codes.
engine::Routine kv_Gatehold::Exchange(Portek::Request request, std::function<void()> onSuccess) {
    Begin();
    auto p = Send(request);
    engine::WaitUntil answered{[p] { return p->done; }};
    co_await answered;
    const PortekResult& r = p->result;
    if (r.isError()) engine::Debug::Log("Error: " + r.WWW.error);
    else if (r.WWW.body.find("success") != std::string::npos) onSuccess();
    else ErrorType(r.WWW.body);
    Show(LoadingUI, false);
    isRequesting = false;
}

void kv_Gatehold::RequestNewPassword(const std::string& user, const std::string& email) {
    if (Busy()) return;
    // Kept in lastKey because ResetPassword must send the same key in the second step. It is 11
    // characters long, "LS-" plus 8 generated ones, and a new request replaces it.
    lastKey = "LS-" + kv_DataBaseUtils::GenerateKey(8);
    StartRoutine(Exchange(Portek::ResetStep1(user, email, lastKey, Settings()->SecretKey), [this] {
        SetLogText("An email with your reset key has ben send to your email-address");
        ChangePanel(7);
    }));
}

void kv_Gatehold::ResetPassword(const std::string& user, const std::string& pass) {
    if (Busy()) return;
    // The colon in the prefix test makes the whole name match: resetting "ann" leaves a stored
    // "anna:..." alone. The user name is captured by value because the reply comes after this call
    // has returned.
    StartRoutine(Exchange(Portek::ResetStep2(user, pass, lastKey, Settings()->SecretKey), [this, user] {
        SetLogText("your password has been reset successfully,you can sign in now.");
        // A remembered session of this user held the old password.
        if (kv_GateholdDataBase* s = Settings(); s && s->RememberCredentials().starts_with(user + ":"))
            kv_GateholdDataBase::DeleteRememberCredentials();
        ChangePanel(0);
    }));
}

void kv_Gatehold::ChangePassword(const std::string& pass, const std::string& newpass) {
    if (Busy()) return;
    if (!DataBase || !DataBase->isLogged()) {
        SetLogText("Need login to request a password change.");
        return;
    }
    StartRoutine(Exchange(Portek::ChangePassword(DataBase->LocalUser.ID, pass, newpass, Settings()->SecretKey),
                          [this, newpass] {
                              SetLogText("your password has been changed successfully.");
                              // Passes the new password to the account client after the server has
                              // accepted it; a refused change leaves the client untouched.
                              if (DataBase) DataBase->OnPasswordChanged(newpass);
                              ChangePanel(3);
                          }));
}

// ---------------------------------------------------------------- panels and scenes

void kv_Gatehold::PlayAsGuest() {
    if (!DataBase) DataBase = kv_DataBase::Instance();
    if (DataBase) DataBase->SetGuest();
    Continue();
}

void kv_Gatehold::Continue() {
    kv_GateholdDataBase* settings = Settings();
    // Falls back to "MainMenu" when there are no settings to name the scene.
    StartRoutine(FadeAndLoad(settings ? settings->OnLoginLoadLevel : "MainMenu"));
}

void kv_Gatehold::LoadAdminPanel() {
    // Staff only, whatever shows the button.
    if (!DataBase || !DataBase->isLogged() || !DataBase->LocalUser.IsStaff()) {
        engine::Debug::LogWarning("The admin panel is for staff accounts only");
        return;
    }
    StartRoutine(FadeAndLoad("AdminPanel"));
}

void kv_Gatehold::LoadClanMenu() { StartRoutine(FadeAndLoad("ClanMenu")); }

engine::Routine kv_Gatehold::FadeAndLoad(std::string scene) {
    if (FadeAlpha) {
        while (FadeAlpha && FadeAlpha->alpha < 1.f) {
            // Doubling the frame time makes a full fade last about half a second. The scene loads
            // after the loop, or at once when there is no fade object.
            FadeAlpha->alpha += engine::Time::deltaTime() * 2.f;
            co_await engine::NextFrame{};
        }
    }
    kv_DataBaseUtils::LoadLevel(scene);
}

void kv_Gatehold::ShowTerms(bool show) { Show(TermsAndConditions, show); }

void kv_Gatehold::ChangePanel(int id) {
    // Without an animator the panel switches immediately; PanelChange relies on this test and uses
    // the animator directly.
    if (!PanelAnim) {
        ShowPanel(id);
        return;
    }
    StartRoutine(PanelChange(id));
}

engine::Routine kv_Gatehold::PanelChange(int id) {
    PanelAnim->Play("change", 0, 0.f);
    // Waits half the length of the current animation state, so the panels swap midway: a
    // one-second state gives a 0.5 second wait.
    const float wait = PanelAnim ? PanelAnim->GetCurrentAnimatorStateInfo(0).length * 0.5f : 0.f;
    co_await engine::WaitForSeconds{wait};
    ShowPanel(id);
}

void kv_Gatehold::ShowPanel(int id) {
    for (auto& panel : Panels) Show(panel, false);
    // Panels are hidden first, so an id outside the list leaves none showing, though it is still
    // recorded as the current panel.
    if (id >= 0 && id < static_cast<int>(Panels.size())) Show(Panels[static_cast<size_t>(id)], true);
    currentPanel_ = id;
}

void kv_Gatehold::SignOut() {
    if (!DataBase) DataBase = kv_DataBase::Instance();
    if (DataBase) DataBase->SignOut();
    // Removes the remembered session even if there is no account client; otherwise the next start
    // would try to sign the same user in again.
    kv_GateholdDataBase::DeleteRememberCredentials();
    if (SignIn) SignIn->ResetFields();
    isLogin = false;
    LocalUserInfo = LoginUserInfo{};
    ChangePanel(0);
    OnLogOut.Invoke();
    Show(AdminPanelButon, false);
}
