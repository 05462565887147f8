/*
 * Turns contact with the local player's character into a pick-up request. Awake copies the
 * weapon's settings and varies the object's name, FirstRun opens pick-up after a wait, and
 * OnTriggerEnter then either calls Pickup at once or shows a prompt that OnUpdate answers on the E
 * key. Pickup leaves the slots alone: it sends the object's name, the weapon id and Info through
 * kv_GunPickUpManager, which finds the object by that name, raises the pick-up event and destroys
 * it. Into records that the local player is inside and gates the key, the exit and the prompt's
 * removal.
 */
#include "player/kv_GunPickUp.h"

#include <algorithm>

#include "combat/CombatStanceManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"
#include "player/PlayerHooks.h"
#include "player/kv_GunManager.h"
#include "player/kv_GunPickUpManager.h"

using Velqo::Framework::Combat::CombatStanceManager;

namespace {
// The local player's character behind a collider, or null.
platform::NetworkView* LocalPlayerView(engine::Collider* other, bool& isPlayer) {
    // Callers must test isPlayer, not the result: a character without a network view counts as
    // local and gives null with true, while another player's character gives its view with false.
    isPlayer = false;
    if (!other || !other->gameObject()->CompareTag("Player")) return nullptr;
    engine::GameObject* root = other->transform()->root()->gameObject();
    platform::NetworkView* view = root->GetComponentInChildren<platform::NetworkView>(true);
    isPlayer = !view || view->IsMine();
    return view;
}

bool MatchWaiting() {
    kv_GameManager* gm = kv_GameManager::Instance();
    return gm && gm->GameMatchState == MatchState::Waiting;
}
} // namespace

void kv_GunPickUp::Awake() {
    kv_UpdatableBehaviour::Awake();
    // Touches are ignored from the moment the pick-up exists: a throw makes it inside the
    // thrower's trigger, whose first contact comes in the next physics step, before Start.
    PickupOnCollide = false;
    existsSince_ = engine::Time::time();
    if (!platform::NetworkClient::IsConnected()) return;
    PUM = kv_GunPickUpManager::Instance();
    if (kv_GameData* data = kv_GameData::Instance())
        if (const kv_GunInfo* info = data->GetWeapon(GunID)) CacheGun = *info;
    // The manager's PickUp looks the object up by name alone, so placed copies of one prefab need
    // differing names.
    uniqueLocal = static_cast<std::uint8_t>(engine::Random::Range(0, 256));
    gameObject()->name += "_" + std::to_string(uniqueLocal) + "_" + std::to_string(engine::Random::Range(0, 1000));
}

void kv_GunPickUp::Start() { StartRoutine(FirstRun()); }

engine::Routine kv_GunPickUp::FirstRun() {
    if (AutoDestroy) {
        kv_GameData* data = kv_GameData::Instance();
        // With durability in the brawler mode, a worn-out weapon goes at once and a usable one
        // stays for the settings' time, or 60 s without settings. Other weapons use DestroyIn.
        if (kv_RoomBehaviour::CurrentGameMode() == GameMode::BRAWLER && CacheGun.DurabilitySystem) {
            if (Info.currentDurability < 1)
                Destroy(gameObject());
            else
                Destroy(gameObject(), data ? static_cast<float>(data->DroppedWeaponDestroyAfterSeconds) : 60.f);
        } else {
            Destroy(gameObject(), DestroyIn);
        }
    }
    PickupOnCollide = false;
    // The wait counts from Awake, not from Start: if Start comes 0.5 s after Awake, 1.5 s are
    // left. The max keeps a late Start from giving a negative wait.
    co_await engine::WaitForSeconds{std::max(0.f, NoPickupAfterDropSeconds - (engine::Time::time() - existsSince_))};
    PickupOnCollide = true;
}

void kv_GunPickUp::OnTriggerEnter(engine::Collider* other) {
    if (MatchWaiting() || !PickupOnCollide) return;
    bool isPlayer = false;
    platform::NetworkView* view = LocalPlayerView(other, isPlayer);
    if (!isPlayer) return;
    Into = true;
    if (PUM) PUM->LastTrigger = this;
    localPlayerIn = view;
    // Equiped marks a melee weapon whose id is already in a slot. It makes OnUpdate ignore the key
    // and is passed to the prompt, but automatic pick-up does not look at it.
    if (CacheGun.Type == GunType::Knife)
        if (kv_GunManager* manager = other->transform()->root()->gameObject()->GetComponentInChildren<kv_GunManager>(true))
            Equiped = std::any_of(manager->PlayerEquip.begin(), manager->PlayerEquip.end(),
                                  [&](const engine::Ref<kv_Gun>& g) { return g && g->GunID == GunID; });
    kv_GameData* data = kv_GameData::Instance();
    if (m_DetectMode == DetectMode::Trigger) {
        if (data && data->autoPickup)
            Pickup();
        else if (IWeaponHud* hud = PlayerHooks::WeaponHud())
            hud->SetPickUp(true, GunID, this, Equiped);
    }
    // Raycast mode focuses through the shooter camera ray, which this game does not carry.
}

void kv_GunPickUp::OnTriggerExit(engine::Collider* other) {
    if (!Into || !other || !other->gameObject()->CompareTag("Player")) return;
    Into = false;
    kv_GameData* data = kv_GameData::Instance();
    if (!data || !data->autoPickup) HidePrompt();
    localPlayerIn.reset();
}

void kv_GunPickUp::OnDestroy() {
    kv_UpdatableBehaviour::OnDestroy();
    // Destroying the object under the player would otherwise leave its prompt on screen.
    if (Into) HidePrompt();
}

void kv_GunPickUp::HidePrompt() {
    if (IWeaponHud* hud = PlayerHooks::WeaponHud()) hud->SetPickUp(false, GunID, nullptr, false);
}

void kv_GunPickUp::OnUpdate() {
    if (!Into || Equiped || !engine::Input::GetKeyDown(engine::KeyCode::E)) return;
    // Where several triggers overlap, only the one entered last answers, so one key press takes
    // one weapon.
    if (m_DetectMode == DetectMode::Trigger ? (PUM && PUM->LastTrigger == this) : isFocus) Pickup();
}

void kv_GunPickUp::FocusThis(bool focus) {
    isFocus = focus;
    if (IWeaponHud* hud = PlayerHooks::WeaponHud()) hud->SetPickUp(focus, GunID, focus ? this : nullptr, Equiped);
}

void kv_GunPickUp::Pickup() {
    if (kv_GunManager* manager = engine::FindObjectOfType<kv_GunManager>()) {
        // Both refusals return before anything is sent, so the weapon stays in the level and can
        // be tried again.
        if (!manager->CanPickupWeapon()) {
            if (IWeaponHud* hud = PlayerHooks::WeaponHud()) hud->ShowMessage("Loadout is full.");
            engine::Debug::Log("> No empty slot available for new weapon to get picked up !!!");
            return;
        }
        auto* stances = manager->transform()->root()->gameObject()->GetComponentInChildren<CombatStanceManager>(true);
        if (manager->IsMeleeAnimationBeingPlayed || (stances && stances->IsPlayingCombat())) {
            engine::Debug::Log("> Can not pickup the weapon as melee-combat-anim is being played!!!");
            return;
        }
    }
    if (SentPickup) return;
    if (!PUM) PUM = kv_GunPickUpManager::Instance();
    // A placed weapon that was never used comes with its full durability.
    if (Info.currentDurability == 0) Info.currentDurability = CacheGun.Durability;
    // Set only while the send runs. The remote call may be handled before SendPickUp returns, and
    // a nested Pickup then stops at the check above.
    SentPickup = true;
    if (PUM) PUM->SendPickUp(gameObject()->name, GunID, Info);
    SentPickup = false;
    HidePrompt();
}
