#pragma once
// The login add-on's persistent account client: the signed-in user record (or the guest
// flag), the saves of statistics, play time, coins, coin purchases, named values and
// metadata to the web database, and the ban poll while a user is signed in. Saves are
// refused (nothing sent) while nobody or a guest is signed in. It carries the match
// layer's account bookkeeping.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/PortekProtocol.h"
#include "accounts/kv_PortekWebRequest.h"
#include "engine/Component.h"
#include "framework/events/Multicast.h"
#include "framework/match/MatchHooks.h"

class kv_DataBase : public engine::Component, public IMatchAccount {
public:
    // The cached one, else the first in the scenes; null without one.
    static kv_DataBase* Instance();

    LoginUserInfo LocalUser;
    float StartPlayTime = 0.f;
    bool isSavingData = false;
    kv_GateholdDataBase* Data = nullptr;
    int TasksRunning = 0;

    // Raised after a save changed the local record.
    static inline Velqo::Framework::Events::Multicast<const LoginUserInfo&> OnUpdateData;

    bool isLogged() const { return isLogged_; }
    bool isGuest() const { return isGuest_; }
    void SetGuest();
    bool IsRunningTask() const { return TasksRunning > 0; }

    // The access check of the profile window: a salted digest of the sign-in password,
    // set at sign-in, replaced on a password change, cleared at sign-out. An empty input
    // never matches.
    bool CheckAccessToken(const std::string& password) const;
    void SetCacheAccessToken(const std::string& password);
    bool HasAccessToken() const { return !tokenHash_.empty(); }
    // After the server took a new password: the access check, and a remembered session
    // of this user, hold the new one.
    void OnPasswordChanged(const std::string& newPassword);

    void Awake() override;
    void OnDestroy() override;

    // Takes over a signed-in user; `password` seeds the access check.
    void OnLogin(const LoginUserInfo& info, const std::string& password);
    void SignOut();

    void SaveData();
    // Adds the amounts and saves; false (nothing sent) when not signed in or a guest.
    bool SaveData(int score, int kills, int deaths);
    void SaveNewCoins(int newCoins);
    bool SubtractCoins(int coins);
    void SavenAllCoins(int coins);
    void SetCoinPurchase(const ORVO::Portek::CoinPurchaseData& data, std::function<void(bool)> callback);
    void SaveValue(const std::string& key, const std::string& value, std::function<void(bool)> callBack);
    void SaveUserMetaData(std::function<void(bool)> callBack);
    void RecordTime();
    void StopAndSaveTime();
    void BanLocalUser(const std::string& reason);
    std::string GetUserTokenComplete() const;
    std::string DataBaseURL();
    void FireUpdateData();
    kv_PortekWebRequest& WebRequest();
    const std::string& Secret() const;

    // IMatchAccount
    void StartPlayTimeRecording() override { RecordTime(); }
    void StopPlayTimeRecording() override { StopAndSaveTime(); }
    void SaveMatchStats(int score, int kills, int deaths) override { SaveData(score, kills, deaths); }

private:
    bool CanSave() const { return isLogged_ && !isGuest_; }
    void BanComprobation();
    void SendStatistics();
    // Coin saves run one after another; each computes its total when it is sent.
    struct CoinSave {
        std::function<std::optional<int>(int current)> total; // none: dropped
        std::function<void(bool)> done;
        std::optional<ORVO::Portek::CoinPurchaseData> purchase;
    };
    void QueueCoins(CoinSave save);
    void NextCoinSave();
    std::deque<CoinSave> coinSaves_;
    bool coinSaveRunning_ = false;
    // The balance once every queued save has been kept.
    int projectedCoins_ = 0;

    bool isLogged_ = false;
    bool isGuest_ = false;
    std::vector<unsigned char> tokenSalt_;
    std::vector<unsigned char> tokenHash_;
    std::unique_ptr<kv_PortekWebRequest> webRequest_;
};
