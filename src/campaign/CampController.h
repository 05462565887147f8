#pragma once
// One enemy camp of a campaign level: its id along the route, its scenery, and the
// camp-fire lit once its enemies are down. It learns its enemies from the roster once the
// match is playing, counts the player's kills among them and raises camp-cleared when the
// last one falls. CampActivated tells the level that a camp-fire was lit (the progress
// record's last camp-fire, resting spots round it).
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "framework/events/Multicast.h"
#include "framework/match/MatchRecords.h"

class CampController : public engine::Component {
public:
    static constexpr float CampFireDelay = 3.f;   // seconds from camp-cleared to the lit camp-fire
    static constexpr float FirstLookAfter = 3.f;  // seconds before the first look at the match state
    static constexpr float LookAgainEvery = 1.f;

    engine::Ref<engine::Transform> campReference; // the camp's scenery root; optional
    std::string campPrefab;                       // template of the camp-fire
    int campId = 0;
    bool hasCampFire = true;
    int fireCampRadius = 2; // metres, the camp-fire's sphere trigger
    std::vector<engine::Ref<engine::GameObject>> enemies;
    int noOfEnemyGotKilledFromTheUnit = 0;

    static inline Velqo::Framework::Events::Multicast<int> CampActivated;
    static inline Velqo::Framework::Events::Multicast<CampController*> PlayerEntersTheCamp;
    static inline Velqo::Framework::Events::Multicast<CampController*> PlayerExitsTheCamp;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Lights the camp-fire; called by name CampFireDelay after the camp is cleared.
    void InstantiateCamp();
    // Shows the scenery only of the camp `id` and its two neighbours.
    void ToggleCampFireBasedOnId(int id);
    void OnLocalKill(const KillInfo& info);

private:
    engine::Routine IdentifyEnemiesWhenPlaying();
    void IdentifyEnemies();
    bool BelongsToCamp(const std::string& killed) const;
    // Each kill makes the camp's remaining enemies attack more often.
    void RaiseAggression();
};
