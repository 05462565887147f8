// Pins the test driver: what it refuses and why, what it does through the router, the
// widget tree dump, and widgets built from a scene file with designer bindings.
#include "UiTestSupport.h"

#include "engine/ComponentRegistry.h"
#include "engine/EngineTypes.h"
#include "engine/SceneLoader.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiDriver.h"
#include "support/SceneBuild.h"

namespace uitest {
namespace {

// Builds one small screen that the tests then change. The members are public because the table of
// cases changes the fixture through a UiDriverTest reference, and a test body, being in a derived
// class, could not reach protected members that way.
class UiDriverTest : public UiFixture {
public:
    // Also called by hand for each case of the click test, so it sets every member that a case
    // depends on, the click count included.
    void SetUp() override {
        UiFixture::SetUp();
        clicks = 0;
        canvas = MakeCanvas("Canvas");
        panel = MakeImage("Panel", canvas, {0, 0}, {600, 400});
        play = MakeButton("Play", panel, {10, 10}, {100, 50}, &clicks);
        auto* label = MakeRect("Label", play->gameObject(), {0, 0}, {100, 50})->AddComponent<Text>();
        label->text = "PLAY";
        // The label covers the whole button and is drawn over it. Taken out of raycasts, it leaves
        // Play itself as the front hit.
        label->raycastTarget = false;
    }
    UiDriver ui;
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    Button* play = nullptr;
    int clicks = 0;
};

TEST_F(UiDriverTest, ClickIsRefusedWithTheReason) {
    struct Case {
        const char* name;
        const char* path;
        // A plain function pointer, so the lambdas capture nothing and get the fixture as an
        // argument.
        void (*change)(UiDriverTest& t);
        const char* reason; // nullptr: the click goes through
    };
    // Each refusal has its own cause. In the covered case Blocker is made last on the canvas, so
    // it is drawn over Panel and everything below it. In the last case the group on Panel takes
    // both Panel and Play out of the hits, so nothing is left at the button's centre.
    const Case cases[] = {
        {"plain", "Canvas/Panel/Play", [](UiDriverTest&) {}, nullptr},
        {"by end of path", "Play", [](UiDriverTest&) {}, nullptr},
        {"missing", "Canvas/Panel/Quit", [](UiDriverTest&) {}, "no widget at 'Canvas/Panel/Quit'"},
        {"inactive parent", "Canvas/Panel/Play", [](UiDriverTest& t) { t.panel->SetActive(false); },
         "'Canvas/Panel/Play' is inactive ('Canvas/Panel' is off)"},
        {"canvas off", "Canvas/Panel/Play", [](UiDriverTest& t) { t.canvas->GetComponent<Canvas>()->SetEnabled(false); },
         "is not on an enabled canvas"},
        {"faded out", "Canvas/Panel/Play", [](UiDriverTest& t) { t.panel->AddComponent<CanvasGroup>()->alpha = 0.f; },
         "is hidden"},
        {"not interactable", "Canvas/Panel/Play", [](UiDriverTest& t) { t.play->interactable = false; },
         "'Canvas/Panel/Play' is not interactable"},
        {"group not interactable", "Canvas/Panel/Play",
         [](UiDriverTest& t) { t.panel->AddComponent<CanvasGroup>()->interactable = false; },
         "not interactable (canvas group on 'Canvas/Panel')"},
        {"covered", "Canvas/Panel/Play", [](UiDriverTest& t) { t.MakeImage("Blocker", t.canvas, {0, 0}, {1000, 500}); },
         "is covered by 'Canvas/Blocker'"},
        {"no pointer input", "Canvas/Panel", [](UiDriverTest&) {}, "takes no pointer input"},
        {"rays pass through", "Canvas/Panel/Play",
         [](UiDriverTest& t) { t.panel->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, "is not hit at its centre"},
    };
    for (const auto& c : cases) {
        // The framework runs SetUp once per test, so each case after the first needs its own call
        // to lose the previous change.
        SetUp();
        c.change(*this);
        const UiResult r = ui.Click(c.path);
        if (!c.reason) {
            EXPECT_TRUE(r.ok) << c.name << ": " << r.reason;
            EXPECT_EQ(clicks, 1) << c.name;
        } else {
            EXPECT_FALSE(r.ok) << c.name;
            // Matched as a part of the message, so the table can give just the telling words.
            EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.name << ": " << r.reason;
            EXPECT_EQ(clicks, 0) << c.name;
        }
    }
}

TEST_F(UiDriverTest, AmbiguousEndOfPathIsRefused) {
    // Two paths now end in Play, so the short form no longer names one widget while the full path
    // still does. This button has no counter, so the single click must come from the one in Panel.
    MakeButton("Play", canvas, {700, 0}, {50, 50});
    const UiResult r = ui.Click("Play");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find("ambiguous"), std::string::npos) << r.reason;
    EXPECT_TRUE(ui.Click("Canvas/Panel/Play").ok);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiDriverTest, APathNamesTheFirstRootOfItsNameAsRootsAreRenamedAndKeptAcrossLoads) {
    GameObject* second = MakeCanvas("Canvas");
    // The inner call makes Panel and the outer one makes Play below it, giving the second canvas
    // the same path as the first. Find needs just an object, so no button is added.
    GameObject* secondPlay = MakeRect("Play", MakeRect("Panel", second, {0, 0}, {600, 400}), {0, 0}, {50, 50});
    GameObject* firstPlay = play->gameObject();
    EXPECT_EQ(ui.Find("Canvas/Panel/Play"), firstPlay);
    // A name changes without any structure change.
    canvas->name = "Renamed";
    // An answer remembered from the lookup above would be wrong here, so the names have to be
    // compared again on each lookup.
    EXPECT_EQ(ui.Find("Canvas/Panel/Play"), secondPlay);
    canvas->name = "Canvas";
    EXPECT_EQ(ui.Find("Canvas/Panel/Play"), firstPlay);
    // Kept across loads, the first canvas now comes after the second in the engine's order.
    Engine::Get().DontDestroyOnLoad(canvas);
    EXPECT_EQ(ui.Find("Canvas/Panel/Play"), secondPlay);
    // Asked twice, so both the first lookup after the move and a repeated one with nothing changed
    // are covered.
    EXPECT_EQ(ui.Find("Canvas/Panel/Play"), secondPlay);
    Destroy(second);
    EXPECT_EQ(ui.Find("Canvas/Panel/Play"), firstPlay);
}

TEST_F(UiDriverTest, TypeSelectDragAndRead) {
    auto* field = MakeImage("Name", panel, {200, 10}, {200, 40})->AddComponent<InputField>();
    // Typing "Guest 42" therefore stops after five characters, at "Guest".
    field->characterLimit = 5;
    std::string ended;
    // Type also ends the edit, so this listener has run by the time the call returns.
    field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
    auto* quality = MakeImage("Quality", panel, {200, 100}, {200, 40})->AddComponent<Dropdown>();
    quality->AddOptions({"LOW", "MEDIUM", "HIGH"});
    auto* volume = MakeImage("Volume", panel, {200, 200}, {200, 20})->AddComponent<Slider>();
    MakeImage("Mute", panel, {450, 200}, {40, 40})->AddComponent<Toggle>();

    EXPECT_TRUE(ui.Type("Name", "Guest 42").ok);
    EXPECT_EQ(field->text(), "Guest");
    EXPECT_EQ(ended, "Guest");
    // Options are numbered from zero in the order they were added, so HIGH is 2.
    EXPECT_TRUE(ui.Select("Quality", "HIGH").ok);
    EXPECT_EQ(quality->value(), 2);
    const UiResult missing = ui.Select("Quality", "ULTRA");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.reason, "'Quality' has no option 'ULTRA' (options: 'LOW', 'MEDIUM', 'HIGH')");
    // The drag starts at the slider's centre. The slider spans x 200 to 400, so the finger goes
    // from 300 to 250, and 50 of 200 is 0.25.
    EXPECT_TRUE(ui.Drag("Volume", {-50, 0}).ok);
    EXPECT_FLOAT_EQ(volume->value(), 0.25f);
    // A new toggle is on, so one click turns it off.
    EXPECT_TRUE(ui.Click("Mute").ok);

    EXPECT_EQ(ui.ReadText("Play"), "PLAY");
    EXPECT_EQ(ui.ReadValue("Name"), "Guest");
    EXPECT_EQ(ui.ReadText("Quality"), "HIGH");
    EXPECT_EQ(ui.ReadValue("Volume"), "0.25");
    EXPECT_EQ(ui.ReadValue("Mute"), "off");
    EXPECT_EQ(ui.ReadText("Nothing"), "");
    EXPECT_FALSE(ui.Type("Play", "x").ok);
}

TEST_F(UiDriverTest, PressHoldsTheFingerAcrossFrames) {
    std::vector<std::string> log;
    // Sits on the same object as the button; both get the events, so the log and the click count
    // describe one press.
    play->gameObject()->AddComponent<PointerLog>(&log);
    ASSERT_TRUE(ui.Press("Play").ok);
    // One press can be held at a time, so a second is refused until the release. In the same way a
    // release with nothing held is refused below.
    EXPECT_FALSE(ui.Press("Play").ok);
    Step();
    Step();
    EXPECT_TRUE(play->isPointerDown());
    EXPECT_TRUE(ui.Release().ok);
    EXPECT_FALSE(ui.Release().ok);
    EXPECT_EQ(log, (std::vector<std::string>{"Play enter", "Play down", "Play up", "Play click", "Play exit"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiDriverTest, DumpShowsTheActiveTree) {
    auto* group = panel->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    // Inactive objects are left out of the dump, so this one is missing from the expected text.
    MakeImage("Hidden", panel, {0, 0}, {10, 10})->SetActive(false);
    auto* bar = MakeImage("Bar", panel, {0, 300}, {100, 10})->GetComponent<Image>();
    bar->type = ImageType::Filled;
    bar->fillAmount = 0.25f;
    bar->sprite = "bar";
    MakeImage("Check", panel, {200, 300}, {20, 20})->AddComponent<Toggle>()->interactable = false;
    // Two spaces stand for one level, and siblings come in the order they were made. Fields at
    // their usual value are left out: Play shows no interactable mark, while Check, switched off,
    // does.
    EXPECT_EQ(ui.Dump(),
              "Canvas  [Canvas order=0]\n"
              "  Panel  [Image] [CanvasGroup alpha=0.5]\n"
              "    Play  [Image] [Button]\n"
              "      Label  [Text 'PLAY']\n"
              "    Bar  [Image sprite=bar fill=0.25]\n"
              "    Check  [Image] [Toggle on !interactable]\n");
}

// ---------------------------------------------------------------- from a scene file

class MenuHandler : public Component {
public:
    // Bindings in a scene file name their method by a string, so each callable method is
    // registered under that string.
    MenuHandler() {
        RegisterMethod("OnPlay", [this] { calls.push_back("OnPlay"); });
        RegisterMethod("ChangeWindow", [this](const MethodArgs& a) { calls.push_back("ChangeWindow " + MethodArg<std::string>(a, 0)); });
        // std::to_string writes six decimals, so 2 becomes "2.000000" and the first three
        // characters leave "2.0".
        RegisterMethod("OnVolume", [this](const MethodArgs& a) { calls.push_back("OnVolume " + std::to_string(MethodArg<float>(a, 0)).substr(0, 3)); });
    }
    std::vector<std::string> calls;
};

TEST_F(UiDriverTest, WidgetsFromASceneFileCallTheirDesignerBindings) {
    // The component types have to be known by name before the document is built. The handler is
    // registered under a name of its own, and the file uses that name, not the class name.
    RegisterEngineTypes();
    ComponentRegistry::Get().Register<MenuHandler>("UiTestMenuHandler");
    // Both widgets start at x 700, clear of the fixture's 600-wide panel, so nothing covers them.
    // Menu is a separate root that the bindings reach by reference. Start has two bindings, the
    // second with a fixed argument, while OnVolume gets the slider's value.
    const Json doc = Json::parse(R"({"objects": [
        {"name": "Menu", "components": [{"type": "UiTestMenuHandler"}]},
        {"name": "MenuCanvas", "layer": 5, "components": [{"type": "RectTransform"}, {"type": "Canvas", "sortingOrder": 3}],
         "children": [
           {"name": "Start", "components": [
              {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
               "anchoredPosition": [700, 0], "sizeDelta": [100, 50]},
              {"type": "Image", "sprite": "btn_play", "color": [1, 1, 1, 1]},
              {"type": "Button", "onClick": [
                 {"target": {"ref": "Menu"}, "method": "OnPlay"},
                 {"target": {"ref": "Menu"}, "method": "ChangeWindow", "argument": "loading"}]}]},
           {"name": "Volume", "components": [
              {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
               "anchoredPosition": [700, 100], "sizeDelta": [200, 20]},
              {"type": "Image"},
              {"type": "Slider", "value": 0.5, "maxValue": 2, "onValueChanged": [{"target": {"ref": "Menu"}, "method": "OnVolume"}]}]}
         ]}]})");
    const auto errors = testsupport::BuildInActiveScene(doc, "MenuTest.json");
    ASSERT_TRUE(errors.empty()) << errors.front();
    auto* handler = FindObjectOfType<MenuHandler>();
    ASSERT_NE(handler, nullptr);
    EXPECT_FLOAT_EQ(ui.Get<Slider>("MenuCanvas/Volume")->value(), 0.5f);
    EXPECT_TRUE(ui.Click("MenuCanvas/Start").ok);
    // From the centre at 800 the finger goes to 900, the right end of the slider, which gives the
    // maximum of 2.
    EXPECT_TRUE(ui.Drag("MenuCanvas/Volume", {100, 0}).ok);
    ASSERT_FALSE(handler->calls.empty());
    EXPECT_EQ(handler->calls.front(), "OnPlay");
    EXPECT_EQ(handler->calls.at(1), "ChangeWindow loading");
    // The last call is checked because a drag may report other values on the way.
    EXPECT_EQ(handler->calls.back(), "OnVolume 2.0");
}

} // namespace
} // namespace uitest
