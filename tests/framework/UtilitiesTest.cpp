/*
 * Tests small helpers and components: shuffling and picking, login texts, pointer tests, scoring,
 * time text, cursor, timed destruction, pooled decals and rotation. The plain functions are
 * checked with tables of inputs and results. The components are put on objects in a freshly reset
 * engine, which Run then steps in frames of fixed length, so lifetimes and turns can be worked out
 * exactly. Scripted input stands in for mouse and touch.
 */
#include "framework/utils/CampaignScore.h"
#include "framework/utils/DecalDestroyer.h"
#include "framework/utils/DestroyAfter.h"
#include "framework/utils/DontDestroyOnUnload.h"
#include "framework/utils/Rotate.h"
#include "framework/utils/RotateGO.h"
#include "framework/utils/UtilityGizmo.h"
#include "framework/utils/UtilityTypes.h"
#include "framework/utils/Utilities.h"
#include "framework/utils/kv_UtilityHelper.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/Random.h"
#include "engine/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using Velqo::Utils::Utilities;

namespace {

// Fifty frames per second, or 0.02 seconds each.
constexpr float kFrame = 1.f / 50.f;

class UtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        // A fixed seed gives the same draws on every run, so the counting tests below can't fail
        // by chance now and then.
        engine::Random::InitState(1234);
    }
    static void Run(float seconds) {
        // The number of frames is rounded, not cut off: 0.9 / 0.02 may come out just under 45 in
        // floating point, and truncation would then lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) engine::Engine::Get().Step(kFrame);
    }
};

// ---------------------------------------------------------------- Utilities

TEST_F(UtilitiesTest, ShuffleOfZeroOrOneElementChangesNothing) {
    std::vector<int> none, one{42};
    Utilities::Shuffle(none);
    Utilities::Shuffle(one);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(one, std::vector<int>{42});
}

TEST_F(UtilitiesTest, ShuffleDrawsEveryPermutationEvenly) {
    std::map<std::vector<int>, int> seen;
    constexpr int kRuns = 6000;
    for (int i = 0; i < kRuns; ++i) {
        std::vector<int> v{0, 1, 2};
        Utilities::Shuffle(v);
        ++seen[v];
    }
    ASSERT_EQ(seen.size(), 6u);
    // Three elements have six orders, so 6000 runs give about 1000 of each. The standard deviation
    // is about 29, so a margin of 120 is some four times that.
    for (const auto& [perm, count] : seen) EXPECT_NEAR(count, kRuns / 6, 120) << perm[0] << perm[1] << perm[2];
}

TEST_F(UtilitiesTest, ShuffleIsReproducibleFromTheSeed) {
    std::vector<int> first(20), second(20);
    for (int i = 0; i < 20; ++i) first[i] = second[i] = i;
    engine::Random::InitState(7);
    Utilities::Shuffle(first);
    // Sets the generator back to where it stood before the first shuffle; without this the second
    // one would go on with later draws.
    engine::Random::InitState(7);
    Utilities::Shuffle(second);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), second.begin()));
}

TEST_F(UtilitiesTest, PickRandomReachesEveryElementAndEmptyGivesTheDefault) {
    // With nothing to pick from, the result is the element type's default value, so for numbers a
    // caller can't tell it from a picked 0.
    EXPECT_EQ(Utilities::PickRandom(std::vector<int>{}), 0);
    EXPECT_EQ(Utilities::PickRandom(std::vector<std::string>{}), "");
    const std::vector<std::string> items{"a", "b", "c"};
    std::map<std::string, int> seen;
    for (int i = 0; i < 300; ++i) ++seen[Utilities::PickRandom(items)];
    EXPECT_EQ(seen.size(), 3u);
    // About 100 picks of each item are expected, so more than 60 leaves ample room and still
    // catches an item that is rarely drawn.
    for (const auto& [item, count] : seen) EXPECT_GT(count, 60) << item;
}

TEST_F(UtilitiesTest, LoginModeTexts) {
    // A local enum with the same numbers: the helper accepts an enum value as well as an int and
    // goes by its number.
    enum class LoginMethod { FACEBOOK_LOGIN = 1, GOOGLE_LOGIN = 2, GAME_CENTER_LOGIN = 3, GUEST_LOGIN = 4 };
    struct Case {
        int mode;
        const char* text;
    };
    // Only 1, 2 and 3 have texts of their own. Guest is 4 and also the answer for every other
    // number tried, negative ones included.
    for (const Case& c : {Case{1, "fb"}, Case{2, "google"}, Case{3, "game_center"}, Case{4, "guest"}, Case{0, "guest"},
                          Case{-3, "guest"}, Case{99, "guest"}})
        EXPECT_EQ(Utilities::getLoginModeString(c.mode), c.text) << c.mode;
    EXPECT_EQ(Utilities::getLoginModeString(LoginMethod::GAME_CENTER_LOGIN), "game_center");
}

TEST_F(UtilitiesTest, PointerOverUIElementNeedsAHitOnTheUILayer) {
    constexpr int kUILayer = 5, kDefaultLayer = 0;
    struct Case {
        int widgetLayer;
        bool touch;
        glm::vec2 pointer;
        bool over;
    };
    // The first point is the centre of a 1920 x 1080 screen, where the widget sits. It reaches 50
    // units each way, so the second point is far outside.
    const glm::vec2 onWidget{960.f, 540.f}, offWidget{100.f, 100.f};
    for (const Case& c : {Case{kUILayer, false, onWidget, true}, Case{kUILayer, true, onWidget, true},
                          Case{kDefaultLayer, false, onWidget, false}, Case{kUILayer, false, offWidget, false},
                          Case{kUILayer, true, offWidget, false}}) {
        // Every case starts with an empty world; otherwise the widget of an earlier case could
        // still be hit.
        engine::Engine::Reset();
        auto* canvas = engine::CreateGameObject("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        auto* widget = engine::CreateGameObject("Button");
        widget->layer = c.widgetLayer;
        widget->transform()->SetParent(canvas->transform());
        widget->AddComponent<engine::RectTransform>(); // 100 x 100 at the screen's centre
        widget->AddComponent<engine::Image>();

        auto script = std::make_shared<engine::ScriptedInputSource>();
        engine::Input::SetSource(script);
        // In the touch cases the mouse is moved off the widget, so a hit can come only from the
        // finger's position.
        if (c.touch)
            script->At(0).TouchDown(0, c.pointer).MouseMove(offWidget);
        else
            script->At(0).MouseMove(c.pointer);
        // The scripted input is taken in during a frame, so one has to run before the question is
        // asked.
        engine::Engine::Get().Step(kFrame);
        EXPECT_EQ(Utilities::IsPointerOverUIElement(), c.over)
            << "layer " << c.widgetLayer << (c.touch ? " touch " : " mouse ") << c.pointer.x;
    }
}

// ---------------------------------------------------------------- campaign score

TEST(CampaignScoreTest, Table) {
    // The score is (streak x dealt - taken) / respawns / elapsed, cut to a whole number and never
    // below 0. Respawns count as at least 1, and an elapsed time of 0 or less gives 0, so neither
    // can cause a division by zero.
    struct Case {
        float elapsed;
        int respawns, streak, dealt, taken;
        int expected;
    };
    // 16777217 is 2^24 + 1, the first whole number a float can't hold. With the streak of 3, the
    // product shows whether the sum is done in double.
    const Case cases[] = {
        {0.f, 1, 3, 100, 0, 0},                // first frame of the level
        {-5.f, 1, 3, 100, 0, 0},               // clock past the round
        {10.f, 1, 2, 100, 50, 15},             // (200 - 50) / 1 / 10
        {10.f, 2, 2, 100, 50, 7},              // 7.5 truncated
        {10.f, 0, 2, 100, 50, 15},             // respawns below 1 count as 1
        {10.f, -4, 2, 100, 50, 15},
        {10.f, 1, 1, 40, 100, 0},              // more taken than dealt
        {10.f, 1, 1, 105, 100, 0},             // 0.5 truncated
        {1000.f, 1, 50000, 100000, 0, 5000000}, // 5e9 overflows a 32-bit product
        {1.f, 1, 3, 16777217, 0, 50331651},    // exact in double; single precision reads 50331648
        {0.001f, 1, 2000000000, 2000000000, 0, 2147483647}, // beyond the int range: saturates
    };
    for (const Case& c : cases)
        EXPECT_EQ(Velqo::Utils::CampaignScore(c.elapsed, c.respawns, c.streak, c.dealt, c.taken), c.expected)
            << c.elapsed << " " << c.respawns << " " << c.streak << " " << c.dealt << " " << c.taken;
}

// ---------------------------------------------------------------- kv_UtilityHelper

TEST(UtilityHelperTest, TimeFormat) {
    struct Case {
        float minutes, seconds;
        const char* text;
    };
    // Minutes and seconds are each rounded on their own, halves upward: 2.5 gives 03. Nothing
    // carries over, so 59.5 seconds show as 60 and the minutes stay at 12. Two digits are the
    // least, not the most, and a minus sign comes on top of them.
    for (const Case& c : {Case{0, 0, "00:00"}, Case{5, 7, "05:07"}, Case{12.4f, 59.5f, "12:60"}, Case{2.5f, 0.49f, "03:00"},
                          Case{100, 3, "100:03"}, Case{-1, 5, "-01:05"}})
        EXPECT_EQ(kv_UtilityHelper::GetTimeFormat(c.minutes, c.seconds), c.text) << c.minutes << " " << c.seconds;
}

TEST(UtilityHelperTest, DistanceIsEuclidean) {
    // The differences are 3, 4 and 0, so the distance is 5.
    EXPECT_FLOAT_EQ(kv_UtilityHelper::Distance({1, 2, 3}, {4, 6, 3}), 5.f);
    EXPECT_FLOAT_EQ(kv_UtilityHelper::Distance({-1, -1, -1}, {1, 1, 1}), std::sqrt(12.f));
}

TEST_F(UtilitiesTest, LockCursorShowsOrHidesTheCursorUnlessBlocked) {
    struct Case {
        bool blocked, lock, visibleBefore, visibleAfter;
    };
    // Locking hides the cursor and unlocking shows it. While the block is set, either call leaves
    // the visibility as it was.
    for (const Case& c : {Case{false, true, true, false}, Case{false, false, false, true}, Case{true, true, true, true},
                          Case{true, false, false, false}}) {
        engine::Cursor::visible() = c.visibleBefore;
        kv_UtilityHelper::BlockCursorForUser = c.blocked;
        kv_UtilityHelper::LockCursor(c.lock);
        // The flag is static, so it is put back before the checks and can't affect later tests.
        kv_UtilityHelper::BlockCursorForUser = false;
        EXPECT_EQ(engine::Cursor::visible(), c.visibleAfter) << c.blocked << c.lock;
        // LockCursor changes only the visibility; the lock state stays None even after a request
        // to lock.
        EXPECT_EQ(engine::Cursor::lockState(), engine::CursorLockMode::None);
    }
}

// ---------------------------------------------------------------- tiny components

TEST_F(UtilitiesTest, DestroyAfterDestroysItsObjectOnceItsTimeIsUp) {
    auto* timed = engine::CreateGameObject("timed");
    timed->AddComponent<Velqo::Utils::DestroyAfter>()->destroyAfter = 1.f;
    auto* kept = engine::CreateGameObject("kept");
    // Zero means no timed destruction, not destruction at once: this object outlives the other.
    kept->AddComponent<Velqo::Utils::DestroyAfter>()->destroyAfter = 0.f;
    // A Ref turns false once its object is destroyed, whereas testing the raw pointers afterwards
    // would tell nothing.
    engine::Ref<engine::GameObject> timedRef(timed), keptRef(kept);
    Run(0.9f);
    EXPECT_TRUE(timedRef);
    Run(0.2f);
    EXPECT_FALSE(timedRef);
    EXPECT_TRUE(keptRef);
}

TEST_F(UtilitiesTest, DestroyAfterDesactiveHidesTheObject) {
    auto* go = engine::CreateGameObject("fx");
    auto* c = go->AddComponent<Velqo::Utils::DestroyAfter>();
    // The method is called by its name as text, so renaming it has to keep this string in step.
    c->CallMethod("Desactive");
    EXPECT_FALSE(go->activeSelf());
}

class DecalTest : public UtilitiesTest {
protected:
    // The pool function is static and captures a pool that belongs to one test; left set, it would
    // give the next test a dead object.
    void TearDown() override { Velqo::Utils::DecalDestroyer::PoolRoot() = nullptr; }
    Velqo::Utils::DecalDestroyer* MakeDecal(bool pooled) {
        auto* go = engine::CreateGameObject("decal");
        go->SetActive(false); // fields first, as a scene file sets them before OnEnable
        auto* decal = go->AddComponent<Velqo::Utils::DecalDestroyer>();
        decal->Pooled = pooled;
        decal->lifeTime = 0.5f;
        // Activation is what starts the lifetime, so it comes last, when lifeTime and Pooled have
        // their values.
        go->SetActive(true);
        return decal;
    }
};

TEST_F(DecalTest, UnpooledDecalIsDestroyedAfterItsLifetime) {
    engine::Ref<engine::GameObject> go(MakeDecal(false)->gameObject());
    Run(0.4f);
    EXPECT_TRUE(go);
    // 0.4 + 0.2 = 0.6 seconds in all, past the lifetime of 0.5.
    Run(0.2f);
    EXPECT_FALSE(go);
}

TEST_F(DecalTest, PooledDecalReturnsUnderThePoolAndRestartsWhenReused) {
    auto* pool = engine::CreateGameObject("Pool");
    Velqo::Utils::DecalDestroyer::PoolRoot() = [pool] { return pool->transform(); };
    auto* decal = MakeDecal(true);
    engine::GameObject* go = decal->gameObject();
    Run(0.6f);
    // The pooled decal still exists after its time; it is only switched off and moved under the
    // pool.
    ASSERT_TRUE(engine::Ref<engine::GameObject>(go));
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->transform()->parent(), pool->transform());

    go->SetActive(true); // the pool hands it out again
    Run(0.4f);
    // 0.4 seconds after reuse it is still shown: each activation begins a full lifetime of 0.5
    // seconds.
    EXPECT_TRUE(go->activeSelf());
    Run(0.2f);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(DecalTest, PooledDecalWithoutAPoolIsOnlyDeactivated) {
    auto* decal = MakeDecal(true);
    engine::GameObject* go = decal->gameObject();
    Run(0.6f);
    ASSERT_TRUE(engine::Ref<engine::GameObject>(go));
    EXPECT_FALSE(go->activeSelf());
    // With no pool to return to, the decal keeps its place at the root of the scene.
    EXPECT_EQ(go->transform()->parent(), nullptr);
}

TEST_F(UtilitiesTest, DontDestroyOnUnloadSurvivesSceneUnloads) {
    auto* go = engine::CreateGameObject("Services");
    go->AddComponent<Velqo::Utils::DontDestroyOnUnload>();
    // The second object has no such component and serves as the contrast: the unload has to remove
    // it and keep the first.
    engine::Ref<engine::GameObject> kept(go), dropped(engine::CreateGameObject("Level object"));
    engine::Engine::Get().UnloadNonPersistentScenes();
    EXPECT_TRUE(kept);
    EXPECT_FALSE(dropped);
}

TEST_F(UtilitiesTest, RotateTurnsAHundredDegreesPerSecondAboutY) {
    auto* go = engine::CreateGameObject("pickup");
    // The tilt of 10 degrees about X has to come through unchanged, so the turn may add to the Y
    // angle alone.
    go->transform()->SetEulerAngles({10.f, 20.f, 0.f});
    go->AddComponent<Velqo::Utils::Rotate>();
    Run(0.5f);
    const glm::vec3 e = go->transform()->eulerAngles();
    EXPECT_NEAR(e.x, 10.f, 1e-3f);
    // Start runs in the first frame, before that frame's turn: 25 frames of 2 degrees.
    EXPECT_NEAR(e.y, 70.f, 1e-2f);
}

TEST_F(UtilitiesTest, RotateGOTurnsAboutTheDownwardAxisByTheHorizontalPointerAxis) {
    auto script = std::make_shared<engine::ScriptedInputSource>();
    engine::Input::SetSource(script);
    script->At(0).SetAxis("Mouse X", 5.f);
    auto* rotator = engine::CreateGameObject("character")->AddComponent<Velqo::Utils::RotateGO>();
    engine::Engine::Get().Step(kFrame);
    // Holds no movement of its own; the amount of the turn comes from the input axis.
    engine::PointerEventData drag;
    rotator->OnDrag(drag);
    // A second drag in the same frame turns the object again, since each call applies the axis
    // value. Two turns of -1 degree give -2, which reads as 358.
    rotator->OnDrag(drag);
    EXPECT_NEAR(rotator->transform()->eulerAngles().y, 358.f, 1e-3f); // 2 x 5 x 0.2 degrees to the left
}

TEST_F(UtilitiesTest, SceneFilesSetTheTinyComponentsFields) {
    // Makes the component names used in the JSON known to the loader before the scene is built.
    Velqo::Utils::RegisterUtilityTypes();
    const auto doc = engine::Json::parse(R"({"objects": [{"name": "Marker", "components": [
        {"type": "UtilityGizmo", "gizmoType": "WireCube", "dimension": 1.5, "gizmoColor": [1, 0, 0]},
        {"type": "DestroyAfter", "destroyAfter": 4},
        {"type": "DecalDestroyer", "Pooled": false, "lifeTime": 2}]}]})");
    engine::Scene* scene = engine::Engine::Get().CreateScene("Test", -1);
    EXPECT_TRUE(engine::SceneLoader::BuildScene(doc, "Test.json", *scene).empty());
    auto* go = engine::GameObject::Find("Marker");
    ASSERT_NE(go, nullptr);
    auto* gizmo = go->GetComponent<Velqo::Utils::UtilityGizmo>();
    ASSERT_NE(gizmo, nullptr);
    EXPECT_EQ(gizmo->gizmoType, Velqo::Utils::GizmoType::WireCube);
    EXPECT_FLOAT_EQ(gizmo->dimension, 1.5f);
    // The file gives three numbers for the colour, and alpha is filled in as 1.
    EXPECT_EQ(gizmo->gizmoColor, (engine::Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(go->GetComponent<Velqo::Utils::DestroyAfter>()->destroyAfter, 4.f);
    auto* decal = go->GetComponent<Velqo::Utils::DecalDestroyer>();
    EXPECT_FALSE(decal->Pooled);
    // No frame has run yet, so building the scene has already enabled the decal and scheduled its
    // Disable call.
    EXPECT_TRUE(decal->IsInvoking("Disable"));
}

} // namespace
