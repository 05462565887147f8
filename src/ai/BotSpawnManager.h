#pragma once
// The campaign's enemy spawner: creates the level's bot holder (children are camps 1..n,
// grandchildren their enemies), names and registers every enemy with the roster, and turns
// kill reports into camp-clear, boss-entry and all-enemies-killed events.
#include <map>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace Velqo::Framework::AI {

class BotSpawnManager : public engine::Component {
public:
    static constexpr int BossCampId = 10;
    static constexpr const char* SingleEnemyPrefix = "SingleEnemyCheat_";
    // Set by the developer tools: load the single-enemy variant of the holder.
    static inline bool loadWithSingleEnemy = false;

    std::string botHolderName;
    engine::Ref<engine::GameObject> botHolderObject;
    std::map<int, int> aliveBotArray; // camp id -> living enemies

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    engine::GameObject* GetBotHolderObject() const { return botHolderObject.get(); }
    void InitBotArray();

private:
    void SpawnBots();
    void OnBotKilled(int campId);
};

} // namespace Velqo::Framework::AI
