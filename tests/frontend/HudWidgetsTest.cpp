// The HUD widgets: the weapon strip's sequence, the fade overlay's state machine, the
// post-processing switches, the gradient progress bar and the team scores panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "engine/Transform.h"
#include "engine/media/PostProcessing.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/kv_GameData.h"
#include "frontend/hud/FadeEffect.h"
#include "frontend/hud/HudWidgets.h"
#include "frontend/hud/kv_TeamDeathMatchUI.h"
#include "frontend/hud/kv_WeaponLoadoutUI.h"
#include "player/kv_Gun.h"

namespace {

// Returns one slot as a JSON object without a trailing comma, so the caller adds the separators.
// Anchors and pivot are at the lower left and the x offset is 100 times the index: slot 2 starts
// at 200. The slot has an image of its own as well as one on its Icon child, so the strip has to
// pick the right one.
std::string Slot(int i) {
    return R"({"name": "Slot)" + std::to_string(i) + R"(", "components": [{"type": "RectTransform", "anchorMin": [0, 0],
      "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" + std::to_string(100 * i) + R"(, 0], "sizeDelta": [80, 80]},
      {"type": "Image"}], "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})";
}

class Strip : public hudtest::HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        // The Back frame has the same anchors, pivot and size as the slots, so its position can be
        // compared directly with that of the slot it marks. The CanvasGroup sits on Strip, a child
        // of the object with the component, so hiding the strip leaves the component itself
        // active.
        Build(R"({"objects": [{"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
          {"name": "Loadout", "components": [{"type": "RectTransform"}, {"type": "kv_WeaponLoadoutUI",
             "BackRect": {"ref": "Canvas/Loadout/Strip/Back"}, "Alpha": {"ref": "Canvas/Loadout/Strip"},
             "SlotsGroups": [{"ref": "Canvas/Loadout/Strip/Slot0"}, {"ref": "Canvas/Loadout/Strip/Slot1"},
                             {"ref": "Canvas/Loadout/Strip/Slot2"}]}],
           "children": [{"name": "Strip", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"}], "children": [
             {"name": "Back", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
               "pivot": [0, 0], "sizeDelta": [80, 80]}]},)" +
              Slot(0) + "," + Slot(1) + "," + Slot(2) + "]}]}]}]}");
        strip = engine::FindObjectOfType<kv_WeaponLoadoutUI>(true);
        ASSERT_NE(strip, nullptr);
        // The strip hides itself and collects its icons while starting, so the tests need this
        // frame before they look at either.
        Frames(1);
    }
    engine::GameObject* StripObject() const { return strip->Alpha->gameObject(); }
    // This reads the tint on the renderer, not the image's own colour field. The highlight is made
    // with that tint.
    engine::Color IconColour(int i) const { return strip->IconsImg[static_cast<size_t>(i)]->canvasRendererColor(); }
    kv_WeaponLoadoutUI* strip = nullptr;
};

TEST_F(Strip, IsHiddenWhenCreatedWithTheIconsUnderTheSlotGroups) {
    EXPECT_FALSE(StripObject()->activeSelf());
    EXPECT_EQ(strip->Alpha->alpha, 0.f);
    // The scene lists no icons, so these three were found under the slot groups. The name checked
    // next shows that the child's image was taken and not the one on the slot.
    ASSERT_EQ(strip->IconsImg.size(), 3u);
    EXPECT_EQ(strip->IconsImg[1]->gameObject()->name, "Icon");
}

TEST_F(Strip, ALoadoutOfTwoWeaponsHidesTheThirdSlot) {
    engine::GameObject* holder = engine::Engine::Get().CreateGameObject("Guns");
    auto* hands = holder->AddComponent<kv_Gun>();
    auto* axe = holder->AddComponent<kv_Gun>();
    // The ids select entries of the settings asset, and the icon shown comes from there and not
    // from the gun.
    hands->GunID = 5;
    axe->GunID = 9;
    strip->SetInitLoadout({hands, axe});
    const kv_GameData* data = kv_GameData::Instance();
    EXPECT_EQ(strip->IconsImg[1]->sprite, data->GetWeapon(9)->GunIcon);
    EXPECT_TRUE(strip->SlotsGroups[1]->gameObject()->activeSelf());
    EXPECT_FALSE(strip->SlotsGroups[2]->gameObject()->activeSelf());
    // The first weapon given becomes the current one. Its icon is black against the frame and the
    // other is white.
    EXPECT_EQ(strip->current, 0);
    EXPECT_EQ(IconColour(0), engine::Color::black());
    EXPECT_EQ(IconColour(1), engine::Color::white());
}

TEST_F(Strip, AChangeFlashesTheStripSlidesTheFrameAndHidesAgain) {
    strip->ChangeWeapon(2);
    EXPECT_EQ(strip->current, 2);
    EXPECT_TRUE(StripObject()->activeSelf());
    Frames(8);
    // The first step ran at once: nine steps of 4 x frame time.
    EXPECT_NEAR(strip->Alpha->alpha, 9 * 4.f / 60.f, 1e-4f) << "alpha rises by 4 x frame time";
    // The eight frames already run are added first, so that the total covers the whole sequence
    // from the change to the hiding.
    float elapsed = 8.f / 60.f + RunUntil([&] { return strip->Alpha->alpha >= 1.f; }, 1.f);
    elapsed += 20.f / 60.f;
    // Twenty frames are 0.33 s, longer than the slide of 1/7 s and well within the 2.5 s hold. The
    // frame is therefore at rest on its slot while the strip is still visible.
    Frames(20);
    EXPECT_FLOAT_EQ(strip->BackRect->ScreenPosition().x, strip->SlotsGroups[2]->ScreenPosition().x) << "the frame reached slot 2";
    EXPECT_EQ(IconColour(2), engine::Color::black());
    EXPECT_EQ(IconColour(0), engine::Color::white());
    elapsed += RunUntil([&] { return !StripObject()->activeSelf(); }, 10.f);
    // Rise 0.25 s, slide 1/7 s, hold 2.5 s, fall 0.25 s.
    EXPECT_NEAR(elapsed, 0.25f + 1.f / 7.f + 2.5f + 0.25f, 0.1f);
    EXPECT_EQ(strip->Alpha->alpha, 0.f);
}

TEST_F(Strip, DoesNothingWhileTheSettingsAssetHidesIt) {
    // The switch is turned off after the strip has started, so it has to be read at the change
    // itself. The current slot stays 0 as well: the request is dropped, not just left undrawn.
    kv_GameData::Instance()->ShowWeaponLoadout = false;
    strip->ChangeWeapon(1);
    Frames(5);
    EXPECT_EQ(strip->current, 0);
    EXPECT_FALSE(StripObject()->activeSelf());
}

class Overlay : public hudtest::HudFixture {};

TEST_F(Overlay, FadesInAndOutThroughItsStatesAndReportsEachEnd) {
    Build(R"({"objects": [{"name": "Fade", "components": [{"type": "RectTransform"}, {"type": "Image"},
             {"type": "Animator", "controller": "ScreenFade"}, {"type": "FadeEffect"}]}]})");
    auto* fade = engine::FindObjectOfType<FadeEffect>();
    ASSERT_NE(fade, nullptr);
    Frames(1);
    EXPECT_FALSE(fade->image->raycastTarget) << "it starts letting input through";
    int ins = 0, outs = 0;
    // One callback is added on the component and the other through the interface, so both ways of
    // listening are covered.
    fade->OnFadeInComplete.Add(Velqo::Framework::Events::Callback<>([&] { ++ins; }));
    IScreenFade* seam = fade;
    seam->FadeOutCompleted().Add(Velqo::Framework::Events::Callback<>([&] { ++outs; }));
    seam->TriggerFadeIn();
    // Input is blocked from the moment the fade is triggered, before a frame has run, and not only
    // once the screen is dark.
    EXPECT_TRUE(fade->image->raycastTarget) << "blocks input while dark";
    // The time runs until the callback arrives, so the range check covers the length of the fade
    // and the moment of the report. A callback that never came would return about 3 s and fail.
    const float in = RunUntil([&] { return ins > 0; }, 3.f);
    EXPECT_NEAR(in, 0.5f, 0.05f);
    EXPECT_EQ(fade->image->color.a, 1.f);
    seam->TriggerFadeOut();
    const float out = RunUntil([&] { return outs > 0; }, 3.f);
    EXPECT_NEAR(out, 0.5f, 0.05f);
    EXPECT_FALSE(fade->image->raycastTarget);
    // Two more frames give a finished state the chance to report again; each end must be reported
    // once.
    Frames(2);
    EXPECT_EQ(ins, 1);
    EXPECT_EQ(outs, 1);
}

class Widgets : public hudtest::HudFixture {};

TEST_F(Widgets, PostProcessingSwitchesOnlyTheEffectsTheProfileHas) {
    engine::GameObject* go = engine::Engine::Get().CreateGameObject("PostFX");
    auto profile = std::make_shared<engine::PostProcessProfile>();
    for (const char* effect : {"ChromaticAberration", "AmbientOcclusion", "MotionBlur"}) profile->AddSettings(effect).enabled = false;
    auto* switches = go->AddComponent<kv_PostProcessEffects>();
    // The component shares the profile with the test, so changes it makes are visible through the
    // local pointer.
    switches->processProfile = profile;
    // The event is static and reaches the component through its subscription, with no frame in
    // between. All five flags are on, but only the three effects present may change, and no
    // missing one may be added.
    kv_EventHandler::SetEffectChange(true, true, true, true, true);
    EXPECT_TRUE(profile->TryGetSettings("ChromaticAberration")->enabled);
    EXPECT_TRUE(profile->TryGetSettings("AmbientOcclusion")->enabled);
    EXPECT_TRUE(profile->TryGetSettings("MotionBlur")->enabled);
    EXPECT_FALSE(profile->HasSettings("Bloom")) << "a profile without bloom ignores the bloom flag";
    // Only the first and last flags are off, and chromatic aberration and motion blur are the two
    // that follow them.
    kv_EventHandler::SetEffectChange(false, true, true, true, false);
    EXPECT_FALSE(profile->TryGetSettings("ChromaticAberration")->enabled);
    EXPECT_FALSE(profile->TryGetSettings("MotionBlur")->enabled);
    go->SetActive(false); // no longer listening
    // All flags are on again, so chromatic aberration would switch back on if the inactive
    // component still heard the event.
    kv_EventHandler::SetEffectChange(true, true, true, true, true);
    EXPECT_FALSE(profile->TryGetSettings("ChromaticAberration")->enabled);
}

TEST_F(Widgets, TheProgressBarFillFollowsTheGradient) {
    Build(R"({"objects": [{"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Slider"},
             {"type": "GenericProgressBar", "slider": {"ref": "Bar"}, "fill": {"ref": "Bar/Fill"},
              "gradient": {"colorKeys": [{"color": [1, 0, 0, 1], "time": 0}, {"color": [0, 0, 1, 1], "time": 1}]}}],
             "children": [{"name": "Fill", "components": [{"type": "Image"}]}]}]})");
    auto* bar = engine::FindObjectOfType<GenericProgressBar>();
    // Setting the maximum also fills the bar: the value becomes 200, the fraction 1, and the fill
    // takes the gradient's blue end.
    bar->SetMaxProgressValue(200.f);
    EXPECT_EQ(bar->slider->value(), 200.f);
    EXPECT_EQ(bar->fill->color, (engine::Color{0, 0, 1, 1}));
    bar->SetProgressValue(0.f);
    EXPECT_EQ(bar->fill->color, (engine::Color{1, 0, 0, 1}));
    // 100 of 200 is 0.5, halfway from red to blue, so red is 0.5. No frame runs in this test; the
    // colour follows within each call.
    bar->SetProgressValue(100.f);
    EXPECT_NEAR(bar->fill->color.r, 0.5f, 1e-4f);
}

TEST_F(Widgets, TheScoresPanelShowsTheScoresInTeamColours) {
    Build(R"({"objects": [{"name": "Scores", "components": [{"type": "kv_TeamDeathMatchUI", "Content": {"ref": "Scores/Content"},
             "Team1ScoreText": {"ref": "Scores/Content/T1"}, "Team2ScoreText": {"ref": "Scores/Content/T2"},
             "Team1UI": [{"ref": "Scores/Content/T1"}], "Team2UI": [{"ref": "Scores/Content/T2"}]}],
             "children": [{"name": "Content", "active": false, "children": [
               {"name": "T1", "components": [{"type": "Text"}]}, {"name": "T2", "components": [{"type": "Text"}]}]}]}]})");
    // The instance is found on the first request, before any frame has run.
    kv_TeamDeathMatchUI* panel = kv_TeamDeathMatchUI::Instance();
    ASSERT_NE(panel, nullptr);
    panel->ShowUp();
    panel->SetScores(3, 7);
    EXPECT_TRUE(panel->Content->activeSelf());
    EXPECT_EQ(panel->Team1ScoreText->text, "3");
    EXPECT_EQ(panel->Team2ScoreText->text, "7");
    const kv_GameData* data = kv_GameData::Instance();
    // The team's colour is used with full alpha, whatever alpha the settings asset holds. The T1
    // text is also the only entry of Team1UI, so the colour can be read from it.
    EXPECT_EQ(panel->Team1ScoreText->color, (engine::Color{data->Team1Color.r, data->Team1Color.g, data->Team1Color.b, 1.f}));
    panel->Hide();
    EXPECT_FALSE(panel->Content->activeSelf());
}

} // namespace
