// The honor road's grants against the real catalogue: the embedded back end behind the
// facade and the Arsenal, a skin granted as its zero-price honor item, a failed grant that
// leaves the reward to collect (offered again on the next showing), currency sent at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "engine/EngineTypes.h"
#include "engine/SceneLoader.h"
#include "framework/settings/kv_GameData.h"
#include "frontend/honor/HonorRewardIcon.h"
#include "frontend/honor/HonorRoadManager.h"
#include "frontend/honor/HonorTypes.h"
#include "frontend/honor/UI_RewardCollectScreen.h"
#include "frontend/hud/HudTypes.h"
#include "platform/backend/EmbeddedBackend.h"
#include "support/SceneBuild.h"

namespace {

namespace ps = Velqo::Framework::PlatformServices;
using platform::backend::Call;
using platform::backend::Fault;

// Skins carry a store item and an amount of 0, while currency carries an amount and item 0. The
// caller has to pass the pair that fits the type.
PlayerReward Reward(int id, RewardType type, int item, int amount, const std::string& name) {
    PlayerReward r;
    r.honorRewardId = id;
    r.rwardType = type;
    r.storeProductId = item;
    r.rewardValue = amount;
    r.itemName = name;
    return r;
}

class HonorGrants : public frontend_test::FrontendFixture {
protected:
    // The types are registered before the template is built, since the scene data names its
    // components by type. The road is put in place before the sign-in, so it is ready when the
    // first test step runs.
    void SetUp() override {
        FrontendFixture::SetUp();
        engine::RegisterEngineTypes();
        RegisterSettingsTypes();
        RegisterHonorTypes();
        const auto errors = testsupport::BuildInActiveScene(engine::Json::parse(R"({"objects": [{"template": "HonorRoadUI"}]})"),
                                                            "honor-grants.json");
        // A fatal failure in SetUp makes gtest skip the test body, so the pointers taken below are
        // not used when the build went wrong.
        ASSERT_TRUE(errors.empty()) << errors.front();
        manager = engine::FindObjectOfType<HonorRoadManager>(true);
        ASSERT_NE(manager, nullptr);
        screen = manager->rewardScreen.get();
        auto road = std::make_shared<HonorRoadSO>();
        HonorNode node;
        // The node needs 10 honor and the test's level yields 25, so its three rewards become
        // ready together and are offered in this order.
        node.HonorValue = 10.f;
        node.rewards = {Reward(1, RewardType::SKIN_UNLOCK, 41, 0, "Honor club"),
                        Reward(2, RewardType::CHARACTER_SKIN_UNLOCK, 40, 0, "Honor pipe"),
                        Reward(3, RewardType::SOFT_CURRENCY, 0, 7, "Diamonds")};
        road->honorNodes = {node};
        manager->road = road;
        SignIn();
        // The item numbers have to match those in the rewards above, because a skin is granted by
        // buying the item with that number.
        ASSERT_EQ(Ids(arsenal->HonorItems), (std::vector<int>{41, 40}));
    }
    bool Shown(const engine::GameObject* go) const { return go && go->activeInHierarchy(); }
    // Steps until a reward screen's back button or the road's continue button shows.
    std::string NextScreen() {
        const bool up = FramesUntil([&] { return Shown(screen->backButton.get()) || Shown(manager->continueButton.get()); }, 900);
        EXPECT_TRUE(up);
        // The back button takes precedence. An empty name means that the road has come to its
        // continue button with no reward on screen.
        return Shown(screen->backButton.get()) ? screen->nameText->text : std::string();
    }
    // The fallback text keeps a key with no value apart from one stored as an empty string.
    std::string Stored(const std::string& key) { return facade->GetUserData(key).value_or("(none)"); }
    int Balance(const std::string& code) {
        for (const auto& c : facade->GetService<ps::ICurrencyService>()->GetCurrentCurrencies())
            if (c.Type == code) return c.Value;
        // A currency missing from the list gives -1, which cannot be mistaken for a balance of 0.
        return -1;
    }

    // Both pointers are borrowed from objects in the scene, so the fixture does not delete them.
    HonorRoadManager* manager = nullptr;
    UI_RewardCollectScreen* screen = nullptr;
};

TEST_F(HonorGrants, SkinsAreGrantedAsHonorItemsAndAFailedGrantIsOfferedAgainNextTime) {
    // The fault must be in place before the level's score is added, because that call starts the
    // road and with it the first purchase.
    backend->SetFault(Call::PurchaseItem, Fault::Fail("store down"));
    manager->AddUpScoreAndShowUI(1000.f); // 25 honor
    EXPECT_EQ(NextScreen(), "Honor club");
    EXPECT_EQ(screen->lastGrantSucceeded, false);
    EXPECT_GE(LogIndex("HonorRoadPurchaseFail"), 0);
    // The fault is lifted before the screen is closed, as closing it sets off the next grant. In
    // the other order the second skin could fail as well.
    backend->ClearFaults();
    manager->CallMethod("OnCloseRewardScreen");
    EXPECT_FALSE(Shown(screen->backButton.get())) << "the next grant is on its way";
    EXPECT_EQ(NextScreen(), "Honor pipe");
    EXPECT_EQ(screen->lastGrantSucceeded, true);
    EXPECT_TRUE(Shown(screen->characterPicture->gameObject())) << "a character skin shows its preview";
    EXPECT_GE(LogIndex("HonorRoadPurchasesuccess"), 0);
    manager->CallMethod("OnCloseRewardScreen");
    // The balance is read before the frames that bring up the currency reward, so the 7 diamonds
    // can be measured against it.
    const int diamonds = Balance("DI");
    EXPECT_EQ(NextScreen(), "Diamonds");
    EXPECT_EQ(Stored("HNR_3_IsCollected"), "true") << "currency is marked as it is sent";
    manager->CallMethod("OnCloseRewardScreen");
    EXPECT_EQ(NextScreen(), "") << "nothing untried is left: continue";
    // The reward is marked as collected before the back end has answered, so the balance needs
    // some more frames to follow. The wait gives no verdict itself; the check after it does.
    FramesUntil([&] { return Balance("DI") == diamonds + 7; });
    EXPECT_EQ(Balance("DI"), diamonds + 7);
    EXPECT_EQ(Stored("HNR_1_IsCollected"), "") << "the failed skin is not collected";
    EXPECT_EQ(Stored("HNR_2_IsCollected"), "true");
    EXPECT_EQ(Stored("PLAYER_HONOR_VALUE"), "25");

    // The next showing (from the menu, where continue stays up) offers the failed one
    // again, and now it is granted.
    manager->ShowHonorRoadUI();
    // NextScreen would not do here: it also stops at the continue button, which is already up, and
    // would return before the reward screen appears.
    EXPECT_TRUE(FramesUntil([&] { return Shown(screen->backButton.get()); }, 900));
    EXPECT_EQ(screen->nameText->text, "Honor club");
    EXPECT_EQ(screen->lastGrantSucceeded, true);
    manager->CallMethod("OnCloseRewardScreen");
    EXPECT_EQ(NextScreen(), "");
    EXPECT_EQ(Stored("HNR_1_IsCollected"), "true");
}

} // namespace
