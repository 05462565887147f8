/*
 * Loads the login add-on's settings asset on first use and answers from it where a web script
 * lives and which nick names hit the filter. Instance registers the field table before loading,
 * because the loader fills the object through that table, and the holder behind Held keeps the
 * result until Unload. GetUrl joins the run-time host path with a script name from the asset. The
 * remembered sign-in lives outside the asset, encrypted in the player preferences.
 */
#include "accounts/kv_GateholdDataBase.h"

#include <algorithm>

#include "accounts/kv_DataBaseUtils.h"
#include "accounts/kv_PortekWebRequest.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Resources.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/web/WebRequests.h"

namespace {
// Changes the ASCII letters A to Z and nothing else, so "AbC" gives "abc". Other bytes, such as
// those of accented UTF-8 letters, pass through and stay case-sensitive.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
} // namespace

// The strings are the names looked up in the asset, so a member can be renamed freely as long as
// its string stays. PhpHostPath and SecretKey have no entry here: loading does not fill them, and
// they must be set on the instance before requests are built.
void RegisterGateholdDataBaseType() {
    using D = kv_GateholdDataBase;
    using ORVO::Portek::RememberMeBehave;
    auto& r = engine::ComponentRegistry::Get();
    r.RegisterEnum<RememberMeBehave>({{"RememberUserName", RememberMeBehave::RememberUserName},
                                      {"RememberSession", RememberMeBehave::RememberSession},
                                      {"NoRemember", RememberMeBehave::NoRemember}});
    r.RegisterStruct<D>("kv_GateholdDataBase")
        .Field("OnLoginLoadLevel", &D::OnLoginLoadLevel)
        .Field("CheckGameVersion", &D::CheckGameVersion)
        .Field("AutomaticallyLoadScene", &D::AutomaticallyLoadScene)
        .Field("DetectBan", &D::DetectBan)
        .Field("RequiredEmailVerification", &D::RequiredEmailVerification)
        .Field("CanRegisterSameEmail", &D::CanRegisterSameEmail)
        .Field("BanComprobationInMid", &D::BanComprobationInMid)
        .Field("PlayerCanChangeNick", &D::PlayerCanChangeNick)
        .Field("ForceLoginScene", &D::ForceLoginScene)
        .Field("MinPasswordLenght", &D::MinPasswordLenght)
        .Field("CheckBanEach", &D::CheckBanEach)
        .Field("FilterUserNames", &D::FilterUserNames)
        .Field("rememberMeBehave", &D::rememberMeBehave)
        .Field("LoginPhp", &D::LoginPhp)
        .Field("RegisterPhp", &D::RegisterPhp)
        .Field("DataBasePhp", &D::DataBasePhp)
        .Field("RankingPhp", &D::RankingPhp)
        .Field("InitPhp", &D::InitPhp)
        .Field("BanListPhp", &D::BanListPhp)
        .Field("BanPhp", &D::BanPhp)
        .Field("ResetPassword", &D::ResetPassword)
        .Field("ChangePassword", &D::ChangePassword)
        .Field("RequestUser", &D::RequestUser)
        .Field("SupportPhp", &D::SupportPhp)
        .Field("DataBaseCreator", &D::DataBaseCreator)
        .Field("ClanPhp", &D::ClanPhp)
        .Field("ShopPhp", &D::ShopPhp)
        .Field("FullLogs", &D::FullLogs)
        .Field("UserNameFilters", &D::UserNameFilters);
}

// Returns a reference to the one static pointer, so Instance can fill it and Unload can clear it.
// It is created on the first call, which keeps it independent of static initialization order.
std::shared_ptr<kv_GateholdDataBase>& kv_GateholdDataBase::Held() {
    static std::shared_ptr<kv_GateholdDataBase> held;
    return held;
}

kv_GateholdDataBase* kv_GateholdDataBase::Instance() {
    // A failed load leaves the holder empty, so the next call registers and tries again. After
    // Unload the same path loads the asset anew.
    if (!Held()) {
        RegisterGateholdDataBaseType();
        Held() = engine::Resources::Load<kv_GateholdDataBase>("LoginDataBasePro");
    }
    // The holder keeps ownership; callers borrow the pointer and should fetch it again after
    // Unload.
    return Held().get();
}

void kv_GateholdDataBase::Unload() { Held().reset(); }

// These strings must match the field names in RegisterGateholdDataBaseType and the members read in
// GetUrl; a new URLType needs an entry in all three places. A value outside the enum gives "".
std::string kv_GateholdDataBase::ScriptFieldName(URLType type) {
    switch (type) {
    case URLType::Login: return "LoginPhp";
    case URLType::Register: return "RegisterPhp";
    case URLType::DataBase: return "DataBasePhp";
    case URLType::Ranking: return "RankingPhp";
    case URLType::Init: return "InitPhp";
    case URLType::BanList: return "BanListPhp";
    case URLType::Ban: return "BanPhp";
    case URLType::ResetPassword: return "ResetPassword";
    case URLType::ChangePassword: return "ChangePassword";
    case URLType::RequestUser: return "RequestUser";
    case URLType::Support: return "SupportPhp";
    case URLType::Creator: return "DataBaseCreator";
    case URLType::Clans: return "ClanPhp";
    case URLType::Shop: return "ShopPhp";
    }
    return "";
}

std::string kv_GateholdDataBase::GetUrl(URLType type) {
    // Stays in place when the value matches no case, so the address then ends in "None.php".
    std::string script = "None";
    switch (type) {
    case URLType::Login: script = LoginPhp; break;
    case URLType::Register: script = RegisterPhp; break;
    case URLType::DataBase: script = DataBasePhp; break;
    case URLType::Ranking: script = RankingPhp; break;
    case URLType::Init: script = InitPhp; break;
    case URLType::BanList: script = BanListPhp; break;
    case URLType::Ban: script = BanPhp; break;
    case URLType::ResetPassword: script = ResetPassword; break;
    case URLType::ChangePassword: script = ChangePassword; break;
    case URLType::RequestUser: script = RequestUser; break;
    case URLType::Support: script = SupportPhp; break;
    case URLType::Creator: script = DataBaseCreator; break;
    case URLType::Clans: script = ClanPhp; break;
    case URLType::Shop: script = ShopPhp; break;
    }
    // Changes the stored host path, which is why this method is not const. "host/php" becomes
    // "host/php/" on the first call, later calls leave it alone, and Login then yields
    // "host/php/kv_Login.php".
    if (!PhpHostPath.ends_with("/")) PhpHostPath += "/";
    std::string url = PhpHostPath + script + ".php";
    // A bad address is logged but still returned; the transport is what refuses to send it.
    if (!platform::web::CheckAddress(url, kv_PortekWebRequest::AllowPlainHttpLoopback()).empty())
        engine::Debug::LogError(kv_PortekWebRequest::kUrlNotWellFormed);
    return url;
}

// The product name is part of the key, so changing it makes a sign-in stored under the old name
// unreachable.
std::string kv_GateholdDataBase::GetRememberMeKey() { return engine::Application::productName() + ".login.remember"; }

std::string kv_GateholdDataBase::RememberCredentials() const {
    return kv_DataBaseUtils::Decrypt(platform::PlayerPrefs::GetString(GetRememberMeKey()));
}

void kv_GateholdDataBase::SetRememberCredentials(const std::string& value) const {
    const std::string sealed = kv_DataBaseUtils::Encrypt(value);
    // When encryption yields nothing, the old entry is removed, so an earlier sign-in does not
    // linger in place of the new one.
    if (sealed.empty()) {
        DeleteRememberCredentials();
        return;
    }
    platform::PlayerPrefs::SetString(GetRememberMeKey(), sealed);
    platform::PlayerPrefs::Save();
}

void kv_GateholdDataBase::DeleteRememberCredentials() {
    platform::PlayerPrefs::DeleteKey(GetRememberMeKey());
    platform::PlayerPrefs::Save();
}

// Matches anywhere inside the name: the word "Ban" catches "Urbano". The FilterUserNames option is
// not consulted here.
bool kv_GateholdDataBase::FilterName(const std::string& name) const {
    const std::string lower = Lower(name);
    return std::any_of(UserNameFilters.begin(), UserNameFilters.end(), [&](const std::string& word) {
        // An empty word has to be skipped because find reports it at position 0, which would make
        // every name match.
        return !word.empty() && lower.find(Lower(word)) != std::string::npos;
    });
}
