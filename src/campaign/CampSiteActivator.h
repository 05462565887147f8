#pragma once
// An invisible volume over one camp's area: it tells the camps and the enemies waiting for
// their camp when the local player walks in or out.
#include "ai/EnemyHooks.h"
#include "engine/Component.h"
#include "engine/physics/Collider.h"
#include "framework/events/Multicast.h"
#include "framework/match/kv_GameManager.h"

class CampSiteActivator : public engine::Component, public ICampSite {
public:
    using CampSiteEvents = Velqo::Framework::Events::Multicast<int>;

    int campId = 0;

    // The enemies' brains listen to the same lists through the enemy hooks.
    static inline CampSiteEvents& PlayerEntersCampSite = ::CampSiteEvents::PlayerEntersCampSite;
    static inline CampSiteEvents& PlayerExitsCampSite = ::CampSiteEvents::PlayerExitsCampSite;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};
