// Pins the particle counts over a system's life and the post-processing switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/PostProcessing.h"
#include "support/SceneBuild.h"

using namespace engine;

namespace {

// Drives particle systems and post-processing volumes in a fresh engine and scene for each test.
// Tests build an object, step the engine by hand and compare state after a known number of frames.
// The default step of 0.125 s is exact in binary, so frame counts land precisely on durations and
// lifetimes.
class MediaEffects : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Debug::ClearCapture();
        Engine::Get().CreateScene("Effects", 0);
    }
    void Frames(int n, float dt = 0.125f) {
        for (int i = 0; i < n; ++i) Engine::Get().Step(dt);
    }
    // Eight particles a second that live half a second, for one second.
    ParticleSystem* Burst(bool loop) {
        GameObject* go = Engine::Get().CreateGameObject("Sparks");
        // The object stays inactive until the fields are set, because activating it starts the
        // system: the first entry in calls() below is a Play that no test code makes.
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->duration = 1.f;
        ps->loop = loop;
        // At 0.125 s a frame this is 8 * 0.125 = 1 particle per frame, and a 0.5 s lifetime is 4
        // frames, so the count levels off at 4.
        ps->rateOverTime = 8.f;
        ps->startLifetime = 0.5f;
        go->SetActive(true);
        return ps;
    }
};

TEST_F(MediaEffects, OneShotSystemPlaysUntilItsLastParticleDies) {
    ParticleSystem* ps = Burst(false);
    struct Expect {
        int frames;
        int count;
        bool playing, emitting;
    };
    // Rows are cumulative: the checks fall after 4, 8, 11 and 12 frames. The last particle is born
    // at 1.0 s and dies at 1.5 s, which is frame 12, so the system counts as playing for half a
    // second after emission ends.
    const Expect timeline[] = {
        {4, 4, true, true},   // 0.5 s: one per frame, none old enough to die
        {4, 4, true, false},  // 1 s: the duration is over, the oldest have died
        {3, 1, true, false},  // the last one is still alive
        {1, 0, false, false}, // and now gone
    };
    for (const auto& e : timeline) {
        Frames(e.frames);
        EXPECT_EQ(ps->particleCount(), e.count) << "t=" << ps->time();
        EXPECT_EQ(ps->isPlaying(), e.playing) << "t=" << ps->time();
        EXPECT_EQ(ps->isEmitting(), e.emitting) << "t=" << ps->time();
    }
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(MediaEffects, LoopingSystemKeepsEmitting) {
    ParticleSystem* ps = Burst(true);
    // 24 frames are 3 s, three times the duration, and the count still holds at rate times
    // lifetime, 8 * 0.5 = 4.
    Frames(24);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(MediaEffects, StopClearAndEmit) {
    ParticleSystem* ps = Burst(true);
    Frames(4);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 4); // the living particles play out
    Frames(4);
    EXPECT_EQ(ps->particleCount(), 0);
    // Emit adds particles to a stopped system without setting it playing again.
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_FALSE(ps->isPlaying());
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->maxParticles = 100;
    // The living count is capped at maxParticles, but the call record keeps the 300 that was asked
    // for.
    ps->Emit(300);
    EXPECT_EQ(ps->particleCount(), 100);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    // Reduced to pairs so that the whole sequence compares in one go. Both kinds of Stop are
    // recorded alike, with a count of 0.
    std::vector<std::pair<ParticleSystem::CallKind, int>> calls;
    for (const auto& c : ps->calls()) calls.emplace_back(c.kind, c.count);
    using K = ParticleSystem::CallKind;
    EXPECT_EQ(calls, (std::vector<std::pair<K, int>>{{K::Play, 0}, {K::Stop, 0}, {K::Emit, 5}, {K::Stop, 0}, {K::Emit, 300}, {K::Clear, 0}}));
}

TEST_F(MediaEffects, PlayReachesChildrenOnlyWhenAsked) {
    GameObject* root = Engine::Get().CreateGameObject("Effect");
    auto* parent = root->AddComponent<ParticleSystem>();
    GameObject* childGo = Engine::Get().CreateGameObject("Smoke");
    childGo->transform()->SetParent(root->transform());
    auto* child = childGo->AddComponent<ParticleSystem>();
    // Stop reaches the child by default, which puts both systems in a known state before
    // Play(false) is tried.
    parent->Stop();
    EXPECT_FALSE(child->isPlaying());
    parent->Play(false);
    EXPECT_FALSE(child->isPlaying());
    // The parent is stopped again so that the next Play starts from the same state and differs
    // just in its default argument.
    parent->Stop();
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
}

TEST_F(MediaEffects, EffectSwitchesOfAVolume) {
    auto profile = std::make_shared<PostProcessProfile>();
    profile->AddSettings("Bloom").intensity = 2.f;
    profile->AddSettings("MotionBlur").enabled = false;
    auto* volume = Engine::Get().CreateGameObject("PostFX")->AddComponent<PostProcessVolume>();
    volume->profile = profile;
    struct Case {
        const char* effect;
        bool on;
    };
    // An effect is on when the profile has settings for it and they are enabled; Vignette was not
    // added, so it reads as off rather than failing.
    for (const Case& c : {Case{"Bloom", true}, Case{"MotionBlur", false}, Case{"Vignette", false}})
        EXPECT_EQ(volume->IsEffectOn(c.effect), c.on) << c.effect;
    profile->TryGetSettings("MotionBlur")->enabled = true;
    EXPECT_TRUE(volume->IsEffectOn("MotionBlur"));
    EXPECT_EQ(profile->TryGetSettings("Vignette"), nullptr);
    // Zero weight switches off even an enabled effect.
    volume->weight = 0.f;
    EXPECT_FALSE(volume->IsEffectOn("Bloom"));
}

TEST_F(MediaEffects, VolumesNamingOneProfileAssetShareIt) {
    const auto dir = std::filesystem::temp_directory_path() / "brawler-media-effects-test";
    std::filesystem::create_directories(dir);
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the loader opens it.
    std::ofstream(dir / "LevelFX.json") << R"({"settings": {"Bloom": {"intensity": 1.5}, "MotionBlur": {"enabled": false}}})";
    Resources::SetDataRoot(dir.string());
    // Must come before the build, which looks up PostProcessVolume by its type name.
    RegisterEngineTypes();
    const Json doc = Json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "PostProcessVolume", "profile": "LevelFX"}]},
        {"name": "B", "components": [{"type": "PostProcessVolume", "profile": "LevelFX", "weight": 0.5}]},
        {"name": "C", "components": [{"type": "PostProcessVolume", "profile": {"settings": {"Vignette": {"intensity": 0.3}}}}]},
        {"name": "D", "components": [{"type": "PostProcessVolume", "profile": "Missing"}]}]})");
    const auto errors = testsupport::BuildInActiveScene(doc, "FX.json");
    // The data root and the directory are put back before the first ASSERT, since a failing ASSERT
    // returns at once and would skip the cleanup.
    Resources::SetDataRoot(Resources::DefaultDataRoot());
    std::filesystem::remove_all(dir);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no post-processing profile 'Missing'"), std::string::npos) << errors[0];
    auto volumes = FindObjectsOfType<PostProcessVolume>();
    // The volume with the missing profile is still created, with a null profile, so one bad name
    // costs an error and not the component.
    ASSERT_EQ(volumes.size(), 4u);
    EXPECT_EQ(volumes[0]->profile, volumes[1]->profile);
    EXPECT_FLOAT_EQ(volumes[0]->profile->TryGetSettings("Bloom")->intensity, 1.5f);
    // Switched on through A and read through B, whose weight of 0.5 is enough for the effect to
    // count as on.
    volumes[0]->profile->TryGetSettings("MotionBlur")->enabled = true;
    EXPECT_TRUE(volumes[1]->IsEffectOn("MotionBlur"));
    EXPECT_FLOAT_EQ(volumes[2]->profile->TryGetSettings("Vignette")->intensity, 0.3f);
    EXPECT_EQ(volumes[3]->profile, nullptr);
}

} // namespace
