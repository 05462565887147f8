/*
 * Ties the account screens to the engine by name, and the lobby and settings asset to the account
 * code by callbacks. The registration half maps type and field names to C++ classes and member
 * pointers, so data that holds only strings can create and fill these components. The hook half
 * stores small functions in slots that the lobby and the settings asset expose, and through them
 * come name checks, the signed-in name and the coin balance. The hooks keep no state of their own
 * and look up the live instances on each call. Both halves have to run before a scene names one of
 * the types or a caller uses a hook.
 */
#include "accounts/AccountTypes.h"

#include "accounts/Authflow.h"
#include "accounts/BadWordsChecker.h"
#include "accounts/PortekForms.h"
#include "accounts/kv_DataBase.h"
#include "accounts/kv_Gatehold.h"
#include "accounts/kv_ShopManager.h"
#include "accounts/kv_StaffScreens.h"
#include "accounts/kv_UserProfile.h"
#include "engine/ComponentRegistry.h"
#include "framework/lobby/LobbyPlatform.h"
#include "framework/lobby/kv_LobbyUI.h"
#include "framework/settings/kv_GameData.h"

// The string is the key that scene data uses, and the member pointer carries the C++ type and the
// place to store the value. A member can be renamed freely while its string stays the same, but
// changing a string cuts off the scenes that use it. Odd spellings such as "MaxNameLenght" and
// "SummitButton" are therefore part of the format and must be kept letter for letter.
void RegisterAccountTypes() {
    RegisterGateholdDataBaseType();
    RegisterShopDataTypes();
    auto& r = engine::ComponentRegistry::Get();
    // Registered without fields: the name is enough to create the component, and no scene value is
    // bound to its members here.
    r.Register<kv_DataBase>("kv_DataBase");
    r.Register<kv_PortekLoadingWindow>("kv_PortekLoadingWindow")
        .Field("content", &kv_PortekLoadingWindow::content)
        .Field("middleText", &kv_PortekLoadingWindow::middleText);
    r.Register<kv_BanSystem>("kv_BanSystem")
        .Field("BannedUI", &kv_BanSystem::BannedUI)
        .Field("BannedText", &kv_BanSystem::BannedText)
        .Field("Login", &kv_BanSystem::Login);
    using G = kv_Gatehold;
    r.Register<G>("kv_Gatehold")
        .Field("Panels", &G::Panels)
        .Field("LoadingUI", &G::LoadingUI)
        .Field("DataBaseTemplate", &G::DataBaseTemplate)
        .Field("TermsAndConditions", &G::TermsAndConditions)
        .Field("AdminPanelButon", &G::AdminPanelButon)
        .Field("ClanButton", &G::ClanButton)
        .Field("OutdatedUI", &G::OutdatedUI)
        .Field("PanelAnim", &G::PanelAnim)
        .Field("LogText", &G::LogText)
        .Field("LoginSuccessText", &G::LoginSuccessText)
        .Field("FadeAlpha", &G::FadeAlpha)
        .Field("GuestButton", &G::GuestButton)
        .Field("OnLogin", &G::OnLogin)
        .Field("OnLogOut", &G::OnLogOut)
        .Field("Ban", &G::Ban)
        .Field("SignIn", &G::SignIn);
    r.Register<kv_SignIn>("kv_SignIn")
        .Field("UserNameInput", &kv_SignIn::UserNameInput)
        .Field("PasswordInput", &kv_SignIn::PasswordInput)
        .Field("KillStatic", &kv_SignIn::KillStatic)
        .Field("Deathstatic", &kv_SignIn::Deathstatic)
        .Field("ScoreStatic", &kv_SignIn::ScoreStatic)
        .Field("PlayTimeStatic", &kv_SignIn::PlayTimeStatic)
        .Field("CoinsText", &kv_SignIn::CoinsText)
        .Field("ClanNameText", &kv_SignIn::ClanNameText)
        .Field("RememberToggle", &kv_SignIn::RememberToggle)
        .Field("Login", &kv_SignIn::Login);
    r.Register<kv_SignUp>("kv_SignUp")
        .Field("MaxNameLenght", &kv_SignUp::MaxNameLenght)
        .Field("UserNameInput", &kv_SignUp::UserNameInput)
        .Field("NickNameInput", &kv_SignUp::NickNameInput)
        .Field("EmailInput", &kv_SignUp::EmailInput)
        .Field("PasswordInput", &kv_SignUp::PasswordInput)
        .Field("RePasswordInput", &kv_SignUp::RePasswordInput)
        .Field("Login", &kv_SignUp::Login);
    r.Register<kv_ResetPassword>("kv_ResetPassword")
        .Field("UsernameInput", &kv_ResetPassword::UsernameInput)
        .Field("EmailInput", &kv_ResetPassword::EmailInput)
        .Field("KeyInput", &kv_ResetPassword::KeyInput)
        .Field("NewPassInput", &kv_ResetPassword::NewPassInput)
        .Field("ReNewPassInput", &kv_ResetPassword::ReNewPassInput)
        .Field("Login", &kv_ResetPassword::Login);
    r.Register<kv_ChangePassword>("kv_ChangePassword")
        .Field("CurrentPassInput", &kv_ChangePassword::CurrentPassInput)
        .Field("NewPassInput", &kv_ChangePassword::NewPassInput)
        .Field("ReNewPassInput", &kv_ChangePassword::ReNewPassInput)
        .Field("Login", &kv_ChangePassword::Login);
    using PF = ORVO::Portek::kv_PasswordField;
    // The class lives in ORVO::Portek but its key is the bare class name. Keys share one registry
    // whatever the C++ namespace, so a new type needs a name not yet taken by another. The same
    // holds for kv_SubmitButton below.
    r.Register<PF>("kv_PasswordField")
        .Field("inputField", &PF::inputField)
        .Field("iconImg", &PF::iconImg)
        .Field("HideIcon", &PF::HideIcon)
        .Field("VisibleIcon", &PF::VisibleIcon);
    r.Register<ORVO::Portek::kv_SubmitButton>("kv_SubmitButton")
        .Field("submitKey", &ORVO::Portek::kv_SubmitButton::submitKey);
    using P = kv_UserProfile;
    r.Register<P>("kv_UserProfile")
        .Field("NameText", &P::NameText).Field("ProfileNameText", &P::ProfileNameText)
        .Field("ScoreText", &P::ScoreText).Field("KillsText", &P::KillsText).Field("DeathsText", &P::DeathsText)
        .Field("PlayTimeText", &P::PlayTimeText).Field("CoinsText", &P::CoinsText).Field("BarCoinsText", &P::BarCoinsText)
        .Field("ClanText", &P::ClanText).Field("LogText", &P::LogText)
        .Field("ProfileWindow", &P::ProfileWindow).Field("SettingsWindow", &P::SettingsWindow)
        .Field("ChangeNameWindow", &P::ChangeNameWindow).Field("SuccessWindow", &P::SuccessWindow)
        .Field("ChangeNameButton", &P::ChangeNameButton)
        .Field("CurrentPassNick", &P::CurrentPassNick).Field("NewNickInput", &P::NewNickInput)
        .Field("CurrentPassInput", &P::CurrentPassInput).Field("NewPassInput", &P::NewPassInput)
        .Field("RePassInput", &P::RePassInput);
    using S = kv_UserSupport;
    r.Register<S>("kv_UserSupport")
        .Field("WindowSize", &S::WindowSize).Field("ShowSpeed", &S::ShowSpeed)
        .Field("LoginBlock", &S::LoginBlock).Field("ReplyWindow", &S::ReplyWindow)
        .Field("TitleInput", &S::TitleInput).Field("ContentInput", &S::ContentInput)
        .Field("SummitButton", &S::SummitButton).Field("CloseButton", &S::CloseButton)
        .Field("MessageText", &S::MessageText).Field("ReplyText", &S::ReplyText)
        .Field("Loading", &S::Loading).Field("WindowTransform", &S::WindowTransform)
        .Field("Gatehold", &S::Gatehold);
    using R = kv_RankingPro;
    r.Register<R>("kv_RankingPro")
        .Field("FetchOnStart", &R::FetchOnStart).Field("Top", &R::Top).Field("Content", &R::Content)
        .Field("RankingUITemplate", &R::RankingUITemplate).Field("RankingPanel", &R::RankingPanel);
    using B = kv_BanManagerPro;
    r.Register<B>("kv_BanManagerPro")
        .Field("SearchInput", &B::SearchInput).Field("ReasonInput", &B::ReasonInput)
        .Field("UserNameText", &B::UserNameText).Field("KillsText", &B::KillsText).Field("DeathsText", &B::DeathsText)
        .Field("ScoreText", &B::ScoreText).Field("IPText", &B::IPText).Field("StatusText", &B::StatusText)
        .Field("PlayTimeText", &B::PlayTimeText).Field("LogText", &B::LogText);
    r.Register<kv_SupportTicketManager>("kv_SupportTicketManager")
        .Field("ReplyInput", &kv_SupportTicketManager::ReplyInput)
        .Field("SelectedText", &kv_SupportTicketManager::SelectedText);
    using DS = kv_DataBaseStatictics;
    r.Register<DS>("kv_DataBaseStatictics")
        .Field("RegisteredText", &DS::RegisteredText).Field("LastPlayersText", &DS::LastPlayersText)
        .Field("BannedText", &DS::BannedText).Field("PlayTimeText", &DS::PlayTimeText);
    r.Register<kv_ShopManager>("kv_ShopManager");
    r.Register<kv_FriendList>("kv_FriendList");
    using A = Authflow;
    // Only menus, inputs, buttons and message lines are bound. The platform and social login
    // services that Authflow also holds are not scene data; it obtains them itself when it is
    // enabled or when a button is clicked.
    r.Register<A>("Authflow")
        .Field("LoginMenu", &A::LoginMenu).Field("CreateNewAccountMenu", &A::CreateNewAccountMenu)
        .Field("CantLoginMenu", &A::CantLoginMenu).Field("GooglePlayLoginButton", &A::GooglePlayLoginButton)
        .Field("GameCenterLoginButton", &A::GameCenterLoginButton).Field("PlayAsGuestButton", &A::PlayAsGuestButton)
        .Field("EmailInput_LoginMenu", &A::EmailInput_LoginMenu).Field("PasswordInput_LoginMenu", &A::PasswordInput_LoginMenu)
        .Field("ErrorMessage_LoginMenu", &A::ErrorMessage_LoginMenu)
        .Field("UsernameInput_CreateAccount", &A::UsernameInput_CreateAccount)
        .Field("EmailInput_CreateAccount", &A::EmailInput_CreateAccount)
        .Field("PasswordInput_CreateAccount", &A::PasswordInput_CreateAccount)
        .Field("ErrorMessage_CreateAccount", &A::ErrorMessage_CreateAccount)
        .Field("EmailInput_ResetPassword", &A::EmailInput_ResetPassword)
        .Field("ErrorMessage_ResetPassword", &A::ErrorMessage_ResetPassword);
}

// Each slot accessor returns a reference, so the assignments replace whatever function was there
// and a second call simply installs the same behaviour again. The lambdas capture nothing, so they
// hold no pointer to a client or settings object and stay valid when those are created or
// destroyed later.
void InstallAccountHooks() {
    kv_LobbyUI::NameFilter() = [](const std::string& name) { return BadWordsChecker::IsLegitInput(name); };
    // The asset text is passed on when the settings asset calls this hook, not at installation, so
    // installing the hooks does not itself set up the word filter.
    kv_GameData::NameFilterInitializer() = [](const std::string& asset) { BadWordsChecker::Initialize(asset); };
    LobbyAccountHooks::ForceSignInScene() = [] {
        const kv_GateholdDataBase* settings = kv_GateholdDataBase::Instance();
        // True needs all three: no account client yet, a loaded settings object, and its switch
        // turned on. Once a client exists the answer is false even with ForceLoginScene set, so a
        // player who already has one is not sent back to sign in. Without settings the answer is
        // also false, and the null test must stay ahead of the member access.
        return !kv_DataBase::Instance() && settings && settings->ForceLoginScene;
    };
    LobbyAccountHooks::AccountUserName() = [] {
        const kv_DataBase* db = kv_DataBase::Instance();
        // The whole && chain is the condition of the ?:, so a missing client, a client not logged
        // in and a guest all give nullopt. The name handed out is the NickName, not a login name.
        // The explicit optional type lets both branches agree.
        return db && db->isLogged() && !db->isGuest() ? std::optional<std::string>(db->LocalUser.NickName) : std::nullopt;
    };
    LobbyAccountHooks::AccountCoins() = [] {
        const kv_DataBase* db = kv_DataBase::Instance();
        // Same conditions as the name hook, so the two are present or absent together for a given
        // client state. An account with no coins gives an optional holding 0, which callers must
        // keep apart from nullopt, meaning there is no account to ask.
        return db && db->isLogged() && !db->isGuest() ? std::optional<int>(db->LocalUser.Coins) : std::nullopt;
    };
}
