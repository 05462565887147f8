#pragma once
// A kit spawn point: registers its transform with the game manager's lists (every
// non-enemy point in the general list, and Team1 / Team2 points in their team's list;
// enemy points only in the enemies' list). Players spawn within SpawnSpace of it.
#include "engine/Component.h"
#include "framework/match/MatchTypes.h"

class kv_SpawnPoint : public engine::Component {
public:
    Team team = Team::All;
    float SpawnSpace = 0.f; // radius of the spawn area

    void OnEnable() override;
    void OnDisable() override;
};
