#pragma once
// The scores panel of the kit's team modes: two team scores and the team-coloured graphics.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

class kv_TeamDeathMatchUI : public engine::Component {
public:
    engine::Ref<engine::GameObject> Content;
    engine::Ref<engine::Text> Team1ScoreText, Team2ScoreText;
    std::vector<engine::Ref<engine::Graphic>> Team1UI, Team2UI;

    // The cached panel, else the one found in the loaded scenes; null without one.
    static kv_TeamDeathMatchUI* Instance();

    void OnDestroy() override;
    void ShowUp();
    void Hide();
    void SetScores(int team1, int team2);
};
