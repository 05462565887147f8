#pragma once
// The back end's ad placements and real-money receipts as its client library hands them
// over: placements with the views a player has left and the reward they grant, the ad
// activity reports, the reward of a watched video, and the validation of a phone store's
// receipt, which grants the bought catalogue item.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/BackendStore.h"

namespace platform::backend {

struct GetAdPlacementsRequest {
    std::string AppId;
    std::optional<std::string> PlacementName; // none: every placement of the app
};
struct AdPlacementDetails {
    std::string PlacementId;
    std::string PlacementName;
    std::optional<int> PlacementViewsRemaining; // none: no limit is set
    std::optional<double> PlacementViewsResetMinutes;
    std::string RewardAssetUrl;
    std::string RewardDescription;
    std::string RewardId;
    std::string RewardName;
};
struct GetAdPlacementsResult {
    std::vector<AdPlacementDetails> AdPlacements;
};

enum class AdActivity { Opened = 0, Closed = 1, Start = 2, End = 3 };
struct ReportAdActivityRequest {
    AdActivity Activity = AdActivity::Opened;
    std::string PlacementId;
    std::string RewardId;
};
struct RewardAdActivityRequest {
    std::string PlacementId;
    std::string RewardId;
};
struct RewardAdActivityResult {
    std::string AdActivityEventId;
    std::string PlacementId;
    std::string PlacementName;
    std::optional<int> PlacementViewsRemaining;
    // Currency code -> amount granted, in the placement's order.
    std::vector<std::pair<std::string, int>> GrantedVirtualCurrencies;
};

// The phone platform's receipt: the store's purchase data (JSON) and its Base64 signature.
struct ValidateGooglePlayPurchaseRequest {
    std::string CurrencyCode;
    int PurchasePrice = 0; // in cents
    std::string ReceiptJson;
    std::string Signature;
};
struct ValidateGooglePlayPurchaseResult {
    std::vector<ItemInstance> Items; // what the receipt granted
};

} // namespace platform::backend
