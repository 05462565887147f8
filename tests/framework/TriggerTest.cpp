/*
 * Checks what a trigger runs and how triggers are found and loaded. ExecuteTrigger first calls the
 * added callbacks, passing the trigger itself, then ActivateOnTrigger on the listed components, in
 * list order. The list holds references, so an entry whose object is gone is passed over. Other
 * tests collect the active triggers of the loaded scenes with a command and build a trigger from
 * scene JSON. Callbacks and components write to one log, which shows the order across both.
 */
#include "framework/triggers/ITriggerSystemColliderObject.h"
#include "framework/triggers/ReturnTriggerableObjectsIntoCommand.h"
#include "framework/triggers/TriggerActivatedComponentsBase.h"
#include "framework/triggers/TriggerBase.h"
#include "framework/triggers/TriggerTypes.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/SceneLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velqo::Framework;

namespace {

class Recording : public TriggerActivatedComponentsBase {
public:
    // Has to be set before the trigger runs; AddActivated does so.
    std::vector<std::string>* log = nullptr;
    void ActivateOnTrigger() override { log->push_back(gameObject()->name); }
};

// Adds nothing to its base; it is there to show that a search for TriggerBase also finds derived
// types.
class AreaTrigger : public TriggerBase {};

struct Listener {
    std::vector<std::string>* log;
    // The prefix tells a callback's entry from a component's. The name is that of the trigger
    // passed in, so the log also shows which one fired.
    void OnTrigger(TriggerBase* t) { log->push_back("callback:" + t->gameObject()->name); }
};

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Debug::ClearCapture();
        // Created after the engine reset, so that it belongs to the world the test runs in.
        trigger = engine::CreateGameObject("Gate")->AddComponent<TriggerBase>();
    }
    // Puts each component on an object of its own, so the name identifies it in the log and a test
    // can destroy one without the others.
    Recording* AddActivated(const std::string& name) {
        auto* c = engine::CreateGameObject(name)->AddComponent<Recording>();
        c->log = &log;
        trigger->listOfTriggerActivatedComponents.emplace_back(c);
        return c;
    }
    TriggerBase* trigger = nullptr;
    std::vector<std::string> log;
};

TEST_F(TriggerTest, ExecuteWithNothingSetDoesNothing) {
    trigger->ExecuteTrigger();
    trigger->InitializeTrigger();
    EXPECT_TRUE(log.empty());
    // An empty trigger is a normal state: it is not reported in the log either.
    EXPECT_TRUE(engine::Debug::Captured().empty());
}

TEST_F(TriggerTest, CallbacksRunBeforeTheListedComponentsInListOrder) {
    // Listed in the reverse of what the names say, so only list order can give the expected log.
    AddActivated("second");
    AddActivated("first");
    Listener listener{&log};
    trigger->AddTriggerCallback(&listener, &Listener::OnTrigger);
    trigger->ExecuteTrigger();
    EXPECT_EQ(log, (std::vector<std::string>{"callback:Gate", "second", "first"}));
}

TEST_F(TriggerTest, CallbacksAddedTwiceRunTwiceUntilRemoved) {
    Listener listener{&log};
    trigger->AddTriggerCallback(&listener, &Listener::OnTrigger);
    trigger->AddTriggerCallback(&listener, &Listener::OnTrigger);
    auto token = trigger->AddTriggerCallback([&](TriggerBase*) { log.push_back("lambda"); });
    trigger->ExecuteTrigger();
    EXPECT_EQ(log, (std::vector<std::string>{"callback:Gate", "callback:Gate", "lambda"}));

    log.clear();
    // Each removal takes out one occurrence: the callback was added twice, so one call remains.
    trigger->RemoveTriggerCallback(&listener, &Listener::OnTrigger);
    trigger->RemoveTriggerCallback(token);
    trigger->ExecuteTrigger();
    EXPECT_EQ(log, (std::vector<std::string>{"callback:Gate"}));
}

TEST_F(TriggerTest, DestroyedListedComponentsAreSkipped) {
    AddActivated("kept");
    Recording* gone = AddActivated("gone");
    // The list now holds a live entry, one about to be destroyed, and one that was never set. The
    // last two have to be skipped without an error.
    trigger->listOfTriggerActivatedComponents.emplace_back(nullptr);
    engine::Engine::Get().DestroyImmediate(gone->gameObject());
    trigger->ExecuteTrigger();
    EXPECT_EQ(log, (std::vector<std::string>{"kept"}));
}

TEST_F(TriggerTest, CommandCollectsTheActiveTriggersOfTheLoadedScenes) {
    auto* derived = engine::CreateGameObject("Area")->AddComponent<AreaTrigger>();
    auto* hidden = engine::CreateGameObject("Hidden")->AddComponent<TriggerBase>();
    hidden->gameObject()->SetActive(false);
    // An object without any TriggerBase; the search must leave it out.
    engine::CreateGameObject("Collider")->AddComponent<ITriggerSystemColliderObject>();

    // The list starts out with the hidden trigger in it. Two results and no third show that
    // Execute replaces the content instead of appending to it.
    std::vector<engine::Ref<TriggerBase>> triggers{engine::Ref<TriggerBase>(hidden)};
    ReturnTriggerableObjectsIntoCommand().Execute(triggers);
    ASSERT_EQ(triggers.size(), 2u);
    EXPECT_EQ(triggers[0].get(), trigger);
    EXPECT_EQ(triggers[1].get(), derived);
}

TEST_F(TriggerTest, SceneFilesListTheComponentsATriggerRuns) {
    // Makes the component type names in the JSON known to the scene loader, so this comes before
    // the build.
    RegisterTriggerTypes();
    // Checkpoint refers to objects that come later in the text, so references can be resolved only
    // after those objects exist. Marker carries two components, and the reference has to pick the
    // one that fits the type of the list.
    const auto doc = engine::Json::parse(R"({"objects": [
        {"name": "Checkpoint", "components": [{"type": "TriggerBase",
            "listOfTriggerActivatedComponents": [{"ref": "Sound"}, {"ref": "Marker"}]}]},
        {"name": "Sound", "components": [{"type": "TriggerActivatedComponentsBase"}]},
        {"name": "Marker", "components": [{"type": "ITriggerSystemColliderObject"}, {"type": "TriggerActivatedComponentsBase"}]}]})");
    engine::Scene* scene = engine::Engine::Get().CreateScene("Level", -1);
    EXPECT_TRUE(engine::SceneLoader::BuildScene(doc, "Level.json", *scene).empty());
    auto* built = engine::GameObject::Find("Checkpoint")->GetComponent<TriggerBase>();
    ASSERT_EQ(built->listOfTriggerActivatedComponents.size(), 2u);
    EXPECT_EQ(built->listOfTriggerActivatedComponents[0].get(),
              engine::GameObject::Find("Sound")->GetComponent<TriggerActivatedComponentsBase>());
    EXPECT_EQ(built->listOfTriggerActivatedComponents[1].get(),
              engine::GameObject::Find("Marker")->GetComponent<TriggerActivatedComponentsBase>());
}

} // namespace
