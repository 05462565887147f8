// The level's UI root: pause layer, respawn countdown, black fade, pick-up prompt and the
// cached instance; and the HUD widgets: weapon strip, fade overlay, post-processing
// switches, progress bar and the team scores panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "campaign/CutSceneModuleHandler.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/media/PostProcessing.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "framework/match/InterfaceRef.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/kv_GameData.h"
#include "frontend/hud/FadeEffect.h"
#include "frontend/hud/HudText.h"
#include "frontend/hud/kv_KillCamUI.h"
#include "player/kv_PlayerHealthManager.h"
#include "frontend/hud/HudWidgets.h"
#include "frontend/hud/kv_PlayerUIBank.h"
#include "frontend/hud/kv_TeamDeathMatchUI.h"
#include "frontend/hud/kv_UIReferences.h"
#include "frontend/hud/kv_WeaponLoadoutUI.h"
#include "player/kv_Gun.h"

namespace {

// The tests rely on the starting states: Pause, Options and PickUp are inactive, Controls and Hub
// are active. Icon has no image of its own; the picture sits on its child, and that is where the
// prompt has to put the sprite.
constexpr const char* RootScene = R"({"objects": [
  {"name": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "kv_UIReferences",
      "pauseUI": {"ref": "Pause"}, "controls": {"ref": "Controls"}, "controller": {"ref": "Hub"},
      "optionsCanvas": {"ref": "UI/Options"}, "FinalFadeAlpha": {"ref": "UI/Fade"},
      "RespawnCountText": {"ref": "UI/Respawn"}, "cutSceneModule": {"ref": "Videos"}}],
   "children": [
     {"name": "Bank", "components": [{"type": "kv_PlayerUIBank", "PickUpUI": {"ref": "UI/Bank/PickUp"},
         "PickUpIconUI": {"ref": "UI/Bank/PickUp/Icon"}, "PickUpText": {"ref": "UI/Bank/PickUp/Text"}}],
      "children": [{"name": "PickUp", "active": false, "children": [
          {"name": "Text", "components": [{"type": "Text"}]},
          {"name": "Icon", "children": [{"name": "Picture", "components": [{"type": "Image"}]}]}]}]},
     {"name": "Options", "active": false},
     {"name": "Respawn", "components": [{"type": "Text"}]},
     {"name": "Fade", "components": [{"type": "CanvasGroup"}]}]},
  {"name": "Pause", "active": false},
  {"name": "Controls"},
  {"name": "Hub"},
  {"name": "Videos", "components": [{"type": "CutSceneModuleHandler"}]}]})";

class UiRoot : public hudtest::HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // The scene's Videos object names this type, so it must be registered before Build reads
        // the scene.
        RegisterCampaignVideoType();
        Build(RootScene);
        // The instance is asked for before the first frame, so it has to be found without one. The
        // frame after it lets the components start.
        root = kv_UIReferences::Instance();
        ASSERT_NE(root, nullptr);
        Frames(1);
    }
    static void RegisterCampaignVideoType() {
        engine::ComponentRegistry::Get().Register<CutSceneModuleHandler>("CutSceneModuleHandler");
    }
    engine::GameObject* Object(const std::string& path) const { return engine::GameObject::Find(path); }
    kv_UIReferences* root = nullptr;
};

TEST_F(UiRoot, ThePauseLayerSwapsWithTheControlsExceptDuringAVideo) {
    // The call returns whether the menu is now open. The same argument opens it here and closes it
    // below, so the argument is not the wanted state.
    EXPECT_TRUE(root->TogglePauseMenu(true));
    EXPECT_TRUE(root->isPauseMenuActive());
    EXPECT_FALSE(root->controls->activeSelf());
    EXPECT_FALSE(root->TogglePauseMenu(true));
    EXPECT_TRUE(root->controls->activeSelf());

    // The flag is set by hand, as if a video were playing. The menu is closed at this point, so a
    // refused request leaves the controls visible.
    engine::FindObjectOfType<CutSceneModuleHandler>()->cutScenePlaying = true;
    root->ShowPauseMenu(true);
    EXPECT_FALSE(root->isPauseMenuActive()) << "opening the pause menu during a video does nothing";
    EXPECT_TRUE(root->controls->activeSelf());
}

TEST_F(UiRoot, TheOptionsCanvasOpensAndCloses) {
    root->ToggleOptionsCanvas(true);
    EXPECT_TRUE(root->IsSettingsMenuOpen());
    root->SaveAndCloseSettingsMenu();
    EXPECT_FALSE(root->IsSettingsMenuOpen());
}

TEST_F(UiRoot, TheRespawnCountdownShowsTheWholeSecondsLeft) {
    // A fixed format replaces the game's texts, so the expected strings do not depend on a
    // language table. Other keys come back unchanged.
    MatchHooks::GameText() = [](const std::string& key) { return key == "RespawnIn" ? std::string("RESPAWN IN {0}") : key; };
    // Only whole seconds left are shown, rounded down. With 5 s the text reads 4 as soon as the
    // count has begun, because slightly less than 5 is left, and it ends on 0.
    kv_GameData::Instance()->PlayerRespawnTime = 5.f;
    root->OnKillCam(true, "Bot_1", 0);
    EXPECT_EQ(root->RespawnCountText->text, "RESPAWN IN 4") << "right after it starts";
    EXPECT_FALSE(root->controller->activeSelf()) << "the touch hub hides while the kill camera shows";
    std::string last;
    // 400 frames are about 6.7 s, longer than the 5 s count, so the last text recorded is the one
    // the countdown leaves behind.
    for (int i = 0; i < 400; ++i) {
        Frames(1);
        if (root->RespawnCountText->text != last) last = root->RespawnCountText->text;
    }
    EXPECT_EQ(last, "RESPAWN IN 0") << "just before it ends";
    // Ending the kill camera is what brings the touch hub back; the countdown running out is not
    // enough to test for it.
    root->OnKillCam(false, "", 0);
    EXPECT_TRUE(root->controller->activeSelf());

    // A respawn time of 0 counts nothing and divides nothing.
    kv_GameData::Instance()->PlayerRespawnTime = 0.f;
    root->OnKillCam(true, "Bot_1", 0);
    EXPECT_EQ(root->RespawnCountText->text, "RESPAWN IN 0");
}

TEST_F(UiRoot, TheLevelOpensFromBlackAndTheFinalFadeLoadsTheMainMenu) {
    engine::CanvasGroup* fade = root->FinalFadeAlpha.get();
    EXPECT_EQ(fade->alpha, 1.f);
    // With the frame from SetUp this makes 51 frames, or 0.85 s, still inside the first black
    // second.
    Frames(50);
    EXPECT_EQ(fade->alpha, 1.f) << "the first second stays black";
    // The end of the fade is recognised by its object being switched off, so the alpha is checked
    // separately for having reached 0.
    RunUntil([&] { return !fade->gameObject()->activeSelf(); }, 3.f);
    EXPECT_EQ(fade->alpha, 0.f);
    EXPECT_FALSE(fade->gameObject()->activeSelf());

    // A small scene of the shipped data stands for the menu.
    kv_GameData::Instance()->MainMenuScene = "Boot";
    // The menu scene's name is replaced before the fade starts, so that the load at its end finds
    // the small scene. The fade object was switched off by the opening and has to be switched on
    // again.
    root->StartFinalFade();
    EXPECT_TRUE(fade->gameObject()->activeSelf());
    // Half a second brings alpha to about 0.5, so the fade to black takes about one second.
    Frames(30);
    EXPECT_GT(fade->alpha, 0.4f);
    EXPECT_LT(fade->alpha, 0.6f);
    // No account client exists to wait for: the menu loads as soon as it is black.
    const float waited = RunUntil([] { return engine::SceneManager::GetActiveScene().name == "Boot"; }, 3.f);
    EXPECT_LT(waited, 1.f);
}

TEST_F(UiRoot, ThePickUpPromptNamesTheWeaponAndShowsItsIconWhenItHasOne) {
    // The two formats tell the calls apart: the last argument of SetPickUp picks the plain text
    // when false and the swap text when true. Both are mixed case, so the upper-case results show
    // that the whole line is raised, not just the weapon's name.
    MatchHooks::GameText() = [](const std::string& key) {
        return key == "PickUpWeapon" ? std::string("Pick up {0}") : std::string("Swap for {0}");
    };
    kv_GameData* data = kv_GameData::Instance();
    // Weapons 8 and 9 are used by index, so the list needs at least ten entries.
    ASSERT_GT(data->AllWeapons.size(), 9u);
    // The icons are set here so that the shipped values do not matter. TearDown unloads the
    // settings asset, so the edits last for this test only.
    data->AllWeapons[9].GunIcon = "axe_icon";
    data->AllWeapons[8].GunIcon = "";
    kv_PlayerUIBank* bank = root->PlayerUI();
    root->SetPickUp(true, 9, nullptr, false);
    EXPECT_TRUE(bank->PickUpUI->activeSelf());
    EXPECT_EQ(bank->PickUpText->text, "PICK UP " + hudtext::UpperCase(data->AllWeapons[9].Name));
    EXPECT_TRUE(bank->PickUpIconUI->activeSelf());
    EXPECT_EQ(Object("UI/Bank/PickUp/Icon/Picture")->GetComponent<engine::Image>()->sprite, "axe_icon");
    root->SetPickUp(true, 8, nullptr, true);
    EXPECT_EQ(bank->PickUpText->text, "SWAP FOR " + hudtext::UpperCase(data->AllWeapons[8].Name));
    // The icon was visible from the previous weapon, so this call has to hide it actively.
    EXPECT_FALSE(bank->PickUpIconUI->activeSelf()) << "a weapon without an icon hides the icon";
    root->SetPickUp(false, 8, nullptr, false);
    EXPECT_FALSE(bank->PickUpUI->activeSelf());
}

TEST_F(UiRoot, TheHealthBarTakesEachValueAndItsFillTakesEachColour) {
    // The root scene has no health bar, so one is made in code. The fill is an image on a child of
    // the slider and is given to nobody by reference, so the colour has to find it through the
    // slider's object.
    engine::GameObject* barObject = engine::Engine::Get().CreateGameObject("HealthBar");
    auto* bar = barObject->AddComponent<engine::Slider>();
    engine::GameObject* fillObject = engine::Engine::Get().CreateGameObject("Fill");
    fillObject->transform()->SetParent(barObject->transform(), false);
    auto* fill = fillObject->AddComponent<engine::Image>();
    root->PlayerUI()->HealthBar = bar;
    // Repeated calls, as at every frame of a regeneration, each reach the fill.
    for (const engine::Color& colour : {engine::Color{1.f, 0.f, 0.f, 1.f}, engine::Color{0.f, 1.f, 0.f, 1.f}}) {
        root->SetHealth(40.f + colour.g, 80.f, "40", colour);
        EXPECT_EQ(bar->maxValue, 80.f);
        EXPECT_EQ(bar->value(), 40.f + colour.g);
        EXPECT_EQ(fill->color, colour);
    }
}

TEST_F(UiRoot, TheKillCameraNamesTheKillerWithItsHealthOutsideTheCampaign) {
    // This is built into the same scene as the UI root, which stays in place beside it.
    Build(R"({"objects": [{"name": "KillCam", "components": [{"type": "kv_KillCamUI", "DetailsBox": {"ref": "KillCam/Box"},
             "KillerNameText": {"ref": "KillCam/Box/Killer"}, "KillerHealthText": {"ref": "KillCam/Box/Health"},
             "GunNameText": {"ref": "KillCam/Box/Gun"}, "GunImage": {"ref": "KillCam/Box/Icon"},
             "KillCamSpectatingText": {"ref": "KillCam/Spectating"}}],
             "children": [{"name": "Box", "active": false, "children": [
               {"name": "Killer", "components": [{"type": "Text"}]}, {"name": "Health", "components": [{"type": "Text"}]},
               {"name": "Gun", "components": [{"type": "Text"}]}, {"name": "Icon", "components": [{"type": "Image"}]}]},
              {"name": "Spectating", "components": [{"type": "Text"}]}]}]})");
    auto* panel = engine::FindObjectOfType<kv_KillCamUI>();
    ASSERT_NE(panel, nullptr);
    // The object is named without the suffix that Show receives. The panel has to strip that
    // suffix both for the name it displays and for finding the killer's health.
    engine::GameObject* killer = engine::Engine::Get().CreateGameObject("Rival");
    // The fraction is cut off, not rounded: 42.7 is shown as 42.
    killer->AddComponent<kv_PlayerHealthManager>()->health = 42.7f;
    const kv_GameData* data = kv_GameData::Instance();
    panel->Show("Rival (die)", 9);
    EXPECT_TRUE(panel->DetailsBox->activeSelf());
    EXPECT_EQ(panel->KillerNameText->text, "Rival");
    EXPECT_EQ(panel->KillerHealthText->text, "HEALTH: 42");
    EXPECT_EQ(panel->GunNameText->text, hudtext::UpperCase(data->GetWeapon(9)->Name));
    EXPECT_EQ(panel->KillCamSpectatingText->text, "<size=8>SPECTATING:</size>\nRival");
    // No object has this name. The health text must be emptied, or it would still show the 42 of
    // the previous killer.
    panel->Show("Nobody", 9);
    EXPECT_EQ(panel->KillerHealthText->text, "") << "no actor of that name";
    panel->HideDetails();
    EXPECT_FALSE(panel->DetailsBox->activeSelf());
}

TEST_F(UiRoot, TheCachedInstancesAreClearedWithTheirObjects) {
    engine::GameObject* panel = engine::Engine::Get().CreateGameObject("Scores");
    // The root scene has no scores panel, so one is added to test both cached instances together.
    panel->AddComponent<kv_TeamDeathMatchUI>();
    ASSERT_NE(kv_TeamDeathMatchUI::Instance(), nullptr);
    engine::Component::Destroy(root->gameObject());
    engine::Component::Destroy(panel);
    // One frame runs after the destruction before the instances are read. From then on each must
    // be null, since a pointer kept past its object would be handed to the next scene.
    Frames(1);
    EXPECT_EQ(kv_UIReferences::Instance(), nullptr);
    EXPECT_EQ(kv_TeamDeathMatchUI::Instance(), nullptr);
    // A new root in a later scene is found again.
    Build(RootScene);
    EXPECT_NE(kv_UIReferences::Instance(), nullptr);
}

// This test builds its own UI root, so it does not use the fixture above, whose scene would put a
// second root beside it.
class RoomHud : public hudtest::HudFixture {};

TEST_F(RoomHud, TheTeamModesScoresRoundEndAndChatReachTheLevelsPanels) {
    Build(R"({"objects": [
      {"name": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"}, {"type": "kv_UIReferences",
          "ChatPanel": {"ref": "UI/Chat"}, "ChatText": {"ref": "UI/Chat/Lines"}, "FinalUI": {"ref": "UI/Final"},
          "FinalWinnerText": {"ref": "UI/Final/Winner"}}],
       "children": [
         {"name": "Chat", "active": false, "children": [{"name": "Lines", "components": [{"type": "Text"}]}]},
         {"name": "Final", "active": false, "children": [{"name": "Winner", "components": [{"type": "Text"}]}]},
         {"name": "Scores", "components": [{"type": "kv_TeamDeathMatchUI", "Content": {"ref": "UI/Scores/Content"},
             "Team1ScoreText": {"ref": "UI/Scores/Content/T1"}, "Team2ScoreText": {"ref": "UI/Scores/Content/T2"}}],
          "children": [{"name": "Content", "active": false, "children": [
              {"name": "T1", "components": [{"type": "Text"}]}, {"name": "T2", "components": [{"type": "Text"}]}]}]}]}]})");
    Frames(1);
    // The calls below go through the interface only. The results are read from the root for round
    // end and chat and from the scores panel for the scores, which shows that each call reaches
    // the right one.
    IRoomHud* hud = FindImplementation<IRoomHud>();
    ASSERT_NE(hud, nullptr) << "the level's UI root is the room HUD";
    kv_UIReferences* root = kv_UIReferences::Instance();
    kv_TeamDeathMatchUI* scores = kv_TeamDeathMatchUI::Instance();
    ASSERT_TRUE(root && scores);
    auto text = [](const engine::Ref<engine::Text>& t) { return t.get()->text; };
    auto active = [](const engine::Ref<engine::GameObject>& go) { return go.get()->activeSelf(); };
    hud->ShowTeamScorePanel(true);
    hud->SetTeamScores(3, 5);
    EXPECT_TRUE(active(scores->Content));
    EXPECT_EQ(text(scores->Team1ScoreText), "3");
    EXPECT_EQ(text(scores->Team2ScoreText), "5");
    hud->ShowTeamScorePanel(false);
    EXPECT_FALSE(active(scores->Content));

    hud->ShowRoundEndText("Team2");
    EXPECT_TRUE(active(root->FinalUI));
    // Only the winner's name in upper case is required; the wording around it is left open.
    EXPECT_NE(text(root->FinalWinnerText).find("TEAM2"), std::string::npos) << text(root->FinalWinnerText);

    // The chat shows its lines, hides after its fade, and a new line in between keeps it up.
    hud->SetChatText("anon: hello");
    hud->ShowChatPanel();
    EXPECT_TRUE(active(root->ChatPanel));
    EXPECT_EQ(text(root->ChatText), "anon: hello");
    hud->HideChatPanel(1.f);
    // Half of the 1 s fade passes before the panel is shown again. The 60 frames after that run to
    // 1.5 s, beyond the moment the first fade would have hidden the panel, so the new showing must
    // have cancelled it.
    Frames(30);
    hud->ShowChatPanel();
    Frames(60);
    EXPECT_TRUE(active(root->ChatPanel)) << "shown again before the fade ended";
    hud->HideChatPanel(0.5f);
    // One second is twice the 0.5 s fade, so the panel has to be gone by now.
    Frames(60);
    EXPECT_FALSE(active(root->ChatPanel));
}

} // namespace
