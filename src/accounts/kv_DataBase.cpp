/*
 * Holds the signed-in account, sends its changes to the web database and handles the replies.
 * OnLogin fills LocalUser and can start the ban poll; SignOut clears the record, stops the poll
 * and drops waiting coin work. The saves pass CanSave first, build a request with the secret, and
 * finish in a callback. Statistics allow one request at a time, while coin changes wait in a queue
 * that NextCoinSave drains reply by reply, so that a total starts from the last confirmed balance.
 * Listeners hear of accepted changes through FireUpdateData.
 */
#include "accounts/kv_DataBase.h"

#include "accounts/kv_DataBaseUtils.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "framework/settings/kv_GameData.h"
#include "platform/security/PasswordHash.h"

namespace {
// A function-local static is built on first use, so the cache is ready however early Instance() is
// called.
engine::Ref<kv_DataBase>& Cached() {
    static engine::Ref<kv_DataBase> cached;
    return cached;
}
} // namespace

kv_DataBase* kv_DataBase::Instance() {
    if (!Cached()) Cached() = engine::FindObjectOfType<kv_DataBase>(true);
    return Cached().get();
}

void kv_DataBase::Awake() {
    // The latest instance to wake takes over the cache, replacing one found earlier by Instance().
    Cached() = this;
    engine::DontDestroyOnLoad(gameObject());
    Data = kv_GateholdDataBase::Instance();
    // The timer calls in OnLogin, SignOut and BanComprobation use this same string; a rename has
    // to change them all together.
    RegisterMethod("BanComprobation", std::function<void()>([this] { BanComprobation(); }));
}

void kv_DataBase::OnDestroy() {
    // Only the cached instance empties the cache. If another one has taken over in Awake,
    // destroying the older one leaves it in place.
    if (Cached().get() == this) Cached().reset();
}

const std::string& kv_DataBase::Secret() const {
    // The method returns a reference, so the fallback must outlive the call; a temporary string
    // would dangle.
    static const std::string none;
    return Data ? Data->SecretKey : none;
}

kv_PortekWebRequest& kv_DataBase::WebRequest() {
    if (!webRequest_) webRequest_ = std::make_unique<kv_PortekWebRequest>(this);
    return *webRequest_;
}

std::string kv_DataBase::DataBaseURL() { return Data ? Data->GetUrl(kv_GateholdDataBase::URLType::DataBase) : ""; }

void kv_DataBase::FireUpdateData() {
    if (OnUpdateData.Count() > 0) OnUpdateData.Invoke(LocalUser);
}

// ---------------------------------------------------------------- sign-in

bool kv_DataBase::CheckAccessToken(const std::string& password) const {
    // With no stored digest there is nothing to compare against, so the check refuses. Otherwise
    // the input is derived with the stored salt and the same iteration count as in
    // SetCacheAccessToken; the two calls have to stay alike.
    if (password.empty() || tokenHash_.empty()) return false;
    return platform::PasswordHash::Same(
        platform::PasswordHash::Derive(password, tokenSalt_, platform::PasswordHash::kIterations), tokenHash_);
}

void kv_DataBase::SetCacheAccessToken(const std::string& password) {
    // The old digest goes first, so an empty password or a failed salt leaves no token instead of
    // the previous one.
    tokenSalt_.clear();
    tokenHash_.clear();
    if (password.empty()) return;
    tokenSalt_ = platform::PasswordHash::NewSalt();
    if (!tokenSalt_.empty())
        tokenHash_ = platform::PasswordHash::Derive(password, tokenSalt_, platform::PasswordHash::kIterations);
}

void kv_DataBase::OnPasswordChanged(const std::string& newPassword) {
    SetCacheAccessToken(newPassword);
    if (!Data || Data->rememberMeBehave != ORVO::Portek::RememberMeBehave::RememberSession) return;
    // The colon belongs to the match: for the user "ann" a stored "anna:..." is another account
    // and stays as it is.
    if (Data->RememberCredentials().starts_with(LocalUser.LoginName + ":"))
        Data->SetRememberCredentials(LocalUser.LoginName + ":" + newPassword);
}

void kv_DataBase::SetGuest() {
    LocalUser = LoginUserInfo{};
    isLogged_ = false;
    isGuest_ = true;
}

void kv_DataBase::OnLogin(const LoginUserInfo& info, const std::string& password) {
    LocalUser = info;
    // The projection starts from the balance the server reported; SubtractCoins checks against it,
    // not against LocalUser.Coins.
    projectedCoins_ = info.Coins;
    isLogged_ = true;
    isGuest_ = false;
    SetCacheAccessToken(password);
    // IsInvoking keeps a second sign-in from starting a second timer. The interval is at least 1,
    // so a setting of 0 or below cannot make the poll repeat without a pause.
    if (Data && Data->BanComprobationInMid && !IsInvoking("BanComprobation")) {
        const float every = static_cast<float>(std::max(1, Data->CheckBanEach));
        InvokeRepeating("BanComprobation", every, every);
    }
    if (!info.IsStaff()) return;
    kv_GameData* game = kv_GameData::Instance();
    if (!game) return;
    // A nick already in the team list ends the method here, which keeps repeated sign-ins from
    // adding duplicates.
    for (const GameTeamInfo& member : game->GameTeam)
        if (member.UserName == info.NickName) return;
    GameTeamInfo member;
    member.UserName = info.NickName;
    const bool admin = info.UserStatus == LoginUserInfo::Status::Admin;
    member.m_Role = admin ? GameTeamInfo::Role::Admin : GameTeamInfo::Role::Moderator;
    member.m_Color = admin ? engine::Color{1.f, 0.f, 0.f, 1.f} : engine::Color{0.f, 0.f, 1.f, 1.f};
    // No password entry: the lobby's staff password check never matches it.
    game->GameTeam.push_back(member);
    game->CurrentTeamUser = member;
}

void kv_DataBase::SignOut() {
    LocalUser = LoginUserInfo{};
    isLogged_ = false;
    isGuest_ = false;
    tokenSalt_.clear();
    tokenHash_.clear();
    // Waiting coin changes belong to the user who leaves; kept, they would be sent with the next
    // user's ID.
    coinSaves_.clear();
    projectedCoins_ = 0;
    CancelInvoke("BanComprobation");
    kv_GateholdDataBase::DeleteRememberCredentials();
}

// ---------------------------------------------------------------- statistics and time

void kv_DataBase::SaveData() {
    if (CanSave()) SendStatistics();
}

bool kv_DataBase::SaveData(int score, int kills, int deaths) {
    if (!CanSave()) return false;
    // The amounts enter LocalUser before the request is built, because the request is made from
    // that record. The true returned below means accepted for saving, not stored by the server.
    LocalUser.SetNewData(score, kills, deaths);
    SendStatistics();
    return true;
}

void kv_DataBase::SendStatistics() {
    ++TasksRunning;
    // A save during a running one sends nothing. Amounts added by SaveData stay in LocalUser,
    // where the next save picks them up.
    if (isSavingData) {
        --TasksRunning;
        return;
    }
    isSavingData = true;
    WebRequest().Send(Portek::SaveStatistics(LocalUser, Secret()), [this](const PortekResult& r) {
        if (r.isError()) r.PrintError();
        else if (r.WWW.body.find("success") != std::string::npos) {
            engine::Debug::Log("<color=green>User data save!</color>");
            FireUpdateData();
        } else engine::Debug::Log(r.WWW.body);
        // This runs for failed replies too. Left set, the flag would block later statistics saves,
        // and IsRunningTask would stay true without the decrement.
        isSavingData = false;
        --TasksRunning;
    });
}

void kv_DataBase::RecordTime() { StartPlayTime = engine::Time::realtimeSinceStartup(); }

void kv_DataBase::StopAndSaveTime() {
    // A start of 0 means that RecordTime has not run, so there is no span to measure.
    if (!CanSave() || StartPlayTime <= 0.f) return;
    const float now = engine::Time::realtimeSinceStartup();
    // The cast drops the fraction: a start at 100.0 and a stop at 160.5 give 60 seconds.
    const int seconds = static_cast<int>(now - StartPlayTime);
    // Counted once: the next save counts from here.
    StartPlayTime = now;
    if (seconds <= 0) return;
    ++TasksRunning;
    WebRequest().Send(Portek::AddPlayTime(LocalUser.LoginName, seconds, Secret()), [this, seconds](const PortekResult& r) {
        if (r.isError()) r.PrintError();
        else if (r.WWW.body.find("successpt") != std::string::npos) {
            // The total grows only once the server has confirmed, by the captured amount, since
            // StartPlayTime has already moved on.
            LocalUser.PlayTime += seconds;
            engine::Debug::Log("Save Time: " + std::to_string(seconds) + " Total Play Time: " +
                               kv_DataBaseUtils::TimeFormat(static_cast<float>(LocalUser.PlayTime)));
            FireUpdateData();
        } else engine::Debug::Log(r.WWW.body);
        --TasksRunning;
    });
}

// ---------------------------------------------------------------- coins

void kv_DataBase::SaveNewCoins(int newCoins) {
    if (newCoins <= 0 || !CanSave()) return;
    projectedCoins_ += newCoins;
    // The change is queued as a function of the balance, not as a finished total. With 100 coins,
    // a gain of 20 and a cost of 50 queued together send 120 and then 70; if the gain is refused,
    // the cost sends 50.
    QueueCoins({[newCoins](int current) { return std::optional<int>(current + newCoins); }, {}, {}});
}

bool kv_DataBase::SubtractCoins(int coins) {
    if (!CanSave()) return false;
    // The projection includes changes still in the queue, so two quick purchases cannot both spend
    // the same coins.
    if (projectedCoins_ - coins < 0) {
        engine::Debug::LogWarning("User wallet can't be negative, coins will not be saved!.");
        return false;
    }
    projectedCoins_ -= coins;
    // The balance is tested again at sending time, because an earlier gain may have failed. With
    // 10 coins and a queued gain of 20, a cost of 25 is accepted; if the gain is refused, 10 - 25
    // is negative and the cost is dropped.
    QueueCoins({[coins](int current) {
                    if (current - coins < 0) {
                        engine::Debug::LogWarning("User wallet can't be negative, coins will not be saved!.");
                        return std::optional<int>();
                    }
                    return std::optional<int>(current - coins);
                },
                {}, {}});
    return true;
}

void kv_DataBase::SavenAllCoins(int coins) {
    if (!CanSave()) return;
    projectedCoins_ = coins;
    // The current balance is ignored here: this sets an absolute total, whatever the saves before
    // it did.
    QueueCoins({[coins](int) { return std::optional<int>(coins); }, {}, {}});
}

void kv_DataBase::SetCoinPurchase(const ORVO::Portek::CoinPurchaseData& data, std::function<void(bool)> callback) {
    if (!CanSave()) {
        if (callback) callback(false);
        return;
    }
    projectedCoins_ += std::max(0, data.coins);
    // A purchase carries no total function, since the server works out the new balance and returns
    // it.
    QueueCoins({{}, std::move(callback), data});
}

void kv_DataBase::QueueCoins(CoinSave save) {
    coinSaves_.push_back(std::move(save));
    // While a save is running, its reply starts the next one; starting here as well would put two
    // requests in flight from the same balance.
    if (!coinSaveRunning_) NextCoinSave();
}

void kv_DataBase::NextCoinSave() {
    if (coinSaves_.empty() || !CanSave()) {
        coinSaveRunning_ = false;
        // With the queue drained, the projection returns to the confirmed balance, which removes
        // amounts of saves that failed or were dropped.
        projectedCoins_ = LocalUser.Coins;
        return;
    }
    CoinSave save = std::move(coinSaves_.front());
    coinSaves_.pop_front();
    coinSaveRunning_ = true;
    // Purchases must be handled before the total is asked for: their function is empty, and
    // calling it would throw.
    if (save.purchase) {
        WebRequest().Send(Portek::CoinPurchase(LocalUser.ID, *save.purchase, Secret()),
                          [this, done = std::move(save.done)](const PortekResult& r) {
                              r.Print();
                              bool ok = r.resultState == PortekResult::Status::Success;
                              if (ok) {
                                  // Text() has lost its leading "success", so a body of
                                  // "success350" yields 350. A reply without a readable number
                                  // counts as failed and leaves the balance alone.
                                  if (const auto coins = kv_DataBaseUtils::TryParseInt(r.Text())) {
                                      LocalUser.Coins = *coins;
                                      FireUpdateData();
                                  } else {
                                      engine::Debug::LogWarning("The coin purchase reply holds no coin total: " + r.Text());
                                      ok = false;
                                  }
                              }
                              if (done) done(ok);
                              NextCoinSave();
                          });
        return;
    }
    const auto total = save.total(LocalUser.Coins);
    // A dropped change sends no request, so no reply will continue the queue; it has to be moved
    // on here.
    if (!total) {
        NextCoinSave();
        return;
    }
    const int coins = *total;
    WebRequest().Send(Portek::SetCoins(LocalUser.ID, coins, Secret()), [this, coins](const PortekResult& r) {
        if (r.WWW.networkError) r.PrintError();
        else if (r.WWW.body.find("save") != std::string::npos) {
            // The balance changes only after the server's "save". After a refusal the next queued
            // change starts from the old value.
            LocalUser.Coins = coins;
            engine::Debug::Log("Player coins store successfully!");
            FireUpdateData();
        } else engine::Debug::Log(r.WWW.body);
        NextCoinSave();
    });
}

// ---------------------------------------------------------------- values

void kv_DataBase::SaveValue(const std::string& key, const std::string& value, std::function<void(bool)> callBack) {
    if (!CanSave()) {
        // The refusal is reported at once, before this method returns, while the other outcomes
        // arrive with the reply.
        if (callBack) callBack(false);
        return;
    }
    WebRequest().Send(Portek::SaveValue(LocalUser.ID, key, value, Secret()), [callBack](const PortekResult& r) {
        const bool ok = !r.isError() && r.isEqual("save");
        if (!ok) r.Print();
        if (callBack) callBack(ok);
    });
}

void kv_DataBase::SaveUserMetaData(std::function<void(bool)> callBack) {
    SaveValue("meta", LocalUser.metaData.ToString(), std::move(callBack));
}

std::string kv_DataBase::GetUserTokenComplete() const { return kv_DataBaseUtils::RequestHash(LocalUser.LoginName, Secret()); }

// ---------------------------------------------------------------- bans

void kv_DataBase::BanLocalUser(const std::string& reason) {
    if (!CanSave()) return;
    WebRequest().Send(Portek::BanUser(LocalUser.LoginName, reason, LocalUser.IP, Secret()), [this](const PortekResult& r) {
        if (r.isError()) r.PrintError();
        else if (r.WWW.body.find("success") != std::string::npos) {
            engine::Debug::Log("Banned");
            FireUpdateData();
        } else engine::Debug::Log(r.WWW.body);
        // Scene 0 is loaded after any reply, including a failed one.
        kv_DataBaseUtils::LoadLevel(0);
    });
}

void kv_DataBase::BanComprobation() {
    // SetGuest ends the sign-in without stopping the timer; the next tick does it here.
    if (!isLogged_) {
        CancelInvoke("BanComprobation");
        return;
    }
    WebRequest().Send(Portek::BanPoll(LocalUser.LoginName), [this](const PortekResult& r) {
        if (r.isError()) {
            r.PrintError();
            CancelInvoke("BanComprobation");
            return;
        }
        if (r.WWW.body.find("yes") != std::string::npos) {
            engine::Debug::Log("You're banned");
            // Signing out comes before the scene change, so scene 0 starts without the user and
            // without remembered credentials.
            SignOut();
            kv_DataBaseUtils::LoadLevel(0);
        }
    });
}
