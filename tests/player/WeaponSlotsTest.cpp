// Slots of the weapons manager: the hands, pick-ups, switching, throws, wear and respawns.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "engine/Debug.h"
#include "framework/match/kv_EventHandler.h"
#include "player/WeaponDurability.h"

namespace playertest {
namespace {

using Slots = std::vector<int>;
using WeaponSlots = PlayerWorld;

TEST_F(WeaponSlots, ANewLevelStartsWithTheHandsOnly) {
    EXPECT_EQ(SlotIds(), Slots({Hands}));
    EXPECT_EQ(guns->GetCurrentWeaponIndex(), 0);
    EXPECT_TRUE(guns->IsHandCombat());
    EXPECT_EQ(guns->GetCurrentGunID(), Hands);
}

TEST_F(WeaponSlots, APickUpGoesIntoTheNextSlotAndIsTakenAtOnce) {
    Take(Club);
    EXPECT_EQ(SlotIds(), Slots({Hands, Club}));
    EXPECT_EQ(guns->GetCurrentWeaponIndex(), 1);
    // These records are static members, so they outlast the player object, which the respawn test
    // relies on. The loadout list leaves out the hands, so slot n belongs to entry n - 1.
    EXPECT_EQ(kv_GunManager::_lastMeleeWeaponIndex, 1);
    EXPECT_EQ(kv_GunManager::LastCustomLoadoutWeapons, Slots({Club}));
    EXPECT_TRUE(guns->MeleeWeaponEquiped());
    EXPECT_EQ(PickUpsInScene(), 0);
}

// A pick-up durability of 0 counts as unused and is replaced by the full value, here 25 for the
// club, while the axe's 7 is kept. Slot 1 reads entry 0 of the list; slot 3 does not exist and
// answers 0.
TEST_F(WeaponSlots, APlacedNeverUsedWeaponComesWithTheFullDurability) {
    Take(Club, 0);
    Take(Axe, 7);
    EXPECT_EQ(kv_GunManager::_durabilityOfCustomLoadoutWeapons, Slots({25, 7}));
    EXPECT_EQ(guns->GetCurrentWeapon()->GetCurrentDurability(), 7);
    EXPECT_EQ(guns->GetCurrentDurabilityOfWeapon(1), 25);
    EXPECT_EQ(guns->GetCurrentDurabilityOfWeapon(3), 0);
}

TEST_F(WeaponSlots, AFullLoadoutLeavesTheWeaponOnTheGround) {
    Take(Club);
    Take(Axe);
    EXPECT_FALSE(guns->CanPickupWeapon());
    PlacePickUp(Pipe, 0)->Pickup();
    Run(0.1f);
    EXPECT_EQ(hud->messages, std::vector<std::string>({"Loadout is full."}));
    EXPECT_TRUE(engine::Debug::CapturedContains("> No empty slot available for new weapon to get picked up !!!"));
    EXPECT_EQ(SlotIds(), Slots({Hands, Club, Axe}));
    EXPECT_EQ(PickUpsInScene(), 1);
}

TEST_F(WeaponSlots, APickUpDuringACombatStanceStaysOnTheGround) {
    guns->IsMeleeAnimationBeingPlayed = true;
    PlacePickUp(Club, 0)->Pickup();
    Run(0.1f);
    EXPECT_EQ(SlotIds(), Slots({Hands}));
    EXPECT_EQ(PickUpsInScene(), 1);
}

TEST_F(WeaponSlots, ThePickUpCallTakesOnlyWeaponPickUps) {
    engine::Engine::Get().CreateGameObject("Crate");
    // The crate exists under the given name but carries no pick-up, so the request ends in the log
    // line. The crate must survive, unlike a collected pick-up.
    pum->PickUp("Crate", Club, {}, true);
    Run(0.1f);
    EXPECT_TRUE(engine::Debug::CapturedContains("This Gun does not exist in this scene"));
    EXPECT_NE(engine::GameObject::Find("Crate"), nullptr);
    EXPECT_EQ(SlotIds(), Slots({Hands}));
}

TEST_F(WeaponSlots, AWeaponWithoutAnObjectOnThePlayerAddsNoSlot) {
    // With no pipe object on the player there is nothing to equip. The durability list must stay
    // empty too, since an entry without a slot would break the pairing of slots and entries.
    guns->AllGuns.pop_back(); // the pipe
    Take(Pipe);
    EXPECT_EQ(SlotIds(), Slots({Hands}));
    EXPECT_TRUE(kv_GunManager::_durabilityOfCustomLoadoutWeapons.empty());
    EXPECT_TRUE(engine::Debug::CapturedContains("Gun: 10 has not been added on this player list."));
}

// Cycling and the fight-mode toggle never land on the hands, and nothing moves during a stance.
struct SwitchCase {
    const char* name;
    Slots held;      // weapons picked up, in order
    int from;        // slot taken before the request
    int (*request)(kv_GunManager&);
    int expected;
};

class Switching : public PlayerWorld, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(Switching, LandsOnTheExpectedSlot) {
    const SwitchCase& c = GetParam();
    for (int id : c.held) Take(id);
    // A pick-up leaves the newest weapon in hand, so this sets the real starting slot. The waits
    // let each weapon change finish, because a request made during a change is refused.
    guns->ChangeCurrentWeaponTo(c.from);
    Run(1.5f);
    c.request(*guns);
    Run(1.5f);
    EXPECT_EQ(guns->GetCurrentWeaponIndex(), c.expected);
}

int Next(kv_GunManager& g) { return g.SwitchNext(); }
int Previous(kv_GunManager& g) { return g.SwitchPrevious(); }
int Toggle(kv_GunManager& g) { return g.SwitchFightModeForBrawler(); }
// Makes three requests under the stance flag. Taken alone from slot 2, they would move the index
// to 1, 0 and 0, so an index still at 2 shows that each was refused.
int NextInStance(kv_GunManager& g) {
    g.IsMeleeAnimationBeingPlayed = true;
    g.SwitchNext();
    g.SwitchFightModeForBrawler();
    g.ChangeCurrentWeaponTo(0);
    return 0;
}

// With slots 0 to 2 filled, next from 2 skips the hands and gives 1, and previous from 1 skips
// them and gives 2. The toggle does reach the hands: it goes from a weapon to 0, and from 0 to
// slot 1.
INSTANTIATE_TEST_SUITE_P(Slots, Switching,
                         ::testing::Values(SwitchCase{"NextWrapsToSlot1", {Club, Axe}, 2, Next, 1},
                                           SwitchCase{"NextFromHands", {Club, Axe}, 0, Next, 1},
                                           SwitchCase{"NextWithHandsOnly", {}, 0, Next, 0},
                                           SwitchCase{"NextWithOneWeapon", {Club}, 1, Next, 1},
                                           SwitchCase{"PreviousFromSlot1", {Club, Axe}, 1, Previous, 2},
                                           SwitchCase{"PreviousFromHands", {Club, Axe}, 0, Previous, 2},
                                           SwitchCase{"PreviousWithHandsOnly", {}, 0, Previous, 0},
                                           SwitchCase{"ToggleToHands", {Club, Axe}, 2, Toggle, 0},
                                           SwitchCase{"ToggleFromHandsTakesSlot1", {Club, Axe}, 0, Toggle, 1},
                                           SwitchCase{"ToggleWithHandsOnly", {}, 0, Toggle, 0},
                                           SwitchCase{"NothingDuringAStance", {Club, Axe}, 2, NextInStance, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponSlots, TheToggleWithHandsOnlyAnswersHandsAndLogsNothing) {
    engine::Debug::ClearCapture();
    EXPECT_TRUE(guns->SwitchFightModeForBrawler());
    EXPECT_FALSE(engine::Debug::CapturedContains("> SwitchFightModeForBrawler"));
}

// The index moves as soon as a change is accepted, so no frames are needed to check it. The second
// request comes before any time has passed and leaves the index at 1; repeated after 1.5 seconds,
// it is accepted.
TEST_F(WeaponSlots, ASwitchDuringTheChangeIsRefused) {
    Take(Club);
    Take(Axe);
    guns->ChangeCurrentWeaponTo(1);
    guns->ChangeCurrentWeaponTo(0);
    EXPECT_EQ(guns->GetCurrentWeaponIndex(), 1);
    Run(1.5f);
    guns->ChangeCurrentWeaponTo(0);
    EXPECT_EQ(guns->GetCurrentWeaponIndex(), 0);
}

TEST_F(WeaponSlots, TwoClubsShareOneObjectButKeepTheirOwnDurability) {
    Take(Club, 5);
    Take(Club, 9);
    // Both slots point to one weapon object, which can hold the durability of one slot at a time.
    // The list therefore keeps a value per slot, and a switch loads it: one hit in slot 1 turns 5
    // into 4 and leaves the 9 of slot 2 alone.
    ASSERT_EQ(guns->PlayerEquip[1].get(), guns->PlayerEquip[2].get());
    guns->ChangeCurrentWeaponTo(1);
    Run(1.5f);
    EXPECT_EQ(guns->GetCurrentWeapon()->GetCurrentDurability(), 5);
    guns->ReduceDurabilityOfCurrentGun(1);
    guns->ChangeCurrentWeaponTo(2);
    Run(1.5f);
    EXPECT_EQ(guns->GetCurrentWeapon()->GetCurrentDurability(), 9);
    EXPECT_EQ(kv_GunManager::_durabilityOfCustomLoadoutWeapons, Slots({4, 9}));
}

// throws

TEST_F(WeaponSlots, ThrowingTheCurrentOfTwoWeaponsDropsItAndTakesSlot1) {
    Take(Club);
    Take(Axe, 12);
    guns->ThrwoCurrent(true);
    Run(1.5f);
    EXPECT_EQ(SlotIds(), Slots({Hands, Club}));
    EXPECT_EQ(guns->GetCurrentWeaponIndex(), 1);
    // The axe's entry leaves the list together with its slot, and its remaining 12 goes with the
    // dropped pick-up, so a throw does not reset wear.
    EXPECT_EQ(kv_GunManager::_durabilityOfCustomLoadoutWeapons, Slots({25}));
    auto dropped = engine::FindObjectsOfType<kv_GunPickUp>();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0]->GunID, Axe);
    EXPECT_EQ(dropped[0]->Info.currentDurability, 12);
    EXPECT_EQ(dropped[0]->transform()->parent(), pum->transform());
}

TEST_F(WeaponSlots, ThrowingTheLastWeaponFallsBackToTheHands) {
    Take(Club);
    guns->ThrwoCurrent(true);
    Run(1.5f);
    EXPECT_EQ(SlotIds(), Slots({Hands}));
    EXPECT_EQ(guns->GetCurrentWeaponIndex(), 0);
    EXPECT_EQ(kv_GunManager::_lastMeleeWeaponIndex, -1);
    EXPECT_TRUE(kv_GunManager::LastCustomLoadoutWeapons.empty());
}

// The club in slot 1 is thrown while the axe in slot 2 is in hand. The axe moves down to slot 1,
// so the index has to follow from 2 to 1, or it would point past the last slot.
TEST_F(WeaponSlots, ThrowingBySlotKeepsTheRememberedSlotInRange) {
    Take(Club, 3);
    Take(Axe, 4);
    guns->ThrowEquipedGunWithId(Club, true, 1);
    Run(1.5f);
    EXPECT_EQ(SlotIds(), Slots({Hands, Axe}));
    EXPECT_EQ(guns->GetCurrentWeaponIndex(), 1);
    EXPECT_EQ(kv_GunManager::_durabilityOfCustomLoadoutWeapons, Slots({4}));
    auto dropped = engine::FindObjectsOfType<kv_GunPickUp>();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0]->Info.currentDurability, 3);
}

TEST_F(WeaponSlots, AThrownWeaponCannotBeTakenBackAtOnceAndVanishesAfterAMinute) {
    Take(Club, 6);
    guns->ThrwoCurrent(true);
    Run(0.1f);
    auto dropped = engine::FindObjectsOfType<kv_GunPickUp>();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_FALSE(dropped[0]->PickupOnCollide);
    // Time since the throw adds up: no collision pick-up at 0.1 s, allowed at 2.2 s, still in the
    // scene at 59.2 s, gone at 60.7 s. The dropped object is last read at 2.2 s, while it still
    // exists.
    Run(2.1f);
    EXPECT_TRUE(dropped[0]->PickupOnCollide);
    Run(57.f);
    EXPECT_EQ(PickUpsInScene(), 1);
    Run(1.5f);
    EXPECT_EQ(PickUpsInScene(), 0);
}

// The slot is removed even though a stance blocks weapon changes. The index must still fall to 0,
// because slot 1 no longer exists.
TEST_F(WeaponSlots, AThrowRefusedDuringAStanceLeavesTheIndexOnAnExistingSlot) {
    Take(Club);
    guns->IsMeleeAnimationBeingPlayed = true;
    guns->ThrwoCurrent(true);
    EXPECT_EQ(SlotIds(), Slots({Hands}));
    EXPECT_EQ(guns->GetCurrentWeaponIndex(), 0);
}

// wear and break

struct WearCase {
    const char* name;
    int durability;
    int hits;
    bool broken;
    int pickUpsLeft; // after the break has settled
};

class Wear : public PlayerWorld, public ::testing::WithParamInterface<WearCase> {};

TEST_P(Wear, BreaksOnlyWhenNoHitsAreLeft) {
    const WearCase& c = GetParam();
    Take(Club, c.durability);
    guns->GetCurrentWeapon()->WeaponBreakSound = {"club_break", 0.5f};
    int breakSounds = 0;
    kv_EventHandler::OnCurrentWeaponDurabilityFinished.Add(
        {player, [&](const engine::AudioClip& clip) { breakSounds += clip.name == "club_break"; }});
    for (int i = 0; i < c.hits; ++i) guns->ReduceDurabilityOfCurrentGun(1);
    // Wear is not clamped at zero: a durability of 2 and three hits store -1, which counts as worn
    // out just as 0 does. The entry is read before the attack ends, since a break then removes the
    // slot.
    EXPECT_EQ(kv_GunManager::_durabilityOfCustomLoadoutWeapons[0], c.durability - c.hits);
    EXPECT_EQ(guns->GetCurrentWeapon()->IsDurabilityOver(), c.broken);
    guns->GetCurrentWeapon()->ThrowWeaponIfDurabilityIsOver(); // the attack ended
    Run(1.5f);
    EXPECT_EQ(SlotIds(), c.broken ? Slots({Hands}) : Slots({Hands, Club}));
    EXPECT_EQ(breakSounds, c.broken ? 1 : 0);
    EXPECT_EQ(PickUpsInScene(), c.pickUpsLeft);
}

INSTANTIATE_TEST_SUITE_P(Durability, Wear,
                         ::testing::Values(WearCase{"HitsLeft", 3, 2, false, 0},
                                           WearCase{"ExactlyWornOut", 3, 3, true, 0},
                                           WearCase{"OverWorn", 2, 3, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// respawns and checkpoints

TEST_F(WeaponSlots, ARespawnGetsTheSameWeaponsDurabilitiesAndSlotBack) {
    Take(Club, 11);
    Take(Axe, 6);
    guns->ChangeCurrentWeaponTo(1);
    Run(1.5f);
    guns->ReduceDurabilityOfCurrentGun(2);
    // The static lists survive the destroyed player, and the flag is set before the new spawn so
    // that they are used again. The wear comes back as well, 11 - 2 = 9, and so does slot 1,
    // although the axe was picked up last.
    DestroyPlayer();
    progress->respawned = true;
    SpawnPlayer();
    EXPECT_EQ(SlotIds(), Slots({Hands, Club, Axe}));
    EXPECT_EQ(kv_GunManager::_durabilityOfCustomLoadoutWeapons, Slots({9, 6}));
    EXPECT_EQ(guns->GetCurrentWeaponIndex(), 1);
    EXPECT_EQ(guns->GetCurrentWeapon()->GetCurrentDurability(), 9);
}

TEST_F(WeaponSlots, ACheckpointWithMoreWeaponsThanSlotsRestoresTheFirstOnes) {
    DestroyPlayer();
    // The checkpoint has to be in place before the spawn that reads it. Three weapons meet two
    // free slots, so the pipe and axe return in saved order, the club is left out, and the player
    // starts with the hands.
    progress->canUse = true;
    progress->weapons = {{Pipe, 14}, {Axe, 3}, {Club, 8}};
    SpawnPlayer();
    EXPECT_EQ(SlotIds(), Slots({Hands, Pipe, Axe}));
    EXPECT_EQ(kv_GunManager::_durabilityOfCustomLoadoutWeapons, Slots({14, 3}));
    EXPECT_EQ(guns->GetCurrentWeaponIndex(), 0);
}

} // namespace
} // namespace playertest
