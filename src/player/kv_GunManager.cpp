/*
 * Keeps the local player's weapon slots, moves the hand from one slot to another and remembers how
 * worn the melee weapons are. Awake fills PlayerEquip, Start sets the weapons up and shows one,
 * and later pick-ups, throws and switches edit the same lists. In the melee mode slot 0 is for the
 * hands, and slot n belongs to entry n - 1 of both CustomLoadoutWeapons and the durability list,
 * so the three have to change together. Switches and pick-ups run as routines that close CanSwich
 * while the old weapon goes away; TakeWeapon opens it again.
 */
#include "player/kv_GunManager.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_MatchTimeManager.h"
#include "framework/match/kv_RoomMenu.h"
#include "framework/settings/kv_GameData.h"
#include "player/PlayerHooks.h"
#include "player/kv_GunPickUpManager.h"
#include "player/kv_PlayerNetwork.h"
#include "player/kv_UCrosshair.h"

namespace {
int MaxSlots() {
    kv_GameData* data = kv_GameData::Instance();
    return data ? data->MaxNoOfWeaponSlots : 2;
}
} // namespace

bool kv_GunManager::IsMeleeGame() const { return CurrentGameMode() == GameMode::BRAWLER; }

// lifecycle

void kv_GunManager::Awake() {
    kv_UpdatableBehaviour::Awake();
    // Ownership is read once here. A character that is not ours gets no slots, and Start, OnUpdate
    // and PickUpGun return early for it.
    local_ = isMine();
    if (!local_) return;
    BuildSlots();
    PUM = kv_GunPickUpManager::Instance();
    ASource = GetComponent<engine::AudioSource>();
    // The match may already be running when this character appears, so the state is read from the
    // timer as well as from the start event.
    if (kv_MatchTimeManager* timer = kv_MatchTimeManager::Instance()) isGameStarted = timer->TimeState == RoomTimeState::Started;
    // Added here and not in OnEnable, so resting still hides and shows the weapon after this
    // component has been disabled. OnDestroy takes them off again.
    RestingEvents::OnRestingStarted.Add({this, &kv_GunManager::DisableCurrentWeapon});
    RestingEvents::OnRestingCompleted.Add({this, &kv_GunManager::EnableCurrentWeapon});
}

// Chooses the weapons first, then their durabilities. In the melee mode a respawn takes the last
// loadout, otherwise a usable checkpoint gives its saved weapons, and a fresh start has the hands
// alone. The other modes take four ids from the class loadout.
void kv_GunManager::BuildSlots() {
    std::optional<kv_PlayerClassLoadout>* loadout = nullptr;
    const auto playerClass = static_cast<PlayerClass>(kv_RoomMenu::PlayerClass);
    switch (playerClass) {
    case PlayerClass::Assault: loadout = &m_AssaultClass; break;
    case PlayerClass::Recon: loadout = &m_ReconClass; break;
    case PlayerClass::Support: loadout = &m_SupportClass; break;
    case PlayerClass::Engineer: loadout = &m_EngineerClass; break;
    }
    // The class needs an assigned loadout even in the melee mode, which takes no ids from it.
    // Without one the method ends before it touches PlayerEquip.
    if (!loadout || !*loadout) {
        engine::Debug::LogError(std::string("Player Class Loadout has not been assigned for the class ") +
                                PlayerClassName(playerClass));
        return;
    }
    kv_GameData* data = kv_GameData::Instance();
    const bool melee = IsMeleeGame();
    enum class Source { Respawn, Checkpoint, Fresh } source = Source::Fresh;
    std::vector<SavedWeaponRecord> saved;
    if (melee) {
        PlayerEquip.clear();
        CustomLoadoutWeapons.clear();
        if (respwaned()) {
            source = Source::Respawn;
            CustomLoadoutWeapons = LastCustomLoadoutWeapons;
        } else if (PlayerHooks::CanUseSavedDataSinceLastCheckpoint()) {
            source = Source::Checkpoint;
            saved = PlayerHooks::SavedWeapons();
            for (const SavedWeaponRecord& record : saved) CustomLoadoutWeapons.push_back(record.weaponId);
        }
        // The limit counts carried weapons without the hands: with a limit of 2, three saved ids
        // are cut to the first two and PlayerEquip ends with three entries. The lower bound of 0
        // stops a negative setting from turning into a huge size_t.
        const size_t max = static_cast<size_t>(std::max(0, MaxSlots()));
        if (CustomLoadoutWeapons.size() > max) CustomLoadoutWeapons.resize(max);
        // Saved records beyond the kept weapons are dropped too, so ids and durabilities stay in step.
        if (saved.size() > CustomLoadoutWeapons.size()) saved.resize(CustomLoadoutWeapons.size());
        // An id without an object still adds a null entry, which keeps the later slots lined up
        // with their ids and durabilities. That is why loops over PlayerEquip test each weapon.
        PlayerEquip.push_back(GetGunOnListById(HandsGunId));
        for (int id : CustomLoadoutWeapons) PlayerEquip.push_back(GetGunOnListById(id));
        engine::Debug::Log("> Custom loadout set for brawler-mode");
        SaveLoadoutDetails();
    } else {
        const kv_PlayerClassLoadout& l = **loadout;
        // This order sets the slot numbers 0 to 3, which the keys 1 to 4 select in OnUpdate.
        PlayerEquip = {GetGunOnListById(l.Primary), GetGunOnListById(l.Secondary), GetGunOnListById(l.Letal),
                       GetGunOnListById(l.Perks)};
    }
    for (auto& gun : PlayerEquip)
        if (gun) gun->Initialized();
    if (!melee) return;

    switch (source) {
    case Source::Respawn:
        if (_durabilityOfCustomLoadoutWeapons.size() > CustomLoadoutWeapons.size())
            _durabilityOfCustomLoadoutWeapons.resize(CustomLoadoutWeapons.size());
        // Starts at 1 because the hands have no durability entry: PlayerEquip[2] takes entry 1.
        // The second bound covers a durability list shorter than the loadout.
        for (size_t k = 1; k < PlayerEquip.size() && k - 1 < _durabilityOfCustomLoadoutWeapons.size(); ++k)
            if (PlayerEquip[k]) PlayerEquip[k]->OverrideDurability(_durabilityOfCustomLoadoutWeapons[k - 1]);
        break;
    case Source::Checkpoint:
        // A character that is not a respawn starts the level's durability list afresh.
        _durabilityOfCustomLoadoutWeapons.clear();
        for (size_t k = 0; k < saved.size(); ++k) {
            // PlayerEquip holds the hands plus one entry for each saved record, so k + 1 stays in
            // range. The durability is stored below even when the slot is null, or the later
            // entries would shift.
            if (PlayerEquip[k + 1]) PlayerEquip[k + 1]->OverrideDurability(saved[k].lastDurability);
            _durabilityOfCustomLoadoutWeapons.push_back(saved[k].lastDurability);
        }
        break;
    case Source::Fresh:
        _durabilityOfCustomLoadoutWeapons.clear();
        for (int id : CustomLoadoutWeapons) {
            const kv_GunInfo* info = data ? data->GetWeapon(id) : nullptr;
            _durabilityOfCustomLoadoutWeapons.push_back(info ? info->Durability : 0);
        }
        break;
    }
}

void kv_GunManager::OnEnable() {
    kv_UpdatableBehaviour::OnEnable();
    kv_EventHandler::OnPickUpGun.Add({this, &kv_GunManager::PickUpGun});
    kv_EventHandler::onMatchStart.Add({this, &kv_GunManager::OnMatchStarted});
}

void kv_GunManager::OnDisable() {
    kv_UpdatableBehaviour::OnDisable();
    kv_EventHandler::OnPickUpGun.Remove({this, &kv_GunManager::PickUpGun});
    kv_EventHandler::onMatchStart.Remove({this, &kv_GunManager::OnMatchStarted});
}

void kv_GunManager::OnDestroy() {
    kv_UpdatableBehaviour::OnDestroy();
    RestingEvents::OnRestingStarted.Remove({this, &kv_GunManager::DisableCurrentWeapon});
    RestingEvents::OnRestingCompleted.Remove({this, &kv_GunManager::EnableCurrentWeapon});
}

void kv_GunManager::Start() {
    if (!local_) return;
    // Setup gives a weapon with wear a new counter holding the game data's value, which replaces
    // what BuildSlots wrote there. The durability list still has the carried value, and
    // ChangeCurrentWeaponTo writes it back when the slot is selected.
    for (auto& gun : PlayerEquip)
        if (gun) gun->Setup(true);
    // Goes over AllGuns, not just the slots, so that weapons the player does not carry are hidden
    // too.
    for (auto& gun : AllGuns)
        if (gun) gun->gameObject()->SetActive(false);
    if (HasSlot(currentWeaponIndex)) {
        TakeWeapon(PlayerEquip[currentWeaponIndex].get());
        kv_EventHandler::ChangeWeaponEvent(PlayerEquip[currentWeaponIndex]->GunID);
    }
    // Has to come after TakeWeapon, which would open CanSwich again. While the weapons are
    // blocked, the melee switch below is refused and they stay hidden until ReleaseWeapons.
    if (kv_GameManager* gm = kv_GameManager::Instance())
        if (gm->GameMatchState == MatchState::Waiting && !gm->EnterInGamePlay) BlockAllWeapons();
    // A respawned player gets the last melee weapon back, for example slot 2. An index of 0 or -1
    // means the hands.
    if (IsMeleeGame()) ChangeCurrentWeaponTo(respwaned() && _lastMeleeWeaponIndex > 0 ? _lastMeleeWeaponIndex : 0);
}

void kv_GunManager::OnUpdate() {
    if (!local_) return;
    kv_RoomMenu* menu = kv_RoomMenu::Instance();
    // A free cursor means the keys and the wheel are not meant for the weapons.
    if (menu && menu->isCursorLocked && !SwitchRefused()) {
        static constexpr engine::KeyCode keys[] = {engine::KeyCode::Alpha1, engine::KeyCode::Alpha2,
                                                   engine::KeyCode::Alpha3, engine::KeyCode::Alpha4};
        for (int slot = 0; slot < 4; ++slot)
            if (engine::Input::GetKeyDown(keys[slot]) && slot != currentWeaponIndex && HasSlot(slot)) {
                ChangeCurrentWeaponTo(slot);
                break;
            }
        const float wheel = engine::Input::mouseScrollDelta().y;
        if (!PlayerEquip.empty() && wheel > 0.f) SwitchNext();
        if (!PlayerEquip.empty() && wheel < 0.f) SwitchPrevious();
    }
    // Refreshed whatever the cursor, so the wear and the queries never see a stale weapon.
    CurrentGun = HasSlot(currentWeaponIndex) ? PlayerEquip[currentWeaponIndex] : engine::Ref<kv_Gun>();
}

// switching

bool kv_GunManager::SwitchRefused() const {
    // Refuses while a switch is running or the weapons are blocked, while a melee animation plays,
    // and while the player is chatting, when typed digits would otherwise change the weapon.
    kv_GameData* data = kv_GameData::Instance();
    return !CanSwich || (IsMeleeGame() && IsMeleeAnimationBeingPlayed) || (data && data->isChating);
}

// The index moves at once, while the routine is still hiding the old weapon. The change event
// therefore goes out twice: here for the choice, and from ChangeSequence when the new weapon
// appears. A refused call changes nothing, so callers read currentWeaponIndex to learn the result.
void kv_GunManager::ChangeCurrentWeaponTo(int slot) {
    if (SwitchRefused() || !HasSlot(slot)) return;
    const kv_Gun* target = PlayerEquip[slot].get();
    // Only a weapon with neither loaded bullets nor a reserve is refused; 0 bullets with 2 clips
    // passes. canBeTakenWhenIsEmpty lifts the rule.
    if (!target->canBeTakenWhenIsEmpty && target->bulletsLeft <= 0 && target->numberOfClips <= 0) return;
    PreviousGun = currentWeaponIndex;
    // An earlier sequence still waiting would otherwise wake later and show the slot of the older
    // switch.
    StopRoutine(ChangeSequenceRoutine);
    // Must run before the index changes, since it passes the slot being left.
    StartRoutine(ChangeSequenceRoutine, ChangeSequence(currentWeaponIndex, slot));
    currentWeaponIndex = slot;
    if (IsMeleeGame()) {
        // The durability list is the lasting record, so its value goes back onto the counter with
        // each switch: slot 2 takes entry 1. Choosing the hands stores -1, after which
        // SwitchFightModeForBrawler looks for a weapon through SwitchNext.
        if (slot > 0) {
            if (static_cast<size_t>(slot - 1) < _durabilityOfCustomLoadoutWeapons.size())
                PlayerEquip[slot]->OverrideDurability(_durabilityOfCustomLoadoutWeapons[slot - 1]);
            _lastMeleeWeaponIndex = slot;
        } else {
            _lastMeleeWeaponIndex = -1;
        }
    }
    kv_EventHandler::ChangeWeaponEvent(PlayerEquip[slot]->GunID);
}

engine::Routine kv_GunManager::ChangeSequence(int oldSlot, int newSlot) {
    CanSwich = false;
    if (IWeaponHud* hud = PlayerHooks::WeaponHud()) hud->ChangeWeapon(newSlot);
    if (HasSlot(oldSlot)) {
        kv_Gun* old = PlayerEquip[oldSlot].get();
        const float hideTime = old->DisableWeapon(false);
        // The style decides how long the old weapon stays visible: the fixed SwichTime, the
        // weapon's own hide time, or not at all, with a wait to the end of the frame. If the old
        // slot is gone, there is no wait.
        switch (changeWeaponStyle) {
        case ChangeWeaponStyle::HideAndDraw:
            if (HeadAnimator) HeadAnimator->Play("SwichtGun");
            co_await engine::WaitForSeconds{SwichTime};
            break;
        case ChangeWeaponStyle::HideCompletelyAndThenDraw:
            if (HeadAnimator) HeadAnimator->Play("SwichtGun");
            co_await engine::WaitForSeconds{hideTime};
            break;
        case ChangeWeaponStyle::CounterStrike:
            old->gameObject()->SetActive(false);
            co_await engine::WaitForEndOfFrame{};
            break;
        }
    }
    // Hides the whole list and not just the old weapon, because the slots may have changed during
    // the wait.
    DeactivateAllGuns();
    // The slot may have gone meanwhile (thrown or broken); the switch that removed it takes over.
    if (!HasSlot(newSlot)) {
        // TakeWeapon is not reached on this path, so switching has to be opened here or it would
        // stay refused.
        CanSwich = true;
        co_return;
    }
    TakeWeapon(PlayerEquip[newSlot].get());
    kv_EventHandler::ChangeWeaponEvent(PlayerEquip[newSlot]->GunID);
}

// Steps forward and wraps. In the melee mode the hands are left out of the cycle: with three
// entries, slot 2 gives (2 + 1) % 3 = 0, which becomes 1. With a single weapon in hand the result
// is the same slot, and no switch starts. Returns the index in force afterwards, which is the old
// one if the switch was refused.
int kv_GunManager::SwitchNext() {
    const int count = static_cast<int>(PlayerEquip.size());
    if (count == 0) return currentWeaponIndex;
    int next = (currentWeaponIndex + 1) % count;
    if (IsMeleeGame()) {
        if (IsMeleeAnimationBeingPlayed) return currentWeaponIndex;
        if (next == 0) {
            if (count < 2) return currentWeaponIndex;
            next = 1;
        }
        if (next == currentWeaponIndex) return currentWeaponIndex;
    }
    ChangeCurrentWeaponTo(next);
    return currentWeaponIndex;
}

// The mirror of SwitchNext: in the melee mode with three entries, slot 1 leads to 0, which becomes
// 2. From the hands it goes straight to the last weapon.
int kv_GunManager::SwitchPrevious() {
    const int count = static_cast<int>(PlayerEquip.size());
    if (count == 0) return currentWeaponIndex;
    int next = currentWeaponIndex == 0 ? count - 1 : currentWeaponIndex - 1;
    if (IsMeleeGame()) {
        if (IsMeleeAnimationBeingPlayed) return currentWeaponIndex;
        if (next == 0) {
            if (count < 2) return currentWeaponIndex;
            next = count - 1;
        }
        if (next == currentWeaponIndex) return currentWeaponIndex;
    }
    ChangeCurrentWeaponTo(next);
    return currentWeaponIndex;
}

// Toggles between the hands and a weapon, and returns true when the hands are in use. The answer
// comes from the index after the attempt, so a refused switch reports the mode that still holds.
bool kv_GunManager::SwitchFightModeForBrawler() {
    if (IsMeleeAnimationBeingPlayed) return currentWeaponIndex == 0;
    if (currentWeaponIndex != 0) {
        // After a removal the index can lie past the end: with the only weapon gone from slot 1,
        // one entry is left. It is pulled back before the switch uses it as the old slot.
        if (currentWeaponIndex >= static_cast<int>(PlayerEquip.size())) currentWeaponIndex = 0;
        ChangeCurrentWeaponTo(0);
    } else {
        if (PlayerEquip.size() < 2) return true;
        // With no remembered weapon, SwitchNext goes from the hands to slot 1.
        if (_lastMeleeWeaponIndex == -1)
            SwitchNext();
        else
            ChangeCurrentWeaponTo(_lastMeleeWeaponIndex);
    }
    engine::Debug::Log(std::string("> SwitchFightModeForBrawler -> ") +
                       (currentWeaponIndex != 0 ? "MeleeWeaponCombat" : "HandCombat"));
    return currentWeaponIndex == 0;
}

// picking up

void kv_GunManager::PickUpGun(const GunPickUpData& data) {
    if (!local_) return;
    if (!PUM) PUM = kv_GunPickUpManager::Instance();
    if (!PUM) {
        engine::Debug::LogError("Need a 'Pick Up Manager' in scene!");
        return;
    }
    if (!IsMeleeGame()) {
        // Shooter modes: ammunition for a held weapon, else the first empty slot or the current one.
        for (auto& gun : PlayerEquip)
            if (gun && gun->GunID == data.ID) {
                // A grenade pick-up's bullets are its grenades.
                gun->OnPickUpAmmo(data.Bullets, data.Clips, data.Bullets);
                return;
            }
        kv_Gun* gun = GetGunOnListById(data.ID);
        if (!gun) return;
        auto empty = std::find_if(PlayerEquip.begin(), PlayerEquip.end(), [](const auto& g) { return !g; });
        // Taken before the slot is overwritten: with no empty slot the new weapon replaces the
        // current entry, and the sequence still needs the old one to stop its aiming and firing.
        engine::Ref<kv_Gun> old = HasSlot(currentWeaponIndex) ? PlayerEquip[currentWeaponIndex] : engine::Ref<kv_Gun>();
        if (empty != PlayerEquip.end())
            *empty = gun;
        else if (currentWeaponIndex < static_cast<int>(PlayerEquip.size()))
            PlayerEquip[currentWeaponIndex] = gun;
        // Setup loads a full clip, so the pick-up's own counts must be written after it.
        gun->Setup(true);
        gun->numberOfClips = data.Clips;
        gun->bulletsLeft = data.Bullets;
        StartRoutine(PickUpSequenceRoutine, PickUpSequence(old, gun));
        return;
    }
    kv_Gun* gun = GetGunOnListById(data.ID);
    if (!gun) {
        engine::Debug::LogError("> Picked-up weapon " + std::to_string(data.ID) + " has no object on the player; no slot added.");
        return;
    }
    engine::Ref<kv_Gun> old = HasSlot(currentWeaponIndex) ? PlayerEquip[currentWeaponIndex] : engine::Ref<kv_Gun>();
    // The three lists grow together from here, which keeps the new slot and its entries in step. A
    // weapon without an object has already been turned away above, so no null slot is added.
    PlayerEquip.push_back(gun);
    gun->Setup(true);
    // Must follow Setup, which creates the counter with the game data's value and not the wear of
    // this pick-up.
    gun->OverrideDurability(data.currentDurability);
    CustomLoadoutWeapons.push_back(data.ID);
    _durabilityOfCustomLoadoutWeapons.push_back(data.currentDurability);
    StartRoutine(PickUpSequenceRoutine, PickUpSequence(old, gun));
    // The new weapon is last, and the hands make its slot equal to the number of carried weapons:
    // with two carried, slot 2.
    currentWeaponIndex = _lastMeleeWeaponIndex = static_cast<int>(CustomLoadoutWeapons.size());
    SaveLoadoutDetails();
    if (IWeaponHud* hud = PlayerHooks::WeaponHud()) hud->UpdateLoadout();
}

// Holds switching closed for PickUpTime while the old weapon stops, then hides everything and
// shows the new one. It keeps its own references to both weapons, so later edits of the slots do
// not change which ones it handles.
engine::Routine kv_GunManager::PickUpSequence(engine::Ref<kv_Gun> oldGun, engine::Ref<kv_Gun> newGun) {
    CanSwich = false;
    if (HeadAnimator) HeadAnimator->Play("TakeGun");
    if (oldGun) oldGun->DisableWeapon(false);
    co_await engine::WaitForSeconds{PickUpTime};
    DeactivateAllGuns();
    TakeWeapon(newGun.get());
    if (HasSlot(currentWeaponIndex)) kv_EventHandler::ChangeWeaponEvent(PlayerEquip[currentWeaponIndex]->GunID);
}

// throwing

void kv_GunManager::ThrwoCurrent(bool autoDestroy) {
    ThrwoCurrent(autoDestroy, TrowPoint ? TrowPoint->position() : transform()->position());
}

// Puts a pick-up with the weapon's ammunition and wear into the world, then in the melee mode
// removes the slot and its list entries. In the other modes, and for the hands, the slots stay as
// they are.
void kv_GunManager::ThrwoCurrent(bool autoDestroy, const glm::vec3& position) {
    if (!HasSlot(currentWeaponIndex)) return;
    kv_Gun* gun = PlayerEquip[currentWeaponIndex].get();
    kv_GameData* data = kv_GameData::Instance();
    GunPickUpInfo values{gun->numberOfClips, gun->bulletsLeft, gun->GetCurrentDurability()};
    // The reserve is counted in bullets here, while a pick-up stores clips: 90 bullets at 30 per
    // clip become 3, and a remainder is dropped. A clip size of 0 gives 0 instead of a division by
    // zero.
    if (data && data->AmmoType == AmmunitionType::Bullets)
        values.Clips = gun->bulletsPerClip != 0 ? values.Clips / gun->bulletsPerClip : 0;
    if (!PUM) PUM = kv_GunPickUpManager::Instance();
    if (PUM) PUM->TrownGun(gun->GunID, position, values, autoDestroy);
    if (!IsMeleeGame() || currentWeaponIndex == 0) return;

    DeactivateAllGuns();
    PlayerEquip.erase(PlayerEquip.begin() + currentWeaponIndex);
    const size_t entry = static_cast<size_t>(currentWeaponIndex - 1);
    if (entry < CustomLoadoutWeapons.size()) CustomLoadoutWeapons.erase(CustomLoadoutWeapons.begin() + entry);
    if (entry < _durabilityOfCustomLoadoutWeapons.size())
        _durabilityOfCustomLoadoutWeapons.erase(_durabilityOfCustomLoadoutWeapons.begin() + entry);
    SaveLoadoutDetails();
    // After the removal slot 1 comes next if a weapon is left. If the only one was thrown, one
    // entry remains, the index drops to 0 and SwitchAfterRemoval turns to the hands.
    _lastMeleeWeaponIndex = std::min(_lastMeleeWeaponIndex, static_cast<int>(PlayerEquip.size()) - 1);
    if (PlayerEquip.size() > 1) _lastMeleeWeaponIndex = 1;
    SwitchAfterRemoval();
}

// Finds the weapon by id, taking the first match, but reads and erases the list entries by
// weaponSlotId. The caller must therefore pass the slot that holds this id, counted from 1, or the
// lists fall out of step.
void kv_GunManager::ThrowEquipedGunWithId(int gunId, bool autoDestroy, int weaponSlotId) {
    auto it = std::find_if(PlayerEquip.begin(), PlayerEquip.end(), [&](const auto& g) { return g && g->GunID == gunId; });
    if (it == PlayerEquip.end()) return;
    const int found = static_cast<int>(it - PlayerEquip.begin());
    kv_Gun* gun = it->get();
    // A slot of 0 wraps to the largest size_t, so the bounds tests fail: the durability is 0 and
    // no list entry is erased.
    const size_t entry = static_cast<size_t>(weaponSlotId - 1);
    const int durability = entry < _durabilityOfCustomLoadoutWeapons.size() ? _durabilityOfCustomLoadoutWeapons[entry] : 0;
    if (!PUM) PUM = kv_GunPickUpManager::Instance();
    if (PUM)
        PUM->TrownGun(gunId, TrowPoint ? TrowPoint->position() : transform()->position(),
                      {gun->numberOfClips, gun->bulletsLeft, durability}, autoDestroy);
    // The hands in slot 0 are not removed.
    if (found != 0 && IsMeleeGame()) {
        DeactivateAllGuns();
        PlayerEquip.erase(PlayerEquip.begin() + found);
        if (entry < CustomLoadoutWeapons.size()) CustomLoadoutWeapons.erase(CustomLoadoutWeapons.begin() + entry);
        if (entry < _durabilityOfCustomLoadoutWeapons.size())
            _durabilityOfCustomLoadoutWeapons.erase(_durabilityOfCustomLoadoutWeapons.begin() + entry);
        SaveLoadoutDetails();
    }
    // Unlike ThrwoCurrent, this keeps the remembered slot and only limits it to the last one left:
    // index 3 with three entries remaining becomes 2.
    _lastMeleeWeaponIndex = std::min(_lastMeleeWeaponIndex, static_cast<int>(PlayerEquip.size()) - 1);
    SwitchAfterRemoval();
}

// Expects the slot already erased and _lastMeleeWeaponIndex limited to what is left. An index
// above 0 selects that weapon; otherwise it is cleared to -1 and the fight mode switch decides.
void kv_GunManager::SwitchAfterRemoval() {
    if (_lastMeleeWeaponIndex <= 0) {
        _lastMeleeWeaponIndex = -1;
        SwitchFightModeForBrawler();
    } else {
        ChangeCurrentWeaponTo(_lastMeleeWeaponIndex);
    }
    // A refused switch (a stance still playing) must not leave the index on a removed slot.
    const int count = static_cast<int>(PlayerEquip.size());
    if (currentWeaponIndex >= count) currentWeaponIndex = _lastMeleeWeaponIndex > 0 && _lastMeleeWeaponIndex < count ? _lastMeleeWeaponIndex : 0;
}

// wear

void kv_GunManager::ReduceDurabilityOfCurrentGun(int amount) {
    // The counter is lowered first and its result copied into the list; without the copy, the next
    // switch to this slot would restore the older durability. The event goes out even with no
    // weapon in hand.
    kv_Gun* gun = GetCurrentWeapon();
    if (gun) gun->ReduceDurabillity(amount);
    if (gun && IsMeleeGame() && currentWeaponIndex > 0 &&
        static_cast<size_t>(currentWeaponIndex - 1) < _durabilityOfCustomLoadoutWeapons.size())
        _durabilityOfCustomLoadoutWeapons[currentWeaponIndex - 1] = gun->GetCurrentDurability();
    kv_EventHandler::weaponDurabilityEvent();
}

int kv_GunManager::GetCurrentDurabilityOfWeapon(int slot) const {
    // Slots count from 1 as in PlayerEquip, so slot 1 reads entry 0. The hands and slots past the
    // end give 0.
    if (slot < 1 || static_cast<size_t>(slot) > _durabilityOfCustomLoadoutWeapons.size()) return 0;
    return _durabilityOfCustomLoadoutWeapons[slot - 1];
}

// Forgets the carried weapons and their wear. Passing false keeps the remembered slot, which Start
// uses for a respawned player.
void kv_GunManager::ResetStaticParams(bool resetLastWeaponIndex) {
    LastCustomLoadoutWeapons.clear();
    _durabilityOfCustomLoadoutWeapons.clear();
    if (resetLastWeaponIndex) _lastMeleeWeaponIndex = -1;
}

// queries

kv_Gun* kv_GunManager::GetCurrentWeapon() const {
    // CurrentGun is refreshed by OnUpdate and TakeWeapon, so right after ChangeCurrentWeaponTo it
    // can still name the old weapon. The slot is the fallback while it is empty.
    if (CurrentGun) return CurrentGun.get();
    return HasSlot(currentWeaponIndex) ? PlayerEquip[currentWeaponIndex].get() : nullptr;
}

int kv_GunManager::GetCurrentGunID() const {
    kv_Gun* gun = GetCurrentWeapon();
    return gun ? gun->GunID : -1;
}

GunType kv_GunManager::GetCurrentWeaponType() const {
    kv_Gun* gun = GetCurrentWeapon();
    // An empty hand also reads as a machine gun; where the difference matters, test
    // GetCurrentWeapon for null.
    return gun ? gun->Info.Type : GunType::Machinegun;
}

bool kv_GunManager::MeleeWeaponEquiped() const {
    const kv_Gun* gun = GetCurrentWeapon();
    if (!gun) return false;
    const GunType t = gun->Info.Type;
    return t == GunType::Danda || t == GunType::Axe || t == GunType::Pipe;
}

bool kv_GunManager::CanPickupWeapon() const {
    // With a limit of 2, two carried weapons give false; the hands do not count. PickUpGun adds
    // its slot without asking this, so the question belongs before the pick-up event.
    return !IsMeleeGame() || static_cast<int>(CustomLoadoutWeapons.size()) < MaxSlots();
}

bool kv_GunManager::respwaned() const { return PlayerHooks::PlayerRespawned(); }

// Searches the weapon objects on the player, carried or not. An unknown id is logged and gives
// null, which callers must handle.
kv_Gun* kv_GunManager::GetGunOnListById(int id) const {
    for (const auto& gun : AllGuns)
        if (gun && gun->GunID == id) return gun.get();
    engine::Debug::LogError("Gun: " + std::to_string(id) + " has not been added on this player list.");
    return nullptr;
}

engine::GameObject* kv_GunManager::HeldWeaponObject() const {
    kv_Gun* gun = GetCurrentWeapon();
    return gun ? gun->gameObject() : nullptr;
}

kv_PlayerNetwork* kv_GunManager::PlayerSync() {
    // Looked up from the root on first need and then kept; while nothing is found, each call
    // searches again.
    if (!_Sync && transform()->root()) _Sync = transform()->root()->gameObject()->GetComponentInChildren<kv_PlayerNetwork>(true);
    return _Sync.get();
}

// showing and blocking

void kv_GunManager::DeactivateAllGuns() {
    for (auto& gun : AllGuns)
        if (gun && gun->gameObject()->activeSelf()) gun->gameObject()->SetActive(false);
}

void kv_GunManager::BlockAllWeapons() {
    // Hides the carried weapons and the crosshair and closes CanSwich, so switches are refused
    // until ReleaseWeapons undoes it.
    for (auto& gun : PlayerEquip)
        if (gun) gun->gameObject()->SetActive(false);
    if (kv_UCrosshair* crosshair = engine::FindObjectOfType<kv_UCrosshair>()) {
        crosshair->Show(false);
        crosshair->Block = true;
    }
    CanSwich = false;
    if (kv_PlayerNetwork* sync = PlayerSync()) sync->SetWeaponBlocked(true);
}

void kv_GunManager::ReleaseWeapons(bool takeFirst) {
    // TakeWeapon opens this too, but it is not called when the slot is empty.
    CanSwich = true;
    if (kv_UCrosshair* crosshair = engine::FindObjectOfType<kv_UCrosshair>()) {
        crosshair->Block = false;
        crosshair->Show(true);
    }
    const int slot = takeFirst ? 0 : currentWeaponIndex;
    if (HasSlot(slot)) TakeWeapon(PlayerEquip[slot].get());
    if (kv_PlayerNetwork* sync = PlayerSync()) sync->SetWeaponBlocked(false);
}

void kv_GunManager::EnableCurrentWeapon() {
    // Only the object is toggled, so slots, index and CanSwich are the same after a rest as before
    // it.
    if (kv_Gun* gun = GetCurrentWeapon()) gun->gameObject()->SetActive(true);
}

void kv_GunManager::DisableCurrentWeapon() {
    if (kv_Gun* gun = GetCurrentWeapon()) gun->gameObject()->SetActive(false);
}

// The last step of a switch or pick-up. CanSwich opens even for a null weapon, so a sequence
// cannot leave switching closed. CurrentGun comes from the current slot and not from the argument,
// so the index should be set before this runs.
void kv_GunManager::TakeWeapon(kv_Gun* gun) {
    if (gun) gun->gameObject()->SetActive(true);
    CanSwich = true;
    if (HasSlot(currentWeaponIndex)) CurrentGun = PlayerEquip[currentWeaponIndex];
}

void kv_GunManager::PlaySound(int id) {
    if (id == 0 && SwitchFireAudioClip && ASource) ASource->PlayOneShot(SwitchFireAudioClip);
}

void kv_GunManager::HeadAnimation(int state, float /*speed*/) {
    if (!HeadAnimator) return;
    // States 0 to 2 are values of the animator's "Reload" parameter, 3 is the shell insert blend,
    // and other numbers are ignored.
    if (state >= 0 && state <= 2)
        HeadAnimator->SetInteger("Reload", state);
    else if (state == 3)
        HeadAnimator->CrossFadeInFixedTime("Insert", 0.2f);
}
