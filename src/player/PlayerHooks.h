#pragma once
// What the player's body needs from pieces above it (progress record, HUD, crosshair,
// touch hub, camera director, auto-targeting, joysticks, music, tutorial, bot roster,
// inventory).
// Each is implemented by a component of that piece and found through the engine's index; without
// one the player behaves as in a level without that piece.
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/Color.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "framework/events/Multicast.h"
#include "framework/match/InterfaceRef.h"

class kv_GunPickUp;

// A weapon held at the last cleared checkpoint.
struct SavedWeaponRecord {
    int weaponId = 0;
    int lastDurability = 0;
};

// The player's values saved with the last cleared checkpoint.
struct SavedPlayerRecord {
    float health = 0.f;
    float stamina = 0.f;
    int damageDealt = 0;
    int damageTaken = 0;
    int highestHitStreak = 0;
};

// The campaign progress controller.
class IPlayerProgress {
public:
    virtual ~IPlayerProgress() = default;
    virtual bool PlayerRespawned() const = 0;
    virtual bool CanUseSavedDataSinceLastCheckpoint() const = 0;
    virtual std::vector<SavedWeaponRecord> SavedWeapons() const = 0;
    // 0 while no checkpoint of the level has been cleared.
    virtual int GetPlayerLastCheckPoint() const = 0;
    virtual SavedPlayerRecord SavedPlayer() const = 0;
};

// The HUD pieces the weapons touch: message line, pick-up prompt, loadout strip and the
// touch hub's weapon switcher.
class IWeaponHud {
public:
    virtual ~IWeaponHud() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void SetPickUp(bool show, int gunId, kv_GunPickUp* pickUp, bool equipped) = 0;
    virtual void ChangeWeapon(int slot) = 0;
    virtual void UpdateLoadout() = 0;
};

// The HUD pieces of the body: health and stamina readouts, low-health vignette, damage
// overlay and direction, spawn-protection count, notifications, crouch icon, kill camera,
// ladder panel. A HUD overrides what it draws.
class IPlayerHud {
public:
    virtual ~IPlayerHud() = default;
    // Bar value and maximum; `text` is the label (rich text) drawn in `colour`, which also fills the bar.
    virtual void SetHealth(float /*value*/, float /*maxValue*/, const std::string& /*text*/, const engine::Color& /*colour*/) {}
    // Vignette on and heart icon red while low.
    virtual void SetLowHealth(bool /*low*/) {}
    virtual void SetDamageOverlay(float /*alpha*/) {}
    virtual void ShowDamageDirection(const glm::vec3& /*from*/) {}
    virtual void ShowSpawnProtection(int /*secondsLeft*/) {}
    virtual void ShowNotification(const std::string& /*text*/) {}
    virtual void SetStamina(float /*value*/, float /*maxValue*/, const std::string& /*text*/, const engine::Color& /*colour*/) {}
    // Stamina icon red while low.
    virtual void SetLowStamina(bool /*low*/) {}
    // Crouch button icon and the crosshair's crouch state.
    virtual void SetCrouched(bool /*crouched*/) {}
    virtual void OnKillCam(bool /*show*/, const std::string& /*killer*/, int /*gunId*/) {}
    // The shooter kit's ladder panel (its jump-off button), shown while climbing.
    virtual void ShowLadderPanel(bool /*show*/) {}
};

// The kit crosshair: its hit marker shows a hit the local player landed.
class ICrosshair {
public:
    virtual ~ICrosshair() = default;
    virtual void OnHit() = 0;
};

// The camera director's states, numbered as the director numbers them.
enum class CameraDirectorState { ActionCamera = 0, CombatCamera = 1, SlowMotionCamera = 2, RestingCamera = 3, CutsceneCamera = 4 };
enum class CameraShakeKind { MeleeHit = 0, DamageTaken = 1, SprintingFootStep = 2, Explosion = 3, WalkingFootStep = 4 };

// The camera director, as the character controller and the footsteps use it.
class ICameraDirector {
public:
    virtual ~ICameraDirector() = default;
    virtual CameraDirectorState DirectorState() const = 0;
    virtual void ChangeCameraState(CameraDirectorState newState) = 0;
    virtual void OnPlayerReady(engine::Transform* player) = 0;
    virtual void SetEnemyTarget(engine::Transform* enemyTarget) = 0;
    virtual void SetCameraSpeedToRunning() = 0;
    virtual void SetCameraSpeedToDefault() = 0;
    virtual void TriggerZoomWhileRunning(bool enable) = 0;
    virtual void Shake(CameraShakeKind shake) = 0;
};

// Auto-targeting among the player's children.
class IAutoTargeting {
public:
    virtual ~IAutoTargeting() = default;
    // Writes the transform to look at (null without one); true when there is a target.
    virtual bool IsEnemyTargetAvailable(engine::Ref<engine::Transform>& lookAtTarget) = 0;
    virtual bool CanLookAtTarget() const = 0;
    // Auto-targeting walks the character itself, with this input.
    virtual bool UsesAutoTranslate() const = 0;
    virtual glm::vec2 AutoTranslateInput() const = 0; // (horizontal, vertical)
};

// A movement stick of the phone build: the kit joystick or the floating joystick.
class IMovementStick {
public:
    virtual ~IMovementStick() = default;
    virtual float Horizontal() const = 0;
    virtual float Vertical() const = 0;
    virtual bool IsFloatingJoystick() const = 0;
};

// The touch hub's jump and crouch buttons, raised by the hub.
struct PlayerTouchEvents {
    static inline Velqo::Framework::Events::Multicast<> OnJump;
    static inline Velqo::Framework::Events::Multicast<> OnCrouch;
};

// The tutorial flow's current step.
class ITutorialProgress {
public:
    virtual ~ITutorialProgress() = default;
    virtual int CurrentStepIndex() const = 0;
};

// The bot roster's kill count of the bots.
class IBotKillRecord {
public:
    virtual ~IBotKillRecord() = default;
    virtual void SetBotKill(const std::string& botName) = 0;
};

// An enemy brain on the damage causer, which taunts over the player's body.
class IDeathTaunt {
public:
    virtual ~IDeathTaunt() = default;
    virtual void PlayDeathTauntDialoug() = 0;
};

// Kinds of the front end's inventory items.
enum class InventoryItemType { WEAPON_CLUB = 0, WEAPON_AXE = 1, WEAPON_PIPE = 2, CHARACTER_SKIN = 3, DEEPLINK = 4 };

struct EquippedItem {
    InventoryItemType ItemType = InventoryItemType::WEAPON_CLUB;
    std::string EquipGameObject; // template of the equipped look
};

// The front end's inventory: what the player has equipped.
class IEquippedInventory {
public:
    virtual ~IEquippedInventory() = default;
    virtual std::vector<EquippedItem> GetEquippedItems() const = 0;
};

namespace PlayerHooks {
// Answers of a level without a progress record: not respawned, no saved data, no checkpoint.
bool PlayerRespawned();
bool CanUseSavedDataSinceLastCheckpoint();
std::vector<SavedWeaponRecord> SavedWeapons();
int GetPlayerLastCheckPoint();
SavedPlayerRecord SavedPlayer();
// Null when the piece is missing.
IWeaponHud* WeaponHud();
IPlayerHud* PlayerHud();
ICrosshair* Crosshair();
// -1 without a tutorial flow.
int TutorialStepIndex();
} // namespace PlayerHooks
