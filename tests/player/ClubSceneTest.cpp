// The player walks to a club placed in the level, picks it up by touching it, and the club
// breaks after its durability's worth of landed hits.
#include <gtest/gtest.h>

#include "PlayerLevel.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "framework/settings/kv_GameData.h"
#include "player/kv_FirstPersonController.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"
#include "player/kv_GunPickUp.h"

namespace playertest {
namespace {

constexpr const char* kPlacedClub = R"({"template": "WeaponPickup_Club", "name": "PlacedClub",
  "transform": {"position": [0, 0.2, 14]}, "components": [{"type": "kv_GunPickUp", "AutoDestroy": false}]})";

using ClubScene = PlayerLevel;

TEST_F(ClubScene, ThePlayerWalksToAPlacedClubTakesItAndWearsItOut) {
    Spawn(kPlacedClub);
    ASSERT_EQ(engine::FindObjectsOfType<kv_GunPickUp>().size(), 1u);
    const int durability = kv_GameData::Instance()->GetDurabilityOfWeapon(GunType::Danda);
    ASSERT_GT(durability, 1);

    // Walk forward until the club is touched.
    input->At(0).SetAxis("Vertical", 1.f);
    float walked = 0.f;
    while (guns->CustomLoadoutWeapons.empty() && walked < 6.f) {
        Frames(5);
        walked += 0.1f;
    }
    input->At(0).SetAxis("Vertical", 0.f);
    ASSERT_EQ(guns->CustomLoadoutWeapons, std::vector<int>({Club})) << "walked " << walked << " s";
    EXPECT_GT(player->transform()->position().z, 11.f);
    EXPECT_EQ(controller->State(), PlayerState::Walking);
    RunSeconds(3.f); // the pick-up sequence
    EXPECT_TRUE(engine::FindObjectsOfType<kv_GunPickUp>().empty()) << "the placed club is gone from the ground";
    ASSERT_EQ(guns->GetCurrentGunID(), Club);
    EXPECT_EQ(guns->GetCurrentWeapon()->GetCurrentDurability(), durability) << "a never-used club comes whole";

    // Each attack lands one hit; the melee controller wears the weapon per hit and lets it
    // break when the attack ends.
    auto attack = [&] {
        guns->ReduceDurabilityOfCurrentGun(1);
        Frames(10);
        guns->GetCurrentWeapon()->ThrowWeaponIfDurabilityIsOver();
        Frames(10);
    };
    for (int hit = 1; hit < durability; ++hit) {
        attack();
        ASSERT_EQ(guns->GetCurrentGunID(), Club) << "still held after hit " << hit;
    }
    EXPECT_EQ(guns->GetCurrentDurabilityOfWeapon(1), 1);
    attack();
    EXPECT_TRUE(guns->CustomLoadoutWeapons.empty());
    EXPECT_EQ(guns->PlayerEquip.size(), 1u);
    EXPECT_TRUE(guns->IsHandCombat());
    EXPECT_EQ(controller->audioSource->clip.name, "club_break");
    RunSeconds(2.f);
    EXPECT_EQ(guns->GetCurrentGunID(), Hands);
    EXPECT_TRUE(engine::FindObjectsOfType<kv_GunPickUp>().empty()) << "a broken club leaves nothing behind";
}

} // namespace
} // namespace playertest

namespace playertest {
namespace {

TEST_F(ClubScene, AThrownClubIsNotTakenStraightBackByTheThrowerStandingOverIt) {
    Spawn(kPlacedClub);
    input->At(0).SetAxis("Vertical", 1.f);
    for (int i = 0; i < 120 && guns->CustomLoadoutWeapons.empty(); ++i) Frames(5);
    input->At(0).SetAxis("Vertical", 0.f);
    ASSERT_EQ(guns->CustomLoadoutWeapons, std::vector<int>({Club}));
    RunSeconds(3.f);
    ASSERT_EQ(guns->GetCurrentGunID(), Club);

    // The long press throws the held weapon at the throw point, inside the player's own trigger.
    guns->ThrwoCurrent(true);
    auto pickUps = engine::FindObjectsOfType<kv_GunPickUp>();
    ASSERT_EQ(pickUps.size(), 1u) << "the throw leaves a pick-up";
    kv_GunPickUp* thrown = pickUps.front();
    EXPECT_TRUE(guns->CustomLoadoutWeapons.empty());
    EXPECT_FALSE(thrown->PickupOnCollide) << "from the moment it exists";
    const engine::Ref<kv_GunPickUp> ref(thrown);
    RunSeconds(1.8f);
    EXPECT_TRUE(guns->CustomLoadoutWeapons.empty()) << "taken back within its first 2 s";
    EXPECT_TRUE(ref) << "still on the ground";
}

} // namespace
} // namespace playertest
