#pragma once
// The embedded back end: answers the client interface from one SQLite file in the data
// directory ("backend.sqlite", beside the preferences), with bound parameters only.
// Every SQLite failure is checked: a call whose statement fails answers with an error
// naming the statement and SQLite's message. A file that is not a database, is damaged,
// or holds one of the tables in another shape (a column missing, another key) is
// reported, moved aside to "backend.sqlite.corrupt-<n>" (with its WAL) and replaced by a
// new, empty back end, as the preferences do.
//
// Accounts are found by device id (made on first login when asked to), by e-mail (the
// password is kept only as a salted PBKDF2-HMAC-SHA256 hash) and by social identity.
// Social tokens and codes are never stored: the identity is a SHA-256 digest of what the
// provider handed over. Per-player data is text; title data is seeded from
// data/backend/title-data.json (keys missing from the file are added at every open;
// values already stored are kept). Recovery mails are recorded, not sent. Telemetry is an
// append-only table; each player's latest push registration is kept (the token is needed
// to reach the phone, so it is stored as sent, and never logged).
//
// Tests: every call has a fault switch (fail with message, code and details, or never
// answer) and is counted.
//
// The item economy (EmbeddedBackendStore.cpp): catalogues by version, one per
// data/backend/catalog*.json ("CatalogVersion" "" is the title's primary catalogue), the
// stores of stores.json, virtual currencies with their starting balances from
// currencies.json, all replaced from the files at every open; each player's owned item
// instances and balances, kept.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/BackendClient.h"

struct sqlite3;

namespace platform::backend {

struct Fault {
    enum class Mode { None, Fail, NeverAnswer };
    Mode mode = Mode::None;
    std::string message = "Service unavailable";
    ErrorCode code = ErrorCode::ServiceUnavailable;
    std::string details;

    static Fault Fail(std::string message, ErrorCode code = ErrorCode::ServiceUnavailable, std::string details = "") {
        return {Mode::Fail, std::move(message), code, std::move(details)};
    }
    static Fault NeverAnswer() { return {Mode::NeverAnswer, "", ErrorCode::None, ""}; }
};

struct RecoveryMail {
    std::string email;
    std::string templateId;
};

struct StoredTelemetry {
    std::string entityId, entityType, eventNamespace, name;
    std::string payloadJson; // the payload as a JSON object, members in the order sent
};

struct PushRegistration {
    std::string playerId, deviceToken, confirmationMessage;
    bool confirmationRequested = false;
};

class EmbeddedBackend : public IBackendClient, public std::enable_shared_from_this<EmbeddedBackend> {
public:
    static constexpr const char* kFileName = "backend.sqlite";
    static constexpr const char* kTitleDataSeed = "title-data.json";
    // The item economy's seeds (EmbeddedBackendStore.cpp): catalogues, stores, currencies.
    static constexpr const char* kCatalogSeed = "catalog.json"; // the catalogue "Arsenal"
    static constexpr const char* kStoresSeed = "stores.json";
    static constexpr const char* kCurrenciesSeed = "currencies.json";
    // The ad placements' seed (EmbeddedBackendAds.cpp).
    static constexpr const char* kAdsSeed = "ads.json";

    // Opens (or makes) dataDir/backend.sqlite and seeds title data from seedDir's
    // title-data.json when there is one. Null, with the reason logged, when the data
    // directory or the file cannot be used, or seeding fails in the store.
    // The reason of a failure is also in `error` when given.
    static std::shared_ptr<EmbeddedBackend> Open(const std::filesystem::path& dataDir,
                                                 const std::filesystem::path& seedDir, std::string* error = nullptr);
    ~EmbeddedBackend() override;
    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    void LoginWithDeviceId(const DeviceLoginRequest& request, ResultCallback<LoginResult> onResult,
                           ErrorCallback onError) override;
    void LoginWithEmail(const EmailLoginRequest& request, ResultCallback<LoginResult> onResult,
                        ErrorCallback onError) override;
    void AddUsernamePassword(const AddUsernamePasswordRequest& request,
                             ResultCallback<AddUsernamePasswordResult> onResult, ErrorCallback onError) override;
    void SendAccountRecoveryEmail(const RecoveryEmailRequest& request, ResultCallback<Empty> onResult,
                                  ErrorCallback onError) override;
    void LinkGoogleAccount(const LinkGoogleRequest& request, ResultCallback<Empty> onResult,
                           ErrorCallback onError) override;
    void LinkGameCenterAccount(const LinkGameCenterRequest& request, ResultCallback<Empty> onResult,
                               ErrorCallback onError) override;
    void LoginWithFacebook(const FacebookLoginRequest& request, ResultCallback<LoginResult> onResult,
                           ErrorCallback onError) override;
    void GetUserData(const GetUserDataRequest& request, ResultCallback<GetUserDataResult> onResult,
                     ErrorCallback onError) override;
    void UpdateUserData(const UpdateUserDataRequest& request, ResultCallback<UpdateUserDataResult> onResult,
                        ErrorCallback onError) override;
    void GetTitleData(const GetTitleDataRequest& request, ResultCallback<GetTitleDataResult> onResult,
                      ErrorCallback onError) override;
    void WriteTelemetryEvents(const WriteEventsRequest& request, ResultCallback<WriteEventsResult> onResult,
                              ErrorCallback onError) override;
    void AndroidDevicePushNotificationRegistration(const PushRegistrationRequest& request,
                                                   ResultCallback<Empty> onResult, ErrorCallback onError) override;
    void GetCatalogItems(const GetCatalogItemsRequest& request, ResultCallback<GetCatalogItemsResult> onResult,
                         ErrorCallback onError) override;
    void GetStoreItems(const GetStoreItemsRequest& request, ResultCallback<GetStoreItemsResult> onResult,
                       ErrorCallback onError) override;
    void GetUserInventory(const GetUserInventoryRequest& request, ResultCallback<GetUserInventoryResult> onResult,
                          ErrorCallback onError) override;
    void PurchaseItem(const PurchaseItemRequest& request, ResultCallback<PurchaseItemResult> onResult,
                      ErrorCallback onError) override;
    void AddUserVirtualCurrency(const AddUserVirtualCurrencyRequest& request,
                                ResultCallback<ModifyUserVirtualCurrencyResult> onResult,
                                ErrorCallback onError) override;
    void SubtractUserVirtualCurrency(const SubtractUserVirtualCurrencyRequest& request,
                                     ResultCallback<ModifyUserVirtualCurrencyResult> onResult,
                                     ErrorCallback onError) override;
    void GetAdPlacements(const GetAdPlacementsRequest& request, ResultCallback<GetAdPlacementsResult> onResult,
                         ErrorCallback onError) override;
    void ReportAdActivity(const ReportAdActivityRequest& request, ResultCallback<Empty> onResult,
                          ErrorCallback onError) override;
    void RewardAdActivity(const RewardAdActivityRequest& request, ResultCallback<RewardAdActivityResult> onResult,
                          ErrorCallback onError) override;
    void ValidateGooglePlayPurchase(const ValidateGooglePlayPurchaseRequest& request,
                                    ResultCallback<ValidateGooglePlayPurchaseResult> onResult,
                                    ErrorCallback onError) override;

    // test controls
    void SetFault(Call call, Fault fault);
    void ClearFaults();
    int CallCount(Call call) const;
    // Writes a title value directly (operators' console); false, logged, when the store fails.
    bool SetTitleData(const std::string& key, const std::string& value);
    bool RemoveTitleData(const std::string& key);
    std::vector<RecoveryMail> RecoveryMails() const;
    // Every telemetry event stored, in order; every player's push registration.
    std::vector<StoredTelemetry> Telemetry() const;
    std::vector<PushRegistration> PushRegistrations() const;
    // The player the client is signed in as, "" when none.
    std::string SignedInPlayerId() const;
    // Gives the signed-in player one instance of a catalogue item, as a grant outside a
    // purchase (price 0, no currency); false, logged, when there is no player or no such item.
    bool GrantItem(const std::string& catalogVersion, const std::string& itemId);
    const std::filesystem::path& file() const { return file_; }
    // The phone store's public key (PEM) that receipts are verified against: a setting.
    // Without one every receipt is refused as not verifiable.
    void SetReceiptPublicKey(std::string pem) {
        receiptPublicKey_ = std::move(pem);
        receiptKeySource_ = nullptr;
    }
    // The same, asked of `source` at the first receipt checked (the store makes its key pair
    // only when it is first needed, and most runs buy nothing).
    void SetReceiptPublicKeySource(std::function<std::string()> source) {
        receiptPublicKey_.clear();
        receiptKeySource_ = std::move(source);
    }
    // Every ad activity reported, as "<activity> <placement id> <reward id>", in order.
    std::vector<std::string> AdActivities() const;

private:
    explicit EmbeddedBackend(sqlite3* db, std::filesystem::path file);

    struct Outcome;
    // Counts the call, applies its fault switch, and queues `answer` (run on a later frame)
    // when the call is to be answered normally.
    template <class R>
    void Answer(Call call, std::function<Outcome(R&)> work, ResultCallback<R> onResult, ErrorCallback onError);

    // Rolls back the write in progress, if any.
    void RollBack();
    // Rolls back the open write and answers with the store's failure (logged once).
    Outcome AbortWrite(const std::string& why);
    Outcome DoDeviceLogin(const DeviceLoginRequest& request, LoginResult& out);
    Outcome DoEmailLogin(const EmailLoginRequest& request, LoginResult& out);
    Outcome DoAddUsernamePassword(const AddUsernamePasswordRequest& request, AddUsernamePasswordResult& out);
    Outcome DoLink(const std::string& provider, const std::string& identity, bool forceLink);
    Outcome DoFacebookLogin(const FacebookLoginRequest& request, LoginResult& out);

    // False, with the reason in `error`, when the store fails; a seed file that cannot be
    // read is logged and leaves the stored title data as it is.
    bool SeedTitleData(const std::filesystem::path& seedFile, std::string& error);
    // A seed's store failure: rolls back the open write, says why in `error`, answers false.
    bool SeedFailed(const char* what, const std::string& why, std::string& error);
    // Replaces the catalogues and stores the seed files name and sets the currencies they
    // list (EmbeddedBackendStore.cpp). Entries that are not well formed are logged and
    // left out; a file that cannot be read leaves what is stored. False only when the store fails.
    bool SeedStore(const std::filesystem::path& seedDir, std::string& error);
    // Gives every currency the player has no balance in yet its initial deposit.
    Outcome OpenBalances(const std::string& playerId);
    Outcome Grant(const std::string& playerId, const std::string& catalogVersion, const std::string& itemId,
                  const std::string& currency, int price, ItemInstance& out);
    Outcome DoPurchase(const PurchaseItemRequest& request, PurchaseItemResult& out);
    // The ad placements of ads.json (EmbeddedBackendAds.cpp); false only when the store fails.
    bool SeedAds(const std::filesystem::path& seedDir, std::string& error);
    Outcome DoRewardAd(const RewardAdActivityRequest& request, RewardAdActivityResult& out);
    Outcome DoValidateReceipt(const ValidateGooglePlayPurchaseRequest& request, ValidateGooglePlayPurchaseResult& out);
    Outcome DoModifyCurrency(const std::string& code, int amount, bool add, ModifyUserVirtualCurrencyResult& out);
    // The first column of the first row ("" when there is none) into `player`.
    Outcome FindPlayer(const char* sql, const std::string& value, std::string& player);
    Outcome CreatePlayer(const std::string& deviceId, std::string& player);
    void StartSession(const std::string& playerId, bool created, LoginResult& out);
    bool ValidSession(const std::shared_ptr<const AuthenticationContext>& context) const;

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::map<Call, Fault> faults_;
    std::map<Call, int> counts_;
    // session ticket -> player id
    std::map<std::string, std::string> sessions_;
    std::string signedIn_;
    std::string receiptPublicKey_;
    std::function<std::string()> receiptKeySource_;
};

} // namespace platform::backend
