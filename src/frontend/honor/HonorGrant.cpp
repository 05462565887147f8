#include <algorithm>

#include "engine/Debug.h"
#include "frontend/honor/UI_RewardCollectScreen.h"
#include "frontend/store/Arsenal.h"

const ArsenalItem* UI_RewardCollectScreen::GetArsenalItemWithId(int itemId) const {
    const Arsenal* catalogue = arsenal.get();
    if (!catalogue) return nullptr;
    const auto it = std::find_if(catalogue->HonorItems.begin(), catalogue->HonorItems.end(),
                                 [&](const ArsenalItem& item) { return item.ItemId == itemId; });
    return it == catalogue->HonorItems.end() ? nullptr : &*it;
}

// A skin reward is granted as its honor-reward catalogue item, at price 0. One that is not
// in the catalogue cannot be granted: its back button shows at once, the reward stays to
// collect and the road goes on.
void UI_RewardCollectScreen::GrantSkin() {
    const ArsenalItem* item = GetArsenalItemWithId(currentReward.storeProductId);
    if (!item) {
        engine::Debug::LogError("UI_RewardCollectScreen : the honor-reward item " + std::to_string(currentReward.storeProductId) +
                                " is not in the catalogue; the reward is skipped");
        ShowBackButton();
        lastGrantSucceeded = false;
        return;
    }
    // An answer that comes after the screen moved on to another reward is not this one's.
    const int serial = grantSerial_;
    arsenal->FakePurchaseItemWithCallback(*item, [self = engine::Ref<UI_RewardCollectScreen>(this), serial](
                                                     bool status, const std::string& data) {
        if (UI_RewardCollectScreen* screen = self.get(); screen && screen->grantSerial_ == serial)
            screen->OnRewardCollectionByFakePurchaseOver(status, data);
    });
}
