#pragma once
// The level-end screen, opened by the match timer's level-complete callback: time played,
// damage dealt, the grade of the level score, won or failed, and the honor the score is
// worth; its continue button leads to the honor road (or back to the main menu).
#include <string>

#include "campaign/PanelHooks.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "framework/match/InterfaceRef.h"

class LevelEndUi : public engine::Component {
public:
    engine::Ref<engine::GameObject> visibilityLayer; // the screen's root
    // sprites of the failed screen, and of the won one
    std::string redBg, greenBg, redLeftLine, greenLeftLine, redRightLine, greenRightLine;
    engine::Ref<engine::Image> colourBg, leftColourLine, rightColourLine;
    engine::Ref<engine::Text> message, gradeLabel, titleLabelLine1, titleLabel, totalTime, damageDealt, honorPoints;
    engine::Ref<engine::GameObject> lowHealthVingette, playerInfoHUDUI; // HUD hidden at the end
    bool shouldShowHonorRoadUI = true;
    InterfaceRef<IHonorRoad> hManager;

    static constexpr const char* TutorialScene = "Level_Tutorial";
    static constexpr const char* TutorialRewardCollectedKey = "TUTORIAL_REWARD_COLLECTED";
    static constexpr int TutorialHonor = 25;

    LevelEndUi();
    void Start() override;
    void OnDestroy() override;

    void Show(bool visible);
    void RefreshContent();
    void OnLobbyButton();

    // "GRADE S" at or above the first threshold, "GRADE D" below the second, else "GRADE A";
    // "" (reported) when the settings asset gives fewer than two thresholds.
    static std::string GradeOf(int score);
    // Hours, minutes and seconds of the whole seconds played: "01:02:03".
    static std::string ElapsedText(float seconds);

private:
    int HonorToShow(int score) const;

    bool subscribed_ = false;
};
