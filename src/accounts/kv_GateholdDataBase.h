#pragma once
// The login add-on's settings asset "LoginDataBasePro": where the web database's scripts
// live, the shared secret of the request digests, the add-on's options, the nick-name
// filter and the remembered sign-in. The host path and the secret are given at run time
// (they are never shipped in data/).
#include <memory>
#include <string>
#include <vector>

namespace ORVO::Portek {
enum class RememberMeBehave { RememberUserName = 0, RememberSession = 1, NoRemember = 2 };
} // namespace ORVO::Portek

class kv_GateholdDataBase {
public:
    enum class URLType {
        Login = 0, Register, DataBase, Ranking, Init, BanList, Ban, ResetPassword, ChangePassword, RequestUser,
        Support, Creator, Clans, Shop
    };

    std::string PhpHostPath;
    std::string SecretKey;
    std::string OnLoginLoadLevel = "NextLevelName";
    bool CheckGameVersion = true;
    bool AutomaticallyLoadScene = false;
    bool DetectBan = true;
    bool RequiredEmailVerification = true;
    bool CanRegisterSameEmail = false;
    bool BanComprobationInMid = true;
    bool PlayerCanChangeNick = true;
    bool ForceLoginScene = true;
    int MinPasswordLenght = 5;
    int CheckBanEach = 10;
    bool FilterUserNames = true;
    ORVO::Portek::RememberMeBehave rememberMeBehave = ORVO::Portek::RememberMeBehave::RememberSession;
    std::string LoginPhp = "kv_Login";
    std::string RegisterPhp = "kv_Register";
    std::string DataBasePhp = "kv_DataBase";
    std::string RankingPhp = "kv_Ranking";
    std::string InitPhp = "kv_Init";
    std::string BanListPhp = "kv_BanList";
    std::string BanPhp = "kv_Ban";
    std::string ResetPassword = "kv_ResetPassword";
    std::string ChangePassword = "kv_ChangePassword";
    std::string RequestUser = "kv_RequestUser";
    std::string SupportPhp = "kv_Support";
    std::string DataBaseCreator = "kv_DatabaseCreator";
    std::string ClanPhp = "kv_Clan";
    std::string ShopPhp = "kv_Shop";
    bool FullLogs = false;
    std::vector<std::string> UserNameFilters;

    // The asset, loaded once from the resources; null (logged) when it is missing.
    static kv_GateholdDataBase* Instance();
    // Drops the held asset (tests, a new data root).
    static void Unload();

    // "<host path>/<script>.php"; the host path gains its trailing "/" here. A result that
    // is not a well-formed https (or allowed loopback http) address is logged.
    std::string GetUrl(URLType type);
    static std::string ScriptFieldName(URLType type);

    // The remembered sign-in, stored in the preferences under GetRememberMeKey().
    std::string RememberCredentials() const;
    void SetRememberCredentials(const std::string& value) const;
    static std::string GetRememberMeKey();
    static void DeleteRememberCredentials();

    // True when the lower-cased name contains a lower-cased filter word (empty words skipped).
    bool FilterName(const std::string& name) const;
    int CanRegisterSameEmailInt() const { return CanRegisterSameEmail ? 1 : 0; }
    // True when e-mail verification is off.
    bool RequiereVerification() const { return !RequiredEmailVerification; }

private:
    static std::shared_ptr<kv_GateholdDataBase>& Held();
};

// The field table of the asset, for Resources::Load.
void RegisterGateholdDataBaseType();
