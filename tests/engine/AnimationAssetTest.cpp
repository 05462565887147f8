// Pins the animation assets: controller and clip JSON, their error reports (file and
// field), loading by name through Resources, and the Animator's scene fields.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "AnimTestSupport.h"
#include "engine/Resources.h"
#include "engine/animation/AnimationTypes.h"

using namespace engine;
using namespace animtest;

namespace {

// One broken controller and the message it must cause. The name appears only in failure output,
// because the generated test names use the case index.
struct BadAssetCase {
    const char* name;
    const char* json;
    // Matched as a substring, both in the collected errors and in the captured log, so it can
    // leave out the file prefix.
    const char* error; // fragment of the reported error
};

class MalformedController : public ::testing::TestWithParam<BadAssetCase> {
protected:
    // Without this, an error logged by an earlier case could satisfy the log check of the current
    // one.
    void SetUp() override { Debug::ClearCapture(); }
};

TEST_P(MalformedController, ReportsTheFieldAndKeepsTheRest) {
    DecodeContext ctx;
    ctx.where = "data/animation/Bad.json";
    // Json::parse throws on bad syntax, so each case must be well-formed JSON whose mistake lies
    // in its content.
    const auto c = AnimatorController::FromJson(Json::parse(GetParam().json), ctx);
    // Stops the test here when nothing was reported, since the checks below call front() on the
    // list.
    ASSERT_FALSE(ctx.errors.empty()) << GetParam().name;
    bool found = false;
    // One mistake may lead to several errors, so the expected fragment may be in any of them, not
    // just the first.
    for (const auto& e : ctx.errors) found = found || e.find(GetParam().error) != std::string::npos;
    EXPECT_TRUE(found) << GetParam().name << ": first error was " << ctx.errors.front();
    // rfind with position 0 can only match at the start, which makes this a "starts with" test:
    // the error must open with the text given in ctx.where.
    EXPECT_EQ(ctx.errors.front().rfind("data/animation/Bad.json: ", 0), 0u) << ctx.errors.front();
    // Errors have to reach the log as well as the context's list.
    EXPECT_TRUE(Debug::CapturedContains(GetParam().error, LogType::Error, false));
}

// Each case breaks one thing in a controller whose layer "L" has states "A" and "B".
#define STATES_AB R"("states": [{"name": "A"}, {"name": "B"}])"
// Error paths count from zero, so 'layers[0].states[0].clipp' is the misspelt key in the first
// state of the first layer. STATES_AB is joined to its neighbours as adjacent string literals, so
// the pieces around it must supply the comma before it and the closing brackets after it. The
// lambda names the tests Case0, Case1 and so on, because the readable names contain spaces, which
// gtest doesn't accept in test names. Inserting a case therefore renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Fields, MalformedController,
    ::testing::Values(
        BadAssetCase{"no layers", R"({})", "missing field 'layers'"},
        BadAssetCase{"empty layer list", R"({"layers": []})", "needs at least one layer"},
        BadAssetCase{"unknown field", R"({"layers": [{"name": "L", "states": [{"name": "A", "clipp": "X"}]}]})",
                     "unknown field 'layers[0].states[0].clipp'"},
        BadAssetCase{"unknown clip", R"({"layers": [{"name": "L", "states": [{"name": "A", "clip": "NoSuchClip"}]}]})",
                     "field 'layers[0].states[0].clip': no clip 'NoSuchClip'"},
        BadAssetCase{"transition to an unknown state",
                     R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "Gone", "exitTime": 1}]}]}]})",
                     "field 'layers[0].states[0].transitions[0].to': no state named 'Gone'"},
        BadAssetCase{"condition on an unknown parameter",
                     R"({"layers": [{"name": "L", "anyState": [{"to": "B", "conditions": [{"parameter": "X"}]}], )" STATES_AB "}]}",
                     "field 'layers[0].anyState[0].conditions[0].parameter': no parameter named 'X'"},
        BadAssetCase{"bool condition with a float operator",
                     R"({"parameters": [{"name": "P", "type": "Bool"}],
                         "layers": [{"name": "L", "anyState": [{"to": "B", "conditions": [{"parameter": "P", "greater": 1}]}], )" STATES_AB "}]}",
                     "takes 'equals': true or false"},
        BadAssetCase{"transition that could never wait",
                     R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})",
                     "needs conditions or an exit time"},
        BadAssetCase{"parameter of an unknown type", R"({"parameters": [{"name": "P", "type": "Double"}], "layers": [{"name": "L", )" STATES_AB "}]}",
                     "unknown parameter type 'Double'"},
        BadAssetCase{"event outside the clip",
                     R"({"clips": [{"name": "C", "length": 1, "events": [{"time": 1.5, "function": "F"}]}], "layers": [{"name": "L", )" STATES_AB "}]}",
                     "field 'clips[0].events[0].time': must lie in 0..1"},
        BadAssetCase{"event with two arguments",
                     R"({"clips": [{"name": "C", "length": 1, "events": [{"time": 0.5, "function": "F", "int": 1, "string": "s"}]}], "layers": [{"name": "L", )" STATES_AB "}]}",
                     "at most one of"},
        BadAssetCase{"clip without length", R"({"clips": [{"name": "C", "length": 0}], "layers": [{"name": "L", )" STATES_AB "}]}",
                     "field 'clips[0].length': must be above 0"},
        BadAssetCase{"unknown default state", R"({"layers": [{"name": "L", "defaultState": "Z", )" STATES_AB "}]}",
                     "field 'layers[0].defaultState': no state named 'Z'"},
        BadAssetCase{"wrong value type", R"({"layers": [{"name": "L", "states": [{"name": "A", "speed": "fast"}]}]})",
                     "wrong type for field 'layers[0].states[0].speed': expected number"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });
#undef STATES_AB

// The broken transition comes first on purpose: dropping it must neither lose the valid one behind
// it nor make the whole controller null.
TEST(ControllerJson, ABadTransitionIsLeftOutAndTheStatesStay) {
    Debug::ClearCapture();
    DecodeContext ctx;
    const auto c = AnimatorController::FromJson(Json::parse(R"({"layers": [{"name": "L", "states": [
        {"name": "A", "transitions": [{"to": "Gone", "exitTime": 1}, {"to": "B", "exitTime": 0.5}]}, {"name": "B"}]}]})"), ctx);
    ASSERT_TRUE(c);
    ASSERT_EQ(c->layers[0].states.size(), 2u);
    ASSERT_EQ(c->layers[0].states[0].transitions.size(), 1u);
    // A destination is an index into the layer's states, so B is 1. B is declared after the
    // transition that names it, so a forward reference must resolve too.
    EXPECT_EQ(c->layers[0].states[0].transitions[0].destination, 1);
}

// ---------------------------------------------------------------- assets by name

class AnimationAssets : public AnimFixture {
protected:
    // Builds a small data folder on disk and points Resources at it. The process id in the folder
    // name keeps test processes running at the same time apart.
    void SetUp() override {
        AnimFixture::SetUp();
        root = std::filesystem::temp_directory_path() / ("anim-assets-" + std::to_string(::getpid()));
        // The folders must exist before the first Write, because ofstream creates a file but not
        // its parent folders.
        std::filesystem::create_directories(root / "animation" / "clips");
        // The clip has no "name" field, so its name can come only from the file name.
        Write("animation/clips/Punch.json", R"({"length": 0.8, "events": [{"time": 0.5, "function": "Ev", "string": "hit"}]})");
        Write("animation/Fighter.json", R"({"parameters": [{"name": "ExitStance", "type": "Trigger"}],
            "layers": [{"name": "Base Layer", "states": [{"name": "AnimState", "clip": "Punch"}]},
                       {"name": "Body", "states": [{"name": "Empty"}]}]})");
        // Well-formed JSON with a number where the state's name should be a string, so the failure
        // comes from decoding and not from parsing.
        Write("animation/Broken.json", R"({"layers": [{"name": "L", "states": [{"name": 7}]}]})");
        Resources::SetDataRoot(root.string());
    }
    // The default root is restored before the folder is deleted, so Resources is not left pointing
    // at a removed path for later tests.
    void TearDown() override {
        Resources::SetDataRoot(Resources::DefaultDataRoot());
        std::filesystem::remove_all(root);
        AnimFixture::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is in the file when
    // Write returns. Opening it truncates, so writing the same path again replaces the content.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    std::filesystem::path root;
};

TEST_F(AnimationAssets, ControllersFindTheirClipsByName) {
    const auto c = LoadAnimatorController("Fighter");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "Fighter");
    const ClipPtr clip = c->layers[0].states[0].clip;
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "Punch"); // named after its file
    EXPECT_FLOAT_EQ(clip->length, 0.8f);
    // Comparing pointers, not contents: loading by name must return the very clip the controller
    // holds, and a second controller load the same controller.
    EXPECT_EQ(LoadAnimationClip("Punch"), clip);
    EXPECT_EQ(LoadAnimatorController("Fighter"), c);

    Resources::ClearCache(); // edits show after the cache is dropped
    // The length goes from 0.8 to 2, so a clip still served from the cache would fail the next
    // check.
    Write("animation/clips/Punch.json", R"({"length": 2})");
    EXPECT_FLOAT_EQ(LoadAnimationClip("Punch")->length, 2.f);
}

TEST_F(AnimationAssets, ErrorsNameTheFileAndMissesReturnNull) {
    EXPECT_FALSE(LoadAnimatorController("NoSuchController"));
    // This file exists but has a bad field, and loading it by name gives null just as a missing
    // file does.
    EXPECT_FALSE(LoadAnimatorController("Broken"));
    const std::string file = (root / "animation" / "Broken.json").string();
    // The message must carry the full path under the temporary root, which is why the expected
    // text is built from root.
    EXPECT_TRUE(Debug::CapturedContains(file + ": wrong type for field 'layers[0].states[0].name'", LogType::Error, false));
}

TEST_F(AnimationAssets, SceneFieldsConfigureTheAnimator) {
    // Registration has to come before Find, which looks the type up by its name.
    RegisterAnimationTypes();
    const ComponentType* type = ComponentRegistry::Get().Find("Animator");
    ASSERT_TRUE(type);
    auto fresh = type->create();
    // The move hands the component over to the object, and the returned pointer is used from here
    // on. The fixture has already added an Animator, so the checks go through this pointer and not
    // through the fixture's animator member.
    auto* a = static_cast<Animator*>(go->AddComponent(std::move(fresh)));
    DecodeContext ctx;
    type->apply(*a, Json::parse(R"({"controller": "Fighter", "speed": 1.5, "applyRootMotion": true, "updateMode": "UnscaledTime"})"),
                ctx, {});
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_FLOAT_EQ(a->speed, 1.5f);
    EXPECT_TRUE(a->applyRootMotion);
    EXPECT_EQ(a->updateMode, AnimatorUpdateMode::UnscaledTime);
    // "Base Layer" is index 0 and "Body" is 1, so this also proves that the controller named in
    // the JSON was loaded and attached.
    EXPECT_EQ(a->GetLayerIndex("Body"), 1);

    DecodeContext bad;
    // Applies a second set of fields to the same Animator, with a fresh context so that nothing
    // carries over from the first. The failed load must be logged with the controller's name.
    type->apply(*a, Json::parse(R"({"controller": "NoSuchController"})"), bad, {});
    EXPECT_TRUE(Debug::CapturedContains("animator controller 'NoSuchController' did not load", LogType::Error, false));
}

} // namespace
