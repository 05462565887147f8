#pragma once
// The hosted game back end as the game's services see it: one client interface with the
// calls they make. Every answer arrives later (never inside the call), on the main
// thread, through exactly one of the two callbacks -- or through neither, when the
// call was told never to answer. The embedded back end (EmbeddedBackend.h) implements it
// on SQLite; a remote client can implement it later without the services changing.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/backend/BackendRewards.h"
#include "platform/backend/BackendStore.h"

namespace platform::backend {

// Error codes of the back end (the real service has many more; these are the ones it sends here).
enum class ErrorCode : int {
    None = 0,
    ServiceUnavailable = 1123,
    InvalidParams = 1000,
    AccountNotFound = 1001,
    InvalidEmailOrPassword = 1142,
    EmailAddressNotAvailable = 1006,
    UsernameNotAvailable = 1009,
    LinkedAccountAlreadyClaimed = 1012,
    NotAuthenticated = 1074,
    ItemNotFound = 1047,
    InsufficientFunds = 1059,
    WrongVirtualCurrency = 1063,
    WrongPrice = 1064,
    CatalogNotFound = 1139,
    StoreNotFound = 1165,
    VirtualCurrencyNotFound = 1207,
    InvalidReceipt = 1021,
    ReceiptAlreadyUsed = 1022,
    AdPlacementNotFound = 1303,
    AllAdPlacementViewsAlreadyConsumed = 1304,
};

struct BackendError {
    std::string ErrorMessage;
    ErrorCode Error = ErrorCode::None;
    std::string ErrorDetails;
    // One line: code, message and details, for log lines.
    std::string GenerateErrorReport() const;
};

// The session of a signed-in player. Opaque to the game: it is handed back to calls
// that act on that account. Never logged.
struct AuthenticationContext {
    std::string PlayerId;
    std::string SessionTicket;
};

struct EntityKey {
    std::string Id;
    std::string Type;
};

struct LoginResult {
    std::string PlayerId;
    bool NewlyCreated = false;
    std::shared_ptr<const AuthenticationContext> Context;
    EntityKey Entity;
};

struct Empty {};

struct DeviceLoginRequest {
    std::string DeviceId;
    bool CreateAccount = false;
};
struct EmailLoginRequest {
    std::string Email;
    std::string Password;
    std::string TitleId;
};
struct AddUsernamePasswordRequest {
    std::string Email;
    std::string Password;
    std::string Username;
    std::shared_ptr<const AuthenticationContext> Context; // none: refused as not signed in
};
struct AddUsernamePasswordResult {
    std::string Username;
};
struct RecoveryEmailRequest {
    std::string Email;
    std::string EmailTemplateId;
    std::string TitleId;
};
struct LinkGoogleRequest {
    std::string ServerAuthCode;
    bool ForceLink = false;
};
struct LinkGameCenterRequest {
    std::string GameCenterId;
    bool ForceLink = false;
};
struct FacebookLoginRequest {
    std::string AccessToken;
    bool CreateAccount = false;
};
struct GetUserDataRequest {
    std::string PlayerId;                        // empty: the signed-in player
    std::optional<std::vector<std::string>> Keys; // none: every key
};
struct GetUserDataResult {
    std::map<std::string, std::string> Data;
};
struct UpdateUserDataRequest {
    std::map<std::string, std::string> Data;
};
struct UpdateUserDataResult {
    int DataVersion = 0;
};
struct GetTitleDataRequest {
    std::optional<std::vector<std::string>> Keys; // none: every key
};
struct GetTitleDataResult {
    std::optional<std::map<std::string, std::string>> Data;
};

// One telemetry event of a title player: its payload is name -> text or whole number, in order.
using TelemetryValue = std::variant<std::string, int>;
struct TelemetryEvent {
    EntityKey Entity;
    std::string EventNamespace;
    std::string Name;
    std::vector<std::pair<std::string, TelemetryValue>> Payload;
};
struct WriteEventsRequest {
    std::vector<TelemetryEvent> Events;
};
struct WriteEventsResult {
    std::vector<std::string> AssignedEventIds;
};
// The phone's push registration for the signed-in player; the token is never logged.
struct PushRegistrationRequest {
    std::string DeviceToken;
    bool SendPushNotificationConfirmation = false;
    std::string ConfirmationMessage;
};

template <class R>
using ResultCallback = std::function<void(const R&)>;
using ErrorCallback = std::function<void(const BackendError&)>;

// The calls, for fault switches and call records.
enum class Call {
    LoginWithDeviceId,
    LoginWithEmail,
    AddUsernamePassword,
    SendAccountRecoveryEmail,
    LinkGoogleAccount,
    LinkGameCenterAccount,
    LoginWithFacebook,
    GetUserData,
    UpdateUserData,
    GetTitleData,
    WriteTelemetryEvents,
    AndroidDevicePushNotificationRegistration,
    GetCatalogItems,
    GetStoreItems,
    GetUserInventory,
    PurchaseItem,
    AddUserVirtualCurrency,
    SubtractUserVirtualCurrency,
    GetAdPlacements,
    ReportAdActivity,
    RewardAdActivity,
    ValidateGooglePlayPurchase,
};
const char* CallName(Call call);

class IBackendClient {
public:
    virtual ~IBackendClient() = default;

    virtual void LoginWithDeviceId(const DeviceLoginRequest& request, ResultCallback<LoginResult> onResult,
                                   ErrorCallback onError) = 0;
    virtual void LoginWithEmail(const EmailLoginRequest& request, ResultCallback<LoginResult> onResult,
                                ErrorCallback onError) = 0;
    virtual void AddUsernamePassword(const AddUsernamePasswordRequest& request,
                                     ResultCallback<AddUsernamePasswordResult> onResult, ErrorCallback onError) = 0;
    virtual void SendAccountRecoveryEmail(const RecoveryEmailRequest& request, ResultCallback<Empty> onResult,
                                          ErrorCallback onError) = 0;
    // Links act on the client's signed-in account (the last device or social login).
    virtual void LinkGoogleAccount(const LinkGoogleRequest& request, ResultCallback<Empty> onResult,
                                   ErrorCallback onError) = 0;
    virtual void LinkGameCenterAccount(const LinkGameCenterRequest& request, ResultCallback<Empty> onResult,
                                       ErrorCallback onError) = 0;
    virtual void LoginWithFacebook(const FacebookLoginRequest& request, ResultCallback<LoginResult> onResult,
                                   ErrorCallback onError) = 0;
    virtual void GetUserData(const GetUserDataRequest& request, ResultCallback<GetUserDataResult> onResult,
                             ErrorCallback onError) = 0;
    // Writes for the signed-in player.
    virtual void UpdateUserData(const UpdateUserDataRequest& request, ResultCallback<UpdateUserDataResult> onResult,
                                ErrorCallback onError) = 0;
    virtual void GetTitleData(const GetTitleDataRequest& request, ResultCallback<GetTitleDataResult> onResult,
                              ErrorCallback onError) = 0;
    virtual void WriteTelemetryEvents(const WriteEventsRequest& request, ResultCallback<WriteEventsResult> onResult,
                                      ErrorCallback onError) = 0;
    // For the signed-in player.
    virtual void AndroidDevicePushNotificationRegistration(const PushRegistrationRequest& request,
                                                           ResultCallback<Empty> onResult, ErrorCallback onError) = 0;

    // The item economy (BackendStore.h). Catalogues and stores need a signed-in player as
    // the other reads do; inventory, purchases and balances are the signed-in player's.
    virtual void GetCatalogItems(const GetCatalogItemsRequest& request, ResultCallback<GetCatalogItemsResult> onResult,
                                 ErrorCallback onError) = 0;
    virtual void GetStoreItems(const GetStoreItemsRequest& request, ResultCallback<GetStoreItemsResult> onResult,
                               ErrorCallback onError) = 0;
    virtual void GetUserInventory(const GetUserInventoryRequest& request,
                                  ResultCallback<GetUserInventoryResult> onResult, ErrorCallback onError) = 0;
    virtual void PurchaseItem(const PurchaseItemRequest& request, ResultCallback<PurchaseItemResult> onResult,
                              ErrorCallback onError) = 0;
    virtual void AddUserVirtualCurrency(const AddUserVirtualCurrencyRequest& request,
                                        ResultCallback<ModifyUserVirtualCurrencyResult> onResult,
                                        ErrorCallback onError) = 0;
    virtual void SubtractUserVirtualCurrency(const SubtractUserVirtualCurrencyRequest& request,
                                             ResultCallback<ModifyUserVirtualCurrencyResult> onResult,
                                             ErrorCallback onError) = 0;

    // Ad placements and receipts (BackendRewards.h), for the signed-in player. A reward
    // grants the placement's currencies and uses up one view; a receipt is refused unless
    // its signature is the store's and its purchase token was never validated before.
    virtual void GetAdPlacements(const GetAdPlacementsRequest& request, ResultCallback<GetAdPlacementsResult> onResult,
                                 ErrorCallback onError) = 0;
    virtual void ReportAdActivity(const ReportAdActivityRequest& request, ResultCallback<Empty> onResult,
                                  ErrorCallback onError) = 0;
    virtual void RewardAdActivity(const RewardAdActivityRequest& request,
                                  ResultCallback<RewardAdActivityResult> onResult, ErrorCallback onError) = 0;
    virtual void ValidateGooglePlayPurchase(const ValidateGooglePlayPurchaseRequest& request,
                                            ResultCallback<ValidateGooglePlayPurchaseResult> onResult,
                                            ErrorCallback onError) = 0;
};

// The client the game's services use. None until the main job (or a test) sets one.
std::shared_ptr<IBackendClient> Client();
void SetClient(std::shared_ptr<IBackendClient> client);

} // namespace platform::backend
