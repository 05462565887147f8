#pragma once
// The login add-on's sign-in scene: the loading overlay, the ban-list checker with its ban
// window, and the login screen that runs the start-up check (address, game version, ban
// list, remembered session) and the sign-in, registration, reset and change sequences,
// one request at a time, handing the signed-in user to the account client.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/PortekProtocol.h"
#include "accounts/kv_PortekWebRequest.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Event.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

class kv_DataBase;
class kv_SignIn;
class kv_Gatehold;

class kv_PortekLoadingWindow : public engine::Component {
public:
    static kv_PortekLoadingWindow* Instance();
    engine::Ref<engine::GameObject> content;
    engine::Ref<engine::Text> middleText;

    void SetActive(bool active);
    void SetText(const std::string& text);
    bool isShowing() const { return content && content->activeInHierarchy(); }
    void Awake() override;
};

class kv_BanSystem : public engine::Component {
public:
    engine::Ref<engine::GameObject> BannedUI;
    engine::Ref<engine::Text> BannedText;
    std::vector<Portek::BanUserInfo> BanList;
    engine::Ref<kv_Gatehold> Login;

    void Start() override;
    // Fetches the ban list, then lets the login screen try the remembered session.
    void Process();
    // Shows the entries banning this client's address; true when one did.
    bool CheckBan();
    bool CheckBanAccount(const std::string& user);
    void OnBan(int index);

private:
    kv_Gatehold* Screen();
    std::unique_ptr<kv_PortekWebRequest> request_;
};

class kv_Gatehold : public engine::Component {
public:
    static kv_Gatehold* Instance();

    std::vector<engine::Ref<engine::GameObject>> Panels;
    engine::Ref<engine::GameObject> LoadingUI;
    std::string DataBaseTemplate; // template of the account client
    engine::Ref<engine::GameObject> TermsAndConditions;
    engine::Ref<engine::GameObject> AdminPanelButon;
    engine::Ref<engine::GameObject> ClanButton;
    engine::Ref<engine::GameObject> OutdatedUI;
    engine::Ref<engine::Animator> PanelAnim;
    engine::Ref<engine::Text> LogText;
    engine::Ref<engine::Text> LoginSuccessText;
    engine::Ref<engine::CanvasGroup> FadeAlpha;
    engine::Ref<engine::Button> GuestButton;
    engine::Event<> OnLogin;
    engine::Event<> OnLogOut;
    bool isRequesting = false;
    engine::Ref<kv_DataBase> DataBase;
    bool isLogin = false;
    LoginUserInfo LocalUserInfo;
    std::string lastKey;
    engine::Ref<kv_BanSystem> Ban;
    std::string currentIP;
    engine::Ref<kv_SignIn> SignIn;
    // Shown on the loading window when the start-up check cannot reach the server.
    static constexpr const char* kUnreachable = "Can't reach the server, please check your connection and try again.";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Login(const std::string& user, const std::string& pass);
    void SinUp(const std::string& user, const std::string& nick, const std::string& pass, const std::string& email);
    void RequestNewPassword(const std::string& user, const std::string& email);
    void ResetPassword(const std::string& user, const std::string& pass);
    void ChangePassword(const std::string& pass, const std::string& newpass);
    void PlayAsGuest();
    void Continue();
    void ChangePanel(int id);
    void SignOut();
    void LoadAdminPanel();
    void LoadClanMenu();
    void ShowTerms(bool show);
    void SetLogText(const std::string& text);
    const std::string& GetKey() const { return lastKey; }
    const std::string& CurrentIp() const { return currentIP; }
    void ErrorType(const std::string& error);
    // The remembered session: true when it started a sign-in.
    bool CheckSessionCredentials();
    // Shows the guest button and makes it usable.
    void EnableGuest();
    // The panel shown now (-1 before the first change).
    int CurrentPanel() const { return currentPanel_; }

private:
    struct Pending {
        bool done = false;
        PortekResult result;
    };
    std::shared_ptr<Pending> Send(const Portek::Request& request);
    kv_GateholdDataBase* Settings() const { return kv_GateholdDataBase::Instance(); }
    bool Busy() const { return isRequesting || !Settings(); }
    void Begin();
    void End();
    engine::Routine Opening();
    engine::Routine LoginSequence(std::string user, std::string pass);
    engine::Routine SignUpSequence(std::string user, std::string nick, std::string pass, std::string email);
    // Sends a reset or change request; a "success" reply runs `onSuccess`, another shows its error.
    engine::Routine Exchange(Portek::Request request, std::function<void()> onSuccess);
    engine::Routine PanelChange(int id);
    engine::Routine FadeAndLoad(std::string scene);
    void ShowPanel(int id);
    std::unique_ptr<kv_PortekWebRequest> request_;
    int currentPanel_ = -1;
};
