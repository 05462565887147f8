// The kit gun's shooter side as the weapons manager and the match flow reach it: knife
// strokes and their catch-up, the quick knife and grenade, ammunition pick-ups, the weapon
// shown and hidden, the fire selector and the phone's fire button.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/ComponentRegistry.h"
#include "engine/Time.h"
#include "engine/animation/AnimatorController.h"
#include "engine/media/Audio.h"
#include "engine/ui/RectTransform.h"
#include "framework/match/kv_EventHandler.h"
#include "player/kv_UCrosshair.h"

namespace playertest {
namespace {

// Each test takes the hands' weapon, rewrites its Info into the type it needs and calls the gun's
// entry points, then reads the gun's fields, the one-shot sounds on its audio source and the HUD's
// counters. Weapon looks up the same Hands id every time, so ammunition, timers and flags carry
// over from one case to the next. That is why tests set the fields they depend on and compare
// counters before and after a call. Time moves through Run.
class GunShooter : public PlayerWorld {
protected:
    // The hands' weapon object as a weapon of `type`, with a fire sound and a sound source.
    kv_Gun* Weapon(GunType type, float fireRate = 0.1f) {
        kv_Gun* gun = guns->GetGunOnListById(Hands);
        gun->Info.Type = type;
        gun->Info.Name = GunTypeName(type);
        gun->Info.FireRate = fireRate;
        gun->FireSound = {"Fire", 0.2f};
        gun->DryFireSound = {"Dry", 0.1f};
        // Source is pointed at the component added here, so strokes recorded on an earlier source
        // drop out of later counts.
        gun->Source = gun->gameObject()->AddComponent<engine::AudioSource>();
        return gun;
    }
    // Gives the weapon its own animations: "Fire" and "Draw" of the given lengths.
    static void Animate(kv_Gun* gun, float fire, float draw) {
        auto* animator = gun->gameObject()->AddComponent<engine::Animator>();
        // The clip lengths are what matters: the tests run the clock to just before and just after
        // them. Idle has no clip.
        const engine::Json controller = {
            {"layers",
             engine::Json::array({{{"name", "Base"},
                                   {"states", engine::Json::array({{{"name", "Idle"}},
                                                                   {{"name", "Fire"}, {"clip", {{"name", "FireClip"}, {"length", fire}}}},
                                                                   {{"name", "Draw"}, {"clip", {{"name", "DrawClip"}, {"length", draw}}}}})}}})}};
        engine::DecodeContext ctx;
        animator->SetController(engine::AnimatorController::FromJson(controller, ctx));
        gun->m_Animator = animator;
    }
    static int Sounds(const kv_Gun* gun, const std::string& clip) {
        int n = 0;
        // Only one-shot plays of the named clip count, which keeps the take, dry and fire sounds
        // apart on the shared source.
        for (const auto& call : gun->Source->calls())
            if (call.kind == engine::AudioSource::CallKind::PlayOneShot && call.clip == clip) ++n;
        return n;
    }
};

TEST_F(GunShooter, KnifeStrokesCatchUpAtTheFireRate) {
    kv_Gun* knife = Weapon(GunType::Knife, 0.1f);
    // A full second is ten periods at a rate of 0.1, yet only one stroke may follow, because an
    // idle pause is not caught up stroke by stroke.
    Run(1.f);
    knife->Knife_Fire(false);
    EXPECT_EQ(Sounds(knife, "Fire"), 1) << "one stroke after a long pause";
    EXPECT_TRUE(knife->alreadyKnife);
    EXPECT_TRUE(knife->isFiring);
    // The stroke has just used up the rate, so the gun is not ready again until 0.1 s has passed.
    EXPECT_FALSE(knife->FireRatePassed());
    Run(0.6f);
    EXPECT_FALSE(knife->alreadyKnife) << "cleared 0.5 s after the stroke";
    EXPECT_FALSE(knife->isFiring);
    EXPECT_TRUE(knife->FireRatePassed());
    // A rate below the frame time (0.02 s) plays the strokes of the last frame.
    knife->Info.FireRate = 0.006f;
    // Strokes at 0, 0.006, 0.012 and 0.018 s fit inside the 0.02 s frame and the next at 0.024
    // does not, so this call plays four. With the earlier one the count is five.
    knife->Knife_Fire(false);
    EXPECT_EQ(Sounds(knife, "Fire"), 5) << "four strokes caught up";
}

TEST_F(GunShooter, AFireRateOfZeroOrLessStrokesOncePerPressAndATinyRateEnds) {
    // Stepping the next stroke time by 0 or by a negative rate would never reach the present, so
    // such a rate gives exactly one stroke per call, and two calls in the same frame give two.
    for (float rate : {0.f, -1.f}) {
        kv_Gun* knife = Weapon(GunType::Knife, rate);
        const int before = Sounds(knife, "Fire");
        knife->Knife_Fire(false);
        knife->Knife_Fire(false);
        EXPECT_EQ(Sounds(knife, "Fire") - before, 2) << rate;
    }
    // Even one 0.02 s frame holds about 2e28 strokes at this rate, and adding 1e-30 to a float
    // time of this size leaves it unchanged. Only a cap on strokes can end the loop.
    kv_Gun* knife = Weapon(GunType::Knife, 1e-30f);
    Run(0.5f);
    const int before = Sounds(knife, "Fire");
    // Puts the next stroke half a second in the past, so the call starts with a backlog.
    knife->nextFireTime = engine::Time::time() - 0.5f;
    knife->Knife_Fire(false); // returns, however many strokes the rate asks for
    EXPECT_LE(Sounds(knife, "Fire") - before, kv_Gun::MaxStrokesPerCall);
    // After the cap the remaining backlog is dropped by moving the next stroke time to now;
    // otherwise the following call would start behind again.
    EXPECT_FLOAT_EQ(knife->nextFireTime, engine::Time::time());
}

TEST_F(GunShooter, QuickKnifeWaitsForItsStrokeThenCallsBackAndHides) {
    kv_Gun* knife = Weapon(GunType::Knife);
    // The callback has to wait for the 0.6 s Fire clip: it is still pending 0.4 s after the call
    // and has run by 0.7 s.
    Animate(knife, 0.6f, 0.3f);
    knife->gameObject()->SetActive(true);
    Run(0.1f);
    int calls = 0;
    knife->IEFastKnife([&] { ++calls; });
    Run(0.4f);
    EXPECT_EQ(calls, 0);
    Run(0.3f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(knife->gameObject()->activeSelf());
}

TEST_F(GunShooter, QuickGrenadeMovesAClipWhenThereIsOne) {
    struct Case {
        int clips;
        int bulletsAfter;
        int clipsAfter;
    };
    // Without spare clips the single grenade stays and the HUD is not refreshed. With two, one
    // clip moves over: bullets go from 1 to 2, clips from 2 to 1, with one refresh.
    for (const Case c : {Case{0, 1, 0}, Case{2, 2, 1}}) {
        kv_Gun* grenade = Weapon(GunType::Grenade);
        // The previous case ended with the object hidden, so it must be active again before the
        // quick throw.
        grenade->gameObject()->SetActive(true);
        Run(0.1f);
        grenade->bulletsLeft = 1;
        grenade->numberOfClips = c.clips;
        const int refreshes = hud->loadoutRefreshes;
        int calls = 0;
        grenade->FastGrenadeFire([&] { ++calls; });
        Run(0.2f);
        EXPECT_EQ(calls, 1) << c.clips;
        EXPECT_EQ(grenade->bulletsLeft, c.bulletsAfter) << c.clips;
        EXPECT_EQ(grenade->numberOfClips, c.clipsAfter) << c.clips;
        EXPECT_EQ(hud->loadoutRefreshes - refreshes, c.clips > 0 ? 1 : 0);
        EXPECT_FALSE(grenade->gameObject()->activeSelf());
    }
}

// A pick-up offers bullets, clips and projectiles together, and the gun's type and AmmoType decide
// which of the three it uses.
TEST_F(GunShooter, AmmunitionPickUps) {
    struct Case {
        const char* what;
        GunType type;
        AmmunitionType ammo;
        int clips, maxClips;
        int bullets, tClips, projectiles;
        int clipsAfter;
        std::vector<std::string> notices;
        int refreshes;
    };
    // In clip mode 3 + 2 is held to the maximum of 4, and a gun already full still refreshes the
    // HUD. A grenade adds only the projectiles, 1 + 2 = 3. With loose bullets numberOfClips counts
    // single rounds: 2 clips of 30 plus 5 make 65, and 30 + 65 = 95, so the maximum of 10 does not
    // apply there.
    const std::vector<Case> cases = {
        {"a knife takes nothing", GunType::Knife, AmmunitionType::Bullets, 3, 10, 5, 2, 1, 3, {}, 0},
        {"clips below the maximum", GunType::Machinegun, AmmunitionType::Clips, 3, 4, 0, 2, 0, 4, {}, 1},
        {"clips at the maximum", GunType::Machinegun, AmmunitionType::Clips, 4, 4, 0, 2, 0, 4, {}, 1},
        {"grenades", GunType::Grenade, AmmunitionType::Bullets, 1, 10, 0, 0, 2, 3, {"+2 Grenade"}, 1},
        {"loose bullets", GunType::Machinegun, AmmunitionType::Bullets, 30, 10, 5, 2, 0, 95,
         {"+65 Machinegun Bullets"}, 1},
    };
    for (const Case& c : cases) {
        kv_Gun* gun = Weapon(c.type);
        gun->AmmoType = c.ammo;
        gun->bulletsPerClip = 30;
        gun->numberOfClips = c.clips;
        gun->maxNumberOfClips = c.maxClips;
        // The whole message list is compared, so notices from earlier cases must be gone.
        hud->messages.clear();
        const int refreshes = hud->loadoutRefreshes;
        gun->OnPickUpAmmo(c.bullets, c.tClips, c.projectiles);
        EXPECT_EQ(gun->numberOfClips, c.clipsAfter) << c.what;
        EXPECT_EQ(hud->messages, c.notices) << c.what;
        EXPECT_EQ(hud->loadoutRefreshes - refreshes, c.refreshes) << c.what;
    }
}

TEST_F(GunShooter, AShownWeaponDrawsTakesItsCrosshairLookAndHearsTheKitEvents) {
    auto& e = engine::Engine::Get();
    e.BeginBuild();
    auto* cross = e.CreateGameObject("Crosshair")->AddComponent<kv_UCrosshair>();
    cross->RootContent = e.CreateGameObject("Content")->AddComponent<engine::RectTransform>();
    // Three looks give the crosshair a list to switch in, so the look chosen for a weapon can be
    // read back from currentCross.
    for (int i = 0; i < 3; ++i) cross->Crosshairs.emplace_back(e.CreateGameObject("Look")->AddComponent<engine::RectTransform>());
    e.EndBuild();
    kv_Gun* knife = Weapon(GunType::Knife);
    knife->TakeSound = {"Take", 0.3f};
    Animate(knife, 0.6f, 0.5f);
    // Hidden and shown again after the take sound and the animator are set, because the draw is
    // triggered by the object becoming active.
    knife->gameObject()->SetActive(false);
    Run(0.1f);
    knife->gameObject()->SetActive(true);
    EXPECT_EQ(Sounds(knife, "Take"), 1);
    EXPECT_FALSE(knife->CanFire) << "drawing";
    EXPECT_EQ(cross->currentCross, kv_Gun::CrosshairLookOf(GunType::Knife));
    EXPECT_EQ(knife->FireTypeText, "Knife");
    // Runs past the 0.5 s Draw clip, after which firing and aiming are allowed again.
    Run(0.6f);
    EXPECT_TRUE(knife->CanFire);
    EXPECT_TRUE(knife->canAim);
    kv_EventHandler::OnRoundEndEvent();
    EXPECT_FALSE(knife->m_enable);

    kv_Gun* rifle = Weapon(GunType::Machinegun);
    // Toggled so that the activation code runs with the type now set to Machinegun.
    rifle->gameObject()->SetActive(false);
    rifle->gameObject()->SetActive(true);
    rifle->AmmoType = AmmunitionType::Clips;
    rifle->numberOfClips = 1;
    // The arguments are bullets, clips and projectiles, as for OnPickUpAmmo, so one clip becomes 1
    // + 2 = 3.
    kv_EventHandler::OnAmmo(0, 2, 0);
    EXPECT_EQ(rifle->numberOfClips, 3) << "the kit's ammunition kit";
    // Hiding the gun must detach it from the event at once, since no frame runs before the next
    // event is raised.
    rifle->gameObject()->SetActive(false);
    kv_EventHandler::OnAmmo(0, 2, 0);
    EXPECT_EQ(rifle->numberOfClips, 3) << "not heard while hidden";
}

TEST_F(GunShooter, FireSelector) {
    struct Case {
        GunType from;
        bool autoFire, semi, single;
        GunType to;
    };
    // The selector cycles Machinegun, Burst, Pistol and back, skipping modes whose flag is off:
    // CanAuto stands for Machinegun, CanSemi for Burst and CanSingle for Pistol. With no other
    // mode allowed the type stays, and a Sniper is outside the cycle even with all three flags on.
    const std::vector<Case> cases = {
        {GunType::Machinegun, true, true, true, GunType::Burst},
        {GunType::Machinegun, true, false, true, GunType::Pistol},
        {GunType::Machinegun, true, false, false, GunType::Machinegun},
        {GunType::Pistol, true, true, true, GunType::Machinegun},
        {GunType::Pistol, false, true, true, GunType::Burst},
        {GunType::Burst, true, true, true, GunType::Pistol},
        {GunType::Burst, true, true, false, GunType::Machinegun},
        {GunType::Sniper, true, true, true, GunType::Sniper},
    };
    for (const Case& c : cases) {
        kv_Gun* gun = Weapon(c.from);
        gun->CanAuto = c.autoFire;
        gun->CanSemi = c.semi;
        gun->CanSingle = c.single;
        gun->SwitchFireSelector();
        EXPECT_EQ(gun->Info.Type, c.to) << GunTypeName(c.from);
    }
}

TEST_F(GunShooter, ThePhoneFireButton) {
    kv_Gun* rifle = Weapon(GunType::Machinegun);
    rifle->bulletsLeft = 2;
    rifle->CanFire = true;
    rifle->OnFire();
    EXPECT_EQ(rifle->bulletsLeft, 2) << "nothing before the match starts";
    // Set through the weapons manager, not the gun; until then OnFire leaves the magazine alone
    // even with CanFire true.
    guns->isGameStarted = true;
    rifle->OnFire();
    EXPECT_EQ(rifle->bulletsLeft, 1);
    // An empty magazine plays the dry sound instead of firing.
    rifle->bulletsLeft = 0;
    rifle->OnFire();
    EXPECT_EQ(Sounds(rifle, "Dry"), 1);
    kv_Gun* club = Weapon(GunType::Danda);
    // Given a round and CanFire so that the press gets past the earlier conditions and reaches the
    // choice by type, where this type has no branch and is logged.
    club->bulletsLeft = 1;
    club->CanFire = true;
    club->OnFire();
    EXPECT_TRUE(engine::Debug::CapturedContains("Unknown gun type"));
}

} // namespace
} // namespace playertest
