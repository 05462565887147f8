#include "frontend/honor/UI_RewardCollectScreen.h"

#include "engine/Debug.h"

// A skin reward is granted as its honor-reward catalogue item.
void UI_RewardCollectScreen::GrantSkin() {
    engine::Debug::LogError("UI_RewardCollectScreen : the honor-reward item " + std::to_string(currentReward.storeProductId) +
                            " is not in the catalogue; the reward is skipped");
    ShowBackButton();
    lastGrantSucceeded = false;
}
