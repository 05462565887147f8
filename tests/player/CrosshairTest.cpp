// The kit crosshair: when it shows (never in the campaign), its looks and shot widening, the
// hit marker, the scene singleton, and the seams it binds.
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetRoom.h"
#include "platform/network/NetworkClient.h"
#include "player/PlayerTypes.h"
#include "player/kv_UCrosshair.h"

namespace {

// The tests build a crosshair hierarchy by hand in a freshly reset engine, call its entry points
// directly and read back visibility, widths and alpha. SetUp reloads the settings and switches
// networking to offline mode, which is what lets a test open a room of its own. Start-up
// visibility depends on the mode, so a test that needs a shooter mode opens its room before it
// builds the crosshair. Animation advances only when RunSeconds steps the engine in slices of 1/64
// s, a length that binary floats hold exactly.
constexpr float kStep = 1.f / 64.f;

class Crosshair : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        RegisterPlayerTypes();
        kv_GameData::Unload();
        ASSERT_TRUE(kv_GameData::Instance());
        platform::NetworkClient::SetOfflineMode(true);
        engine::Debug::ClearCapture();
    }
    void TearDown() override {
        // The campaign test and the settings test both end with the flag off, so it has to be put
        // back here for whichever test runs next.
        kv_GameData::Instance()->showCrosshair = true; // the loaded asset is shared
        kv_GameData::Unload();
        engine::Engine::Reset();
    }
    // A room of a shooter mode (outside a room the game runs the campaign mode).
    static void ShooterRoom() {
        // A failed ASSERT in a helper leaves only the helper: the property line is skipped, but
        // the calling test carries on in the campaign mode.
        ASSERT_TRUE(platform::NetworkClient::CreateRoom("Offline Room"));
        platform::NetworkClient::CurrentRoom()->SetCustomProperties({{PropertiesKeys::GameModeKey, std::string("TDM")}});
    }
    static engine::RectTransform* Widget(const std::string& name, engine::Transform* parent, glm::vec2 size) {
        auto* go = engine::Engine::Get().CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent, false);
        auto* rect = go->AddComponent<engine::RectTransform>();
        rect->sizeDelta = size;
        return rect;
    }
    kv_UCrosshair* Make(const std::string& name = "Crosshair") {
        auto& e = engine::Engine::Get();
        // The references are assigned after AddComponent, so they are all wired inside the build
        // bracket. Tests check visibility right after Make, without a step in between.
        e.BeginBuild();
        engine::RectTransform* root = Widget(name, nullptr, {1, 1});
        auto* c = root->gameObject()->AddComponent<kv_UCrosshair>();
        c->RootContent = Widget("Content", root->transform(), {1, 1});
        // Look 0 is 40 wide, and the size expectations in LooksAndShots are worked out from that
        // number.
        for (glm::vec2 size : {glm::vec2(40.f), glm::vec2(16.f), glm::vec2(30.f)})
            c->Crosshairs.emplace_back(Widget("Look", c->RootContent->transform(), size));
        c->HitMarkerRoot = Widget("HitMarker", root->transform(), {10, 10});
        // Holds the marker group of the latest Make only; a second Make replaces it.
        group = c->HitMarkerRoot->gameObject()->AddComponent<engine::CanvasGroup>();
        e.EndBuild();
        return c;
    }
    void RunSeconds(float s) {
        // Adding 0.5 rounds to the nearest whole step: 3 s gives 192 steps, and 1.2 s is 76.8
        // slices, so 77 steps or about 1.203 s.
        for (int i = 0; i < static_cast<int>(s / kStep + 0.5f); ++i) engine::Engine::Get().Step(kStep);
    }
    engine::CanvasGroup* group = nullptr;
};

TEST_F(Crosshair, InTheCampaignItNeverShows) {
    struct Case {
        bool showCrosshair;
        bool block;
    };
    // No room is opened, so each case runs in the campaign: setting on, setting on but blocked,
    // and setting off.
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}}) {
        kv_GameData::Instance()->showCrosshair = c.showCrosshair;
        kv_UCrosshair* cross = Make();
        EXPECT_FALSE(cross->IsContentVisible()) << "hidden from the start";
        cross->Block = c.block;
        cross->Show(true);
        EXPECT_FALSE(cross->IsContentVisible()) << c.showCrosshair << c.block;
        cross->ShowCrosshair(true);
        EXPECT_FALSE(cross->IsContentVisible());
        // Removed at once so the next case does not end up with two crosshairs in the scene.
        engine::Engine::Get().DestroyImmediate(cross->gameObject());
    }
}

TEST_F(Crosshair, OutsideTheCampaignShowFollowsTheSettingUnlessBlocked) {
    ShooterRoom();
    kv_UCrosshair* cross = Make();
    EXPECT_TRUE(cross->IsContentVisible()) << "shown at start with showCrosshair on";
    cross->Show(false);
    EXPECT_FALSE(cross->IsContentVisible());
    // The content is already hidden here, so a blocked Show(true) that slipped through would be
    // visible in the next check.
    cross->Block = true;
    cross->Show(true);
    EXPECT_FALSE(cross->IsContentVisible()) << "blocked: nothing happens";
    cross->Block = false;
    cross->Show(true);
    EXPECT_TRUE(cross->IsContentVisible());
    // The content is showing at this point, so Show(false) would hide it if the setting did not
    // make the call a no-op.
    kv_GameData::Instance()->showCrosshair = false;
    cross->Show(false);
    EXPECT_TRUE(cross->IsContentVisible()) << "with the setting off Show changes nothing";
}

TEST_F(Crosshair, LooksAndShots) {
    ShooterRoom();
    kv_UCrosshair* cross = Make();
    // No look is chosen yet and currentCross is -1, so both calls must return without using it as
    // an index.
    cross->OnFire();
    cross->OnAim(true);
    EXPECT_FALSE(cross->isAim) << "nothing without a chosen look";
    // One past the last index, as the three looks are 0 to 2. The request is logged and the choice
    // stays at -1.
    cross->Change(3);
    EXPECT_TRUE(engine::Debug::CapturedContains(kv_UCrosshair::BadLookLog));
    EXPECT_EQ(cross->currentCross, -1);
    cross->Change(1);
    EXPECT_EQ(cross->currentCross, 1);
    EXPECT_FALSE(cross->Crosshairs[0]->gameObject()->activeSelf());
    EXPECT_TRUE(cross->Crosshairs[1]->gameObject()->activeSelf());
    EXPECT_FALSE(cross->Crosshairs[2]->gameObject()->activeSelf());
    cross->Change(0);
    cross->OnFire();
    cross->OnFire(); // within OnFireScaleRate: no second widening
    // The widening shows immediately, before any step. Had the second shot counted as well, the
    // width would be above this single factor.
    EXPECT_FLOAT_EQ(cross->CurrentSize().x, 40.f * (1.f + kv_UCrosshair::FireWidening));
    RunSeconds(3.f);
    EXPECT_NEAR(cross->CurrentSize().x, 40.f, 0.1f) << "back to the look's size";
    cross->OnAim(true);
    cross->OnCrouch(true);
    RunSeconds(3.f);
    // Aiming scales the look's width first and crouching then takes off a fixed amount, so the
    // order of the two terms matters.
    EXPECT_NEAR(cross->CurrentSize().x, 40.f * kv_UCrosshair::AimScale - cross->OnCrouchReduce, 0.1f);
}

// There is no room here, so this also shows that the hit marker works in the campaign, where the
// crosshair itself stays hidden.
TEST_F(Crosshair, AHitRestartsTheMarker) {
    kv_UCrosshair* cross = Make();
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    cross->OnHit();
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_EQ(cross->HitMarkerSize(), glm::vec2(10.f));
    RunSeconds(0.5f);
    EXPECT_GT(cross->HitMarkerSize().x, 10.f);
    EXPECT_LT(group->alpha, 1.f);
    cross->OnHit(); // restarts from the start
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_EQ(cross->HitMarkerSize(), glm::vec2(10.f));
    RunSeconds(1.2f);
    EXPECT_GE(cross->hitDuration, 1.f);
    EXPECT_NEAR(group->alpha, 0.f, 1e-3f);
    // IncreaseAmount is the final width itself, not an amount added to the starting 10.
    EXPECT_NEAR(cross->HitMarkerSize().x, cross->IncreaseAmount, 0.5f);
    cross->Duration = 0.f;
    cross->OnHit();
    // Two steps are only about 0.03 s, so hitDuration cannot reach 1 by counting seconds; a zero
    // Duration has to finish the marker outright.
    RunSeconds(2 * kStep);
    EXPECT_GE(cross->hitDuration, 1.f) << "a marker without a length ends at once";
}

TEST_F(Crosshair, TheSceneSingletonAndItsSeams) {
    // Asked before anything is built, so the lookup finds an empty scene, logs that and returns
    // null.
    EXPECT_EQ(kv_UCrosshair::Instance(), nullptr);
    EXPECT_TRUE(engine::Debug::CapturedContains(kv_UCrosshair::NoneLog));
    kv_UCrosshair* first = Make("First");
    Make("Second");
    // With two in the scene the one built first wins and a log line reports the duplicate; both
    // interface lookups and the player hook must resolve to that same object.
    EXPECT_EQ(kv_UCrosshair::Instance(), first);
    EXPECT_TRUE(engine::Debug::CapturedContains(kv_UCrosshair::SeveralLog));
    EXPECT_EQ(FindImplementation<IMatchCrosshair>(), first);
    EXPECT_EQ(FindImplementation<ICrosshair>(), first);
    EXPECT_EQ(PlayerHooks::Crosshair(), first);
}

} // namespace
