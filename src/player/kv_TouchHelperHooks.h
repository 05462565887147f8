#pragma once
// What the touch HUD needs from pieces above it (camp-fire resting, the HUD notification
// bar, the melee controller's skills and combat icons). That piece implements the
// interface on one of its components (found through the engine's index) or raises the static events;
// without it the HUD behaves as in a level without that piece.
#include <string>

#include "framework/events/Multicast.h"
#include "framework/settings/kv_GunInfo.h"

// The camp-fire resting system: whether the player still needs rest.
class IRestingSystemState {
public:
    virtual ~IRestingSystemState() = default;
    virtual bool NeedMoreRest() const = 0;
};

// The resting system's area events: the player entered or left a resting spot by a lit fire.
struct RestingAreaEvents {
    static inline Velqo::Framework::Events::Multicast<> OnAreaEnter;
    static inline Velqo::Framework::Events::Multicast<> OnAreaExit;
};

// The HUD notification bar. Without `stackRepeatativeMessage`, a text already queued or
// showing is dropped.
class IHudNotificationBar {
public:
    virtual ~IHudNotificationBar() = default;
    virtual void PushNotification(const std::string& message, bool stackRepeatativeMessage) = 0;
};

// Raised by the melee controller when a skill starts, whether or not its stance could play;
// the HUD starts the matching skill button's cool-down.
struct SkillActivationEvents {
    static inline Velqo::Framework::Events::Multicast<> Skill1Activated;
    static inline Velqo::Framework::Events::Multicast<> Skill2Activated;
    static inline Velqo::Framework::Events::Multicast<> Skill1WeaponActivated;
    static inline Velqo::Framework::Events::Multicast<> Skill2WeaponActivated;
};

// A combat button of the weapon control set that shows the held weapon's kind (the melee
// controller's icon swapper).
class IWeaponCombatIcon {
public:
    virtual ~IWeaponCombatIcon() = default;
    virtual void UpdateIcon(GunType gunType) = 0;
};
