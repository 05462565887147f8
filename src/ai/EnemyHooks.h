#pragma once
// What the enemy needs from pieces that sit elsewhere or above it: the saved progress and
// camp sites (campaign), camp-fire resting (campaign), the enemy's senses and weapon, the
// HUD's kill feed, and the tutorial
// flow. Each is an interface one of their components implements, found through the engine's
// index (or among the enemy's children); without it the enemy behaves as in a level without
// that piece.
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "framework/events/Multicast.h"
#include "framework/match/MatchTypes.h"
#include "framework/settings/kv_GunInfo.h"
#include "player/PlayerHooks.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

// The campaign's progress record. Without one nothing is saved: every enemy is alive, no
// checkpoint was cleared and no health was stored.
class IEnemyProgress {
public:
    virtual ~IEnemyProgress() = default;
    virtual bool IsEnemyAlive(const std::string& name) const = 0;
    virtual bool IsEnemyAliveBasedOnCampIdCompareToSavedProgress(int campId) const = 0;
    virtual int GetLastCampIdWithinLastCheckPoint() const = 0;
    // Leaves `health` alone when no record of the enemy exists.
    virtual void GetEnemyHealth(const std::string& name, int& health) const = 0;
};

// A camp site of the level (the campaign's CampSiteActivator implements it and raises the
// event when the player walks in). A scene without any wakes every enemy at once.
class ICampSite {
public:
    virtual ~ICampSite() = default;
};
struct CampSiteEvents {
    static inline Velqo::Framework::Events::Multicast<int> PlayerEntersCampSite;
    static inline Velqo::Framework::Events::Multicast<int> PlayerExitsCampSite;
};

// Camp-fire resting: while the player rests no enemy is after it.
class IPlayerRestingState {
public:
    virtual ~IPlayerRestingState() = default;
    virtual bool IsPlayerResting() const = 0;
};

// One of the enemy's senses (sight, then hearing), among its children.
class IEnemySense {
public:
    virtual ~IEnemySense() = default;
    // The enemy this sense settled on, or null.
    virtual engine::Transform* FinalEnemyTarget() const = 0;
    // FinalEnemyTarget() for a caller that takes a null answer as `otherwise`: a sense may
    // answer `otherwise` without the test that would tell it from null.
    virtual engine::Transform* FinalEnemyTargetOr(engine::Transform* otherwise) const {
        (void)otherwise;
        return FinalEnemyTarget();
    }
    // True when the sense can tell, cheaply and without settling, what FinalEnemyTarget()
    // would answer now (into `target`), and settling on it changes no later answer, so a
    // caller may leave it unasked.
    virtual bool PreviewFinalEnemyTarget(engine::Transform*& target) const {
        (void)target;
        return false;
    }
};

// The enemy's weapon, among its children. Without one the enemy fights bare-handed.
class IEnemyWeapon {
public:
    virtual ~IEnemyWeapon() = default;
    virtual GunType CurrentWeaponType() const = 0;
    // The object of the weapon in hand, or null (bare hands).
    virtual engine::GameObject* CurrentWeaponObject() const = 0;
    // Stops the weapon's timed sequences (death).
    virtual void StopWeaponRoutines() = 0;
};

// The scene's cover-point manager: patrol waypoints of a camp. Without one an enemy out of
// range stands at its post.
class IPatrolPointSource {
public:
    virtual ~IPatrolPointSource() = default;
    // A point of camp `campId` within `radius` of `home`, other than `exclude`; none when the
    // camp has no points.
    virtual std::optional<glm::vec3> GetPatrolPoint(int campId, const glm::vec3& home, float radius,
                                                    const glm::vec3& exclude) const = 0;
};

// The kit kill feed of the HUD. Without one no kill message is shown.
class IEnemyKillFeed {
public:
    virtual ~IEnemyKillFeed() = default;
    // Index of the feed's own icon for a kill the settings asset names no weapon for (a
    // "cmd:" kill, an unknown weapon name).
    virtual int GetCustomIconIndex(const std::string& name) const = 0;
    // A weapon kill entry: `gunId` is the settings asset's weapon id, or minus a custom icon index.
    virtual void SendKillMessage(const std::string& killer, const std::string& killed, int gunId, Team killerTeam,
                                 bool headShot) = 0;
};

// The tutorial flow (the campaign's TutorialHandler) as the roster's kill hook drives it:
// the current step (ITutorialProgress), the number of steps, and the two steps the hook
// starts. Found on the game manager's tutorial object, else by a scene search; without one
// a kill moves no tutorial step.
class ITutorialKillSteps : public ITutorialProgress {
public:
    virtual int TutorialStepCount() const = 0;
    // The resting part of the tutorial, once the first camp's targets are down.
    virtual void PrepareCampRestingTutorial() = 0;
    // Shows step `step` (the handler's ShowTutorial).
    virtual void ShowTutorial(int step) = 0;
};
