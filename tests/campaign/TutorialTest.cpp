// The training level's script and overlay on a small scene: input steps hold game time at
// 0 until the player uses the control the overlay lifts, timer steps complete by
// themselves, event steps wait for their event, completion is stored, and the resting
// and last-camp steps cope with the order in which the level's events come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CampaignTestSupport.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "campaign/AreaReachedTrigger.h"
#include "campaign/CampaignRegistration.h"
#include "campaign/RestingSystem.h"
#include "campaign/TutorialHandler.h"
#include "campaign/TutorialUIManager.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/UiDriver.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_EventHandler.h"
#include "platform/prefs/PlayerPrefs.h"
#include "player/TouchButtons.h"

namespace {

// Controls of a HUD and the overlay above it; the script's steps by the indexes it knows.
constexpr const char* TutorialScene = R"({
  "objects": [
    {"name": "GameManager", "components": [{"type": "NetworkView"}, {"type": "kv_GameManager", "TutorialHandlerObject": {"ref": "Tutorial"}}]},
    {"name": "AIManager", "components": [{"type": "kv_AIMananger"}]},
    {"name": "Stone", "transform": {"position": [5, 0, 5]}},
    {"name": "AreaMarkers", "children": [
      {"name": "M0", "active": false, "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "AreaMarker"}]},
      {"name": "M1", "active": false, "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "AreaMarker"}]},
      {"name": "M2", "active": false, "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "AreaMarker"}]},
      {"name": "M3", "active": false, "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "AreaMarker"}]}]},
    {"name": "HUD", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"name": "Objective", "components": [{"type": "RectTransform"}]},
      {"name": "Controls", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [1000, 0], "sizeDelta": [600, 400]}], "children": [
        {"name": "Block", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [0, 0], "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "Hand_Attack", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [200, 50], "sizeDelta": [120, 120]}, {"type": "Image"}, {"type": "Button"}]},
        {"name": "Other", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [400, 50], "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]}]},
      {"name": "Rest", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [1700, 600], "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]}]},
    {"name": "Overlay", "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 5}], "children": [
      {"name": "Dim", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]},
      {"name": "Swipe", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [600, 300], "sizeDelta": [600, 400]}, {"type": "Image"}],
       "children": [{"name": "Mark", "components": [{"type": "RectTransform"}]}]},
      {"name": "Hand", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image", "raycastTarget": false}]},
      {"name": "Frame", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image", "raycastTarget": false}]},
      {"name": "TextPanel", "active": false, "components": [{"type": "RectTransform"}], "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
      {"name": "Picture", "active": false, "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "Image"}], "children": [
        {"name": "Continue", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [800, 100], "sizeDelta": [200, 80]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": {"ref": "Tutorial"}, "method": "OnTaskComplete"}]}]}]}]},
    {"name": "Tutorial", "components": [
      {"type": "TutorialUIManager", "ImagePanel": {"ref": "Overlay/Picture"}, "TextPanel": {"ref": "Overlay/TextPanel"},
       "DescText": {"ref": "Overlay/TextPanel/Text"}, "CameraTutorialObj": {"ref": "Overlay/Swipe"}, "PointerSwipe": {"ref": "Overlay/Hand"},
       "TutorialOverlay": {"ref": "Overlay/Dim"}, "PointerWobble": {"ref": "Overlay/Hand"}, "ButtonHighlighter": {"ref": "Overlay/Frame"},
       "Hand_Attack": {"ref": "HUD/Controls/Hand_Attack"}, "Block": {"ref": "HUD/Controls/Block"}, "Rest": {"ref": "HUD/Rest"}},
      {"type": "TutorialHandler", "TutorialUI": {"ref": "Tutorial"}, "RestingStone": {"ref": "Stone"}, "ObjectiveMarker_": {"ref": "HUD/Objective"},
       "AreaMarkers": [{"ref": "AreaMarkers/M0"}, {"ref": "AreaMarkers/M1"}, {"ref": "AreaMarkers/M2"}, {"ref": "AreaMarkers/M3"}],
       "Tutorials": [
        {"Name": "Look", "ID": 1, "TutorialDescription": "Swipe", "TutorialType": "InputBased", "InputObject": {"ref": "Overlay/Swipe"}},
        {"Name": "Walk", "ID": 6, "TutorialDescription": "Follow", "TutorialType": "TimerBased", "Timer_": 4},
        {"Name": "Strike", "ID": 2, "TutorialDescription": "Attack", "TutorialType": "InputBased", "InputObject": {"ref": "HUD/Controls/Hand_Attack"}},
        {"Name": "Wait", "ID": 3, "TutorialDescription": "", "TutorialType": "EventBased"},
        {"Name": "Fire", "ID": 4, "TutorialDescription": "To the fire", "TutorialType": "TimerBased"},
        {"Name": "Guard", "ID": 0, "TutorialDescription": "Block", "TutorialType": "InputBased", "InputObject": {"ref": "HUD/Controls/Block"}},
        {"Name": "Unknown", "ID": 5, "TutorialDescription": "Nothing to press", "TutorialType": "InputBased", "InputObject": {"ref": "HUD/Controls/Other"}},
        {"Name": "S7", "ID": 7, "TutorialType": "TimerBased"},
        {"Name": "S8", "ID": 8, "TutorialType": "TimerBased"},
        {"Name": "S9", "ID": 9, "TutorialType": "TimerBased"},
        {"Name": "LastCamp", "ID": 10, "TutorialDescription": "Clear the camp", "TutorialType": "TimerBased"},
        {"Name": "Done", "ID": 11, "TutorialType": "InputBased", "InputObject": {"ref": "Overlay/Picture/Continue"}}]}]}
  ]
})";

// Fixture that loads the training scene anew for each test, with the match not yet started. Tests
// either play the script from its beginning or jump to a step with ShowTutorial, which takes the
// position in the scene's Tutorials array and not the entry's ID: position 1 is Walk with ID 6,
// position 5 is Guard with ID 0.
class Tutorial : public campaigntest::SmallScene {
protected:
    // The installed hook forwards to the handler's static query on every call, so it gives a new
    // answer once a test has stored the completion.
    void SetUp() override {
        Open("Level_Tutorial", TutorialScene, {"templates/PointerPrefab.json"}, [] {
            // As the game session installs it.
            MatchHooks::IsTutorialComplete() = [] { return TutorialHandler::IsTutorialComplete(); };
        });
        handler = engine::FindObjectOfType<TutorialHandler>();
        // The lines below read through handler, so a null must end SetUp here; googletest then
        // skips the test body as well.
        ASSERT_NE(handler, nullptr) << "a first launch plays the tutorial";
        overlay = handler->TutorialUI.get();
        roster = kv_AIMananger::Instance();
    }
    // Runs n engine frames of 1/60 s each. This is frame time: while a step holds the game at time
    // scale 0 the frames still run, but engine::Time::time() does not move.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Step(1.f / 60.f);
    }
    // The added 0.5 rounds to the nearest frame, since the cast alone would cut a product such as
    // 65.99 down to 65. So 1.1 s gives 66 frames and 0.15 s gives 9.
    static void Seconds(float s) { Frames(static_cast<int>(s * 60.f + 0.5f)); }
    // Match start, and the first step a second later.
    void Begin() {
        // The 66 frames run 6 past the one-second delay, so the first step is certain to be up
        // when Begin returns.
        kv_EventHandler::CallOnMatchStart();
        Seconds(1.1f);
    }
    // Past the first step, which holds the game until the player swipes.
    void BeginPastLookAround() {
        // Tests of later steps start here because the look-around step would otherwise keep the
        // game held. The assertion sits in a helper, so a failed drag returns to the calling test
        // and does not end it.
        Begin();
        ASSERT_TRUE(ui.Drag("Overlay/Swipe", {200.f, 0.f}));
    }
    // An object that cannot be found counts as inactive, just like one that is switched off or has
    // an inactive parent. Paths follow the current hierarchy, so a lifted control has to be asked
    // for under Overlay.
    bool Active(const std::string& path) const {
        engine::GameObject* go = ui.Find(path);
        return go && go->activeInHierarchy();
    }
    // The step is a position in Tutorials, as for ShowTutorial and Index, and must lie within the
    // array, from 0 to 11 in this scene.
    bool Complete(int step) const { return handler->Tutorials[static_cast<size_t>(step)].IsComplete; }
    // Adds a living enemy to a camp. The camp id is set before Register, so the roster never holds
    // the agent without its camp.
    kv_AIShooterAgent* Enemy(int campId) {
        auto* agent = engine::Engine::Get().CreateGameObject("Enemy")->AddComponent<kv_AIShooterAgent>();
        agent->campId = campId;
        roster->Register(agent);
        return agent;
    }

    // These three are borrowed from the loaded scene and set in SetUp. After a test loads the
    // scene again they must not be used; search for the object anew instead.
    TutorialHandler* handler = nullptr;
    TutorialUIManager* overlay = nullptr;
    kv_AIMananger* roster = nullptr;
    engine::UiDriver ui;
};

TEST_F(Tutorial, InputStepsHoldGameTimeUntilTheControlTheOverlayLiftsIsUsed) {
    Begin();
    // The look-around step: the swipe area, and the game held.
    ASSERT_EQ(handler->Index(), 0);
    EXPECT_TRUE(Active("Overlay/Swipe"));
    EXPECT_TRUE(TutorialHandler::GamePaused);
    // Taken while the step is already holding the game, so the 120 frames that follow must leave
    // it exactly as it is. It serves again after the swipe to show that time has resumed.
    const float held = engine::Time::time();
    Seconds(2.f);
    EXPECT_FLOAT_EQ(engine::Time::time(), held) << "game time stands still";
    EXPECT_FALSE(Complete(0));
    ASSERT_TRUE(ui.Drag("Overlay/Swipe", {200.f, 0.f}));
    EXPECT_TRUE(Complete(0));
    EXPECT_FALSE(TutorialHandler::GamePaused);
    EXPECT_FALSE(Active("Overlay/Swipe"));
    // The scene starts this marker inactive, so finding it active proves that completing the
    // look-around step switched it on.
    EXPECT_TRUE(Active("AreaMarkers/M0")) << "the first walk target";
    EXPECT_TRUE(Active("HUD/Objective"));
    Seconds(0.5f);
    EXPECT_GT(engine::Time::time(), held);

    // The attack step: its control is lifted above the dimming; nothing else can be pressed.
    engine::GameObject* attack = ui.Find("HUD/Controls/Hand_Attack");
    // The object is kept by pointer because lifting moves it to another parent, after which its
    // HUD path no longer finds it.
    ASSERT_NE(attack, nullptr);
    // Jumps straight to Strike and leaves out the Walk step at position 1, which is why no Walk
    // entry appears in the events compared at the end.
    handler->ShowTutorial(2);
    // Lifting is a change of parent: under Overlay the control belongs to the canvas with sorting
    // order 5, where it can receive presses that the dimming keeps from the HUD.
    EXPECT_EQ(engine::UiDriver::PathOf(attack), "Overlay/Hand_Attack");
    EXPECT_TRUE(Active("Overlay/Dim"));
    EXPECT_TRUE(Active("Overlay/Hand"));
    EXPECT_EQ(ui.ReadText("Overlay/TextPanel/Text"), "Attack");
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    // Other is neither moved nor disabled. The Dim image stretches over the whole canvas above the
    // HUD and takes the press, so Click reports failure.
    EXPECT_FALSE(ui.Click("HUD/Controls/Other")) << "covered by the dimming";
    Seconds(1.f);
    // The time scale is still 0 here, so the pulse has to run on unscaled time; driven by game
    // time, the scale would have stayed at 1.
    EXPECT_NE(attack->transform()->localScale.value().x, 1.f) << "it pulses";
    ASSERT_TRUE(ui.Click("Overlay/Hand_Attack"));
    EXPECT_TRUE(Complete(2));
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_EQ(engine::UiDriver::PathOf(attack), "HUD/Controls/Hand_Attack") << "back in its place";
    // The children of Controls are Block 0, Hand_Attack 1 and Other 2. With the control lifted
    // out, Other moves down to 1, so simply adding it back would put it at 2; index 1 shows that
    // its old place was remembered.
    EXPECT_EQ(attack->transform()->GetSiblingIndex(), 1);
    EXPECT_FALSE(Active("Overlay/Dim"));
    // The scale and the touch button are checked only after two frames, which leaves room for
    // their clean-up to land on a frame after the click.
    Frames(2);
    EXPECT_FLOAT_EQ(attack->transform()->localScale.value().x, 1.f);
    EXPECT_EQ(attack->GetComponent<TButton>(), nullptr) << "the step's touch button goes with it";

    // Step id 0 lifts and points without a pulse; a control the overlay does not list shows
    // only its text, and holds the game until something else moves the script on.
    engine::GameObject* block = ui.Find("HUD/Controls/Block");
    handler->ShowTutorial(5);
    EXPECT_EQ(engine::UiDriver::PathOf(block), "Overlay/Block");
    // The same wait as for the attack control, so the unchanged scale comes from the kind of step
    // and not from too short a time.
    Seconds(1.f);
    EXPECT_FLOAT_EQ(block->transform()->localScale.value().x, 1.f);
    ASSERT_TRUE(ui.Click("Overlay/Block"));
    // This entry names HUD/Controls/Other as its input object, but the overlay's own references
    // cover only Hand_Attack, Block and Rest, so there is nothing for it to lift.
    handler->ShowTutorial(6);
    EXPECT_EQ(ui.ReadText("Overlay/TextPanel/Text"), "Nothing to press");
    EXPECT_FALSE(Active("Overlay/Dim"));
    // With no dimming the press does reach the button, yet it does not complete the step: an
    // unlisted control is not connected to the script.
    ASSERT_TRUE(ui.Click("HUD/Controls/Other"));
    EXPECT_FALSE(Complete(6));
    EXPECT_TRUE(TutorialHandler::GamePaused);
    // Comparing the whole list also proves what is absent. Step entries are written on completion
    // and not on showing, so the Unknown step, shown but never completed, leaves none.
    EXPECT_EQ(platform->events, (std::vector<std::string>{"tutorial start tut_01 Zerazo", "tutorial step Look Zerazo",
                                                          "tutorial step Strike Zerazo", "tutorial step Guard Zerazo"}));
}

TEST_F(Tutorial, ATimerStepCompletesByItselfAndAnEventStepWaitsForItsEvent) {
    BeginPastLookAround();
    handler->ShowTutorial(1); // 4 s, the flashing objective marker
    EXPECT_EQ(ui.ReadText("Overlay/TextPanel/Text"), "Follow");
    EXPECT_FALSE(TutorialHandler::GamePaused) << "a timer step lets the game run";
    // The two waits close in on the 4 s timer from both sides: 234 frames are 3.9 s and leave the
    // step open, and 12 more make 4.1 s and complete it.
    Seconds(3.9f);
    EXPECT_FALSE(Complete(1));
    Seconds(0.2f);
    EXPECT_TRUE(Complete(1));
    EXPECT_FALSE(Active("Overlay/TextPanel"));

    handler->ShowTutorial(3); // an event step shows nothing and waits
    EXPECT_FALSE(Active("Overlay/TextPanel"));
    EXPECT_FALSE(TutorialHandler::GamePaused);
    // Well beyond the 4 s timer of the earlier step, so a timer left running from it, or one
    // wrongly started for this step, would show.
    Seconds(10.f);
    EXPECT_FALSE(Complete(3));
    // The event moves the script one position on, from 3 to 4, and shows that step at once,
    // without a frame in between.
    kv_EventHandler::ShowNextTutorial.Invoke();
    EXPECT_EQ(handler->Index(), 4);
    EXPECT_EQ(ui.ReadText("Overlay/TextPanel/Text"), "To the fire");
    // The scene gives this entry no Timer_ value, so it keeps 0. That must mean no timer at all,
    // not one that runs out immediately.
    Seconds(10.f);
    EXPECT_FALSE(Complete(4)) << "a timer of 0 never completes by itself";
}

TEST_F(Tutorial, CompletingTheLastStepStoresTheCompletionForTheMenu) {
    BeginPastLookAround();
    EXPECT_FALSE(TutorialHandler::IsTutorialComplete());
    // Position 11 is the last of the twelve entries; completing that one is what stores the
    // tutorial as done, whichever steps were left out before it.
    handler->ShowTutorial(11);
    EXPECT_TRUE(Active("Overlay/Picture"));
    EXPECT_FALSE(Active("Overlay/TextPanel"));
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    EXPECT_FALSE(platform::PlayerPrefs::HasKey(TutorialHandler::TutorialCompleteKey)) << "not before the last step is done";
    // The click reaches the handler through the scene data: the button's onClick calls
    // OnTaskComplete on the Tutorial object.
    ASSERT_TRUE(ui.Click("Overlay/Picture/Continue"));
    // The key is spelled out here instead of taken from TutorialCompleteKey, so changing the
    // constant, which would lose completions already stored, fails the test.
    EXPECT_EQ(platform::PlayerPrefs::GetInt("TutorialComplete_FTUE", 0), 1);
    EXPECT_TRUE(TutorialHandler::IsTutorialComplete());
    EXPECT_TRUE(MatchHooks::IsTutorialComplete()());
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    // Only the last two entries matter here. Stepping back two from the end is valid because the
    // match start and the look-around step have already written two.
    EXPECT_EQ(std::vector<std::string>(platform->events.end() - 2, platform->events.end()),
              (std::vector<std::string>{"tutorial complete tut_01 Zerazo", "tutorial complete  Zerazo"}));
    // Stored: the next load of the training level does not play it.
    engine::SceneManager::LoadScene("Level_Tutorial");
    Frames(1);
    // The same search found a handler in SetUp, so the stored completion is what makes the
    // difference.
    EXPECT_EQ(engine::FindObjectOfType<TutorialHandler>(), nullptr);
}

// The resting step looks for the pointer over the resting stone, which comes only when the
// camp-fire is lit, a few seconds after the camp empties; it waits for it rather than
// finding nothing and leaving the pointer to show the rest button before its time.
TEST_F(Tutorial, TheRestingStepWaitsForTheCampFiresPointer) {
    BeginPastLookAround();
    // Called directly, so the wait for the pointer is tested without playing the steps that lead
    // up to it.
    handler->PrepareCampRestingTutorial();
    Seconds(3.f);
    EXPECT_FALSE(Active("AreaMarkers/M2")) << "no pointer yet, so no marker to the fire";
    // The pointer becomes a child of Stone, the object the handler holds as RestingStone, because
    // that is where the resting step looks. The prefab can be created here because SetUp passed
    // its template to Open.
    engine::GameObject* pointer = engine::Instantiate(RestingSystem::PointerPrefab, ui.Find("Stone")->transform());
    ASSERT_NE(pointer, nullptr);
    Frames(3);
    EXPECT_FALSE(pointer->activeSelf()) << "hidden until the camera has shown the fire";
    EXPECT_TRUE(Active("AreaMarkers/M2"));
    // The trigger has to be the one on this very pointer, as the step has no other way to know
    // when the player gets to the fire.
    EXPECT_EQ(handler->restingTrigger.get(), pointer->GetComponent<AreaReachedTrigger>());
}

// The rest button must show for 0.2 s without a break before the resting step goes on.
TEST_F(Tutorial, TheRestButtonWatchStartsOverWhenTheButtonHides) {
    BeginPastLookAround();
    int calls = 0;
    // The callback holds calls by reference, so the counter must outlive the watch; both stay
    // within this test.
    overlay->EvaluateRestButton([&calls] { ++calls; });
    engine::GameObject* rest = ui.Find("HUD/Rest");
    rest->SetActive(true);
    // Nine frames, three short of the 12 that make up 0.2 s.
    Seconds(0.15f);
    rest->SetActive(false);
    // The watch needs a frame with the button hidden to notice the break; hiding and showing it
    // within one frame could pass unseen.
    Frames(1);
    rest->SetActive(true);
    // Nine more frames make 18 shown in total, or 0.3 s. A watch that added up both stretches
    // would have called by now; one that starts over has counted only 0.15 s.
    Seconds(0.15f);
    EXPECT_EQ(calls, 0);
    // Six more frames bring the unbroken stretch to 15, or 0.25 s, which is past the limit.
    Seconds(0.1f);
    EXPECT_EQ(calls, 1);
    Seconds(1.f);
    EXPECT_EQ(calls, 1) << "the watch ends";
}

// The last camp emptied before its step (the second to last) came: the roster's hook saw no
// such step, so the step itself brings the last one, and the completion is stored.
TEST_F(Tutorial, TheLastCampEmptiedEarlyStillCompletesTheTutorial) {
    BeginPastLookAround();
    kv_AIShooterAgent* guard = Enemy(TutorialHandler::LastCampId);
    handler->ShowTutorial(10);
    // Longer than the roughly one second after which an empty camp moves the script on, so staying
    // at 10 is due to the guard.
    Seconds(2.f);
    EXPECT_EQ(handler->Index(), 10) << "a living guard: the step waits for the camp";
    // Emptying the list directly reports no death, so only the step's own look at the roster can
    // find the camp empty.
    roster->AllBots.clear(); // the guard fell earlier in the level
    (void)guard;
    // Goes back one position so that the second-to-last step arrives through the event, as it does
    // in play.
    handler->ShowTutorial(9);
    Seconds(0.5f);
    kv_EventHandler::ShowNextTutorial.Invoke(); // the second-to-last step comes
    EXPECT_EQ(handler->Index(), 10);
    // After 54 frames the last step must not be there yet, and 12 more carry the wait to 1.1 s.
    // The script therefore moves on about a second after the step came, with no further event.
    Seconds(0.9f);
    EXPECT_EQ(handler->Index(), 10);
    Seconds(0.2f);
    EXPECT_EQ(handler->Index(), 11);
    ASSERT_TRUE(ui.Click("Overlay/Picture/Continue"));
    EXPECT_TRUE(TutorialHandler::IsTutorialComplete());
}

} // namespace
