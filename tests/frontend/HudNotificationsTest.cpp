// The HUD bank: the notification queue (upper-cased, de-duplicated, one at a time, its
// timings), the weapon state texts and the low-health vignette's pulse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "frontend/hud/kv_PlayerUIBank.h"
#include "player/kv_Gun.h"

namespace {

// References are paths from the scene's root object. The gradient runs from red at 0 to green at
// 1, so an ammo fraction gives a colour the tests can predict. The vignette starts red with alpha
// 0, which lets its test see that the pulse touches alpha alone.
constexpr const char* BankScene = R"({"objects": [
  {"name": "Bank", "components": [{"type": "kv_PlayerUIBank",
      "NotificationBar": {"ref": "Bank/Bar"}, "RedVignette": {"ref": "Bank/Vignette"},
      "AmmoText": {"ref": "Bank/Ammo"}, "ClipText": {"ref": "Bank/Clips"},
      "AmmoTextColorGradient": {"colorKeys": [{"color": [1, 0, 0, 1], "time": 0}, {"color": [0, 1, 0, 1], "time": 1}]}}],
   "children": [
     {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Image"}],
      "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
     {"name": "Vignette", "components": [{"type": "Image", "color": [1, 0, 0, 0]}]},
     {"name": "Ammo", "components": [{"type": "Text"}]},
     {"name": "Clips", "components": [{"type": "Text"}]}]}]})";

class Bank : public hudtest::HudFixture {
protected:
    // The base SetUp has to run first, because Build can only create component types that are
    // already registered. A fatal failure here keeps the test body from running, so tests may use
    // the bank pointer unchecked. The one frame lets the bank start up before anything is pushed.
    void SetUp() override {
        HudFixture::SetUp();
        Build(BankScene);
        bank = engine::FindObjectOfType<kv_PlayerUIBank>();
        ASSERT_NE(bank, nullptr);
        Frames(1);
    }
    engine::GameObject* bar() const { return bank->NotificationBar.get(); }
    bool BarShown() const { return bar()->activeSelf(); }
    // The texts shown, one entry per showing, while stepping `seconds`.
    std::vector<std::string> Shown(float seconds) {
        std::vector<std::string> shown;
        bool was = false;
        // The bar is sampled after each frame and a showing counts when it turns from hidden to
        // shown. Two messages in a row are therefore counted as two only if the bar is seen hidden
        // for at least one frame between them.
        for (float t = 0.f; t < seconds; t += 1.f / 60.f) {
            Frames(1);
            if (BarShown() && !was) shown.push_back(bank->ShownNotification());
            was = BarShown();
        }
        return shown;
    }
    // Seconds from now until the bar is hidden again.
    float SecondsShown() {
        // The wait for the bar to appear is not part of the result. The 20 s limit below is what
        // comes back if the bar never hides, which fails the callers' range checks.
        RunUntil([&] { return BarShown(); }, 1.f);
        return RunUntil([&] { return !BarShown(); }, 20.f);
    }
    kv_PlayerUIBank* bank = nullptr;
};

TEST_F(Bank, MessagesAreUpperCasedWithTheirRichTextTagsKept) {
    struct Case {
        const char* pushed;
        const char* shown;
    };
    // Known tags keep the letter case they were pushed with, whether lower or upper, while the
    // text around them is raised. A lone less-than sign or an unknown tag counts as plain text and
    // is raised too.
    const std::vector<Case> cases = {
        {"Health Recovered", "HEALTH RECOVERED"},
        {"<size=35>Checkpoint Reached.</size>\nYour Progress Has Been Saved At Campsite-3.",
         "<size=35>CHECKPOINT REACHED.</size>\nYOUR PROGRESS HAS BEEN SAVED AT CAMPSITE-3."},
        {"<B>bold</B> and <color=#ff0000>red</COLOR>", "<B>BOLD</B> AND <color=#ff0000>RED</COLOR>"},
        {"a < b and <unknown> tag", "A < B AND <UNKNOWN> TAG"},
    };
    for (const Case& c : cases) {
        // No frame runs in this loop, so the message is still waiting in the queue when it is
        // read. Clearing the queue keeps the expected size at 1 for each case.
        bank->PushNotification(c.pushed, true);
        ASSERT_EQ(bank->messages.size(), 1u);
        EXPECT_EQ(bank->messages.back(), c.shown);
        bank->messages.clear();
    }
}

TEST_F(Bank, RepeatsAreDroppedUnlessStackedAndOneMessageShowsAtATime) {
    const std::string checkpoint = "<size=35>Checkpoint Reached.</size>\nSaved.";
    bank->PushNotification(checkpoint, false);
    bank->PushNotification(checkpoint, false);
    // A checkpoint message takes about 5.4 s from opening to closing, so 12 s leaves room for a
    // second showing to be seen if the repeat had been queued.
    EXPECT_EQ(Shown(12.f).size(), 1u) << "pushed twice quickly without stacking: shown once";

    bank->PushNotification(checkpoint, true);
    bank->PushNotification(checkpoint, true);
    bank->PushNotification("Second", true);
    const std::string upper = "<size=35>CHECKPOINT REACHED.</size>\nSAVED.";
    // Two checkpoints and a plain message need about 5.4 + 5.4 + 3.4 = 14.2 s, which fits in the
    // 20 s watched.
    EXPECT_EQ(Shown(20.f), (std::vector<std::string>{upper, upper, "SECOND"})) << "stacked: queued in order";
}

TEST_F(Bank, AMessageOnTheBarIsDroppedButShownAgainOnceTheBarClosed) {
    bank->PushNotification("Loadout is full.", false);
    // These frames move the message from the queue to the bar, so the next push is compared with
    // the text on show. It differs only in its first letter's case and still counts as the same
    // text.
    Frames(5);
    ASSERT_TRUE(BarShown());
    bank->PushNotification("loadout is full.", false);
    EXPECT_TRUE(bank->messages.empty()) << "the same text is on the bar";
    RunUntil([&] { return !BarShown(); }, 10.f);
    bank->PushNotification("Loadout is full.", false);
    EXPECT_EQ(bank->messages.size(), 1u);
}

TEST_F(Bank, TheBarHoldsThreeSecondsOrFiveForACheckpointAndScalesOnRealTime) {
    bank->PushNotification("Health Recovered", false);
    // The 3 s hold plus about 0.4 s for the bar to open and close.
    EXPECT_NEAR(SecondsShown(), 3.4f, 0.1f);
    // The longer hold is chosen even though the word is pushed in lower case.
    bank->PushNotification("<size=35>checkpoint reached.</size> Saved", false);
    EXPECT_NEAR(SecondsShown(), 5.4f, 0.1f);

    // With the game frozen the bar still grows to full size, and then waits.
    engine::Time::SetTimeScale(0.f);
    bank->PushNotification("Paused", false);
    // Twenty frames are a third of a second of real time, enough for the bar to reach full size
    // although game time stands still.
    Frames(20);
    ASSERT_TRUE(BarShown());
    EXPECT_FLOAT_EQ(static_cast<const glm::vec3&>(bar()->transform()->localScale).x, 1.f);
    // Another 5 s of real time is longer than the 3 s hold, so a hold counted on real time would
    // have closed the bar by now.
    Frames(300);
    EXPECT_TRUE(BarShown()) << "the hold runs on game time";
    engine::Time::SetTimeScale(1.f);
    RunUntil([&] { return !BarShown(); }, 10.f);
    EXPECT_FALSE(BarShown());
    EXPECT_TRUE(bank->CanPushNextNotification);
}

TEST_F(Bank, WeaponStateShowsAmmoOrDashesForMeleeKinds) {
    struct Case {
        GunType kind;
        int left, perClip, clips;
        std::string ammo, clipText;
        engine::Color colour;
    };
    const engine::Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
    // The colour is the gradient at bullets left over bullets per clip: 30/30 is 1 and green, 0/12
    // is 0 and red. A clip size of 0 counts as 0, so the shotgun is red with 5 left. The rows
    // share one bank, so the knife after the red shotgun also shows that melee kinds reset the
    // colour to white.
    const std::vector<Case> cases = {
        {GunType::Machinegun, 30, 30, 3, "30", "/ 3", green},
        {GunType::Pistol, 0, 12, 2, "0", "/ 2", red},
        {GunType::Shotgun, 5, 0, 1, "5", "/ 1", red}, // no bullets per clip: no division by zero
        {GunType::Knife, 7, 30, 3, "--", "/ --", engine::Color::white()},
        {GunType::Danda, 7, 30, 3, "--", "/ --", engine::Color::white()},
        {GunType::Axe, 0, 0, 0, "--", "/ --", engine::Color::white()},
        {GunType::Pipe, 1, 1, 1, "--", "/ --", engine::Color::white()},
    };
    engine::GameObject* holder = engine::Engine::Get().CreateGameObject("Gun");
    auto* gun = holder->AddComponent<kv_Gun>();
    for (const Case& c : cases) {
        gun->Info.Type = c.kind;
        gun->bulletsLeft = c.left;
        gun->bulletsPerClip = c.perClip;
        gun->numberOfClips = c.clips;
        bank->UpdateWeaponState(*gun);
        EXPECT_EQ(bank->AmmoText->text, c.ammo) << GunTypeName(c.kind);
        EXPECT_EQ(bank->ClipText->text, c.clipText) << GunTypeName(c.kind);
        EXPECT_EQ(bank->AmmoText->color, c.colour) << GunTypeName(c.kind);
        EXPECT_EQ(bank->ClipText->color, c.colour) << GunTypeName(c.kind);
    }
}

TEST_F(Bank, TheVignettePulsesOnRealTimeWhileOnAndClearsWhenOff) {
    engine::Image* vignette = bank->RedVignette.get();
    bank->ToggleLowHealthVignette(true);
    bank->ToggleLowHealthVignette(true); // a second "on" starts nothing more
    engine::Time::SetTimeScale(0.f);     // the pulse goes on while the game is frozen
    // Time is added up here as the pulse should see it: after the first frame 5t is 0.083 and
    // alpha is about 0.54. Forty frames take 5t to 3.33, past the peak and back below the
    // midpoint, so both directions are checked.
    float t = 0.f;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        t += 1.f / 60.f;
        ASSERT_NEAR(vignette->color.a, (std::sin(5.f * t) + 1.f) / 2.f, 1e-3f) << "frame " << i;
    }
    EXPECT_EQ(vignette->color.r, 1.f) << "only the alpha changes";
    bank->ToggleLowHealthVignette(false);
    Frames(1);
    EXPECT_EQ(vignette->color.a, 0.f);
    // Ten more frames would show a pulse that was still running, since it would write alpha again.
    Frames(10);
    EXPECT_EQ(vignette->color.a, 0.f) << "the pulse ended";
    EXPECT_FALSE(bank->lowHealthVignetteEnabled);
}

} // namespace
