#pragma once
// Records the match layer hands around: the kit's actor record and the local-kill payload.
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Transform.h"
#include "framework/match/MatchTypes.h"
#include "platform/network/NetworkView.h"

// An actor of the match (the local player, an enemy, another player). Shared: the game
// manager's list and the actor's own code hold the same record.
struct ORVOPlayer {
    std::string Name;
    engine::Ref<engine::Transform> Actor;
    engine::Ref<platform::NetworkView> ActorView;
    bool isRealPlayer = true;
    bool isAlive = true;
    ::Team Team = ::Team::None;
    engine::Ref<engine::Transform> AimPosition;
};

using ORVOPlayerPtr = std::shared_ptr<ORVOPlayer>;

struct KillInfo {
    std::string Killer;
    std::string Killed; // the victim's object name
    std::string KillMethod;
    bool byHeadShot = false;
};
