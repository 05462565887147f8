// Pins the widgets' values and notifications, the multicast event and cross-fades.
#include "UiTestSupport.h"

#include "engine/Time.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace uitest {
namespace {

class UiWidgets : public UiFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, because it creates the scene that the canvas is placed
        // in.
        UiFixture::SetUp();
        canvas = MakeCanvas("Canvas");
    }
    template <class T>
    T* Make(const std::string& name, glm::vec2 min = {0, 0}, glm::vec2 size = {200, 40}) {
        // The widget sits on an object that also has an Image, which gives the pointer something
        // to hit. With the default position, widgets made in one test lie on top of each other, so
        // tests that use touches pass their own positions or make a single widget.
        return MakeImage(name, canvas, min, size)->AddComponent<T>();
    }
    GameObject* canvas = nullptr;
};

// ---------------------------------------------------------------- notifications

TEST_F(UiWidgets, SettingFromCodeNotifiesUnlessWithoutNotify) {
    auto* slider = Make<Slider>("Slider");
    auto* toggle = Make<Toggle>("Toggle");
    auto* dropdown = Make<Dropdown>("Dropdown");
    dropdown->AddOptions({"Low", "Medium", "High"});
    auto* field = Make<InputField>("Field");
    std::vector<std::string> heard;
    // The text is cut to three characters, not rounded: 0.25 becomes "0.250000" and is heard as
    // "0.2".
    slider->onValueChanged.AddListener([&](float v) { heard.push_back("slider " + std::to_string(v).substr(0, 3)); });
    toggle->onValueChanged.AddListener([&](bool v) { heard.push_back(std::string("toggle ") + (v ? "on" : "off")); });
    dropdown->onValueChanged.AddListener([&](int v) { heard.push_back("dropdown " + std::to_string(v)); });
    field->onValueChanged.AddListener([&](const std::string& v) { heard.push_back("field " + v); });

    // The silent setters must still store their values. These calls also set up the next block,
    // which assigns the same values again and expects no notification because nothing changes.
    slider->SetValueWithoutNotify(0.5f);
    toggle->SetIsOnWithoutNotify(false);
    dropdown->SetValueWithoutNotify(2);
    field->SetTextWithoutNotify("abc");
    EXPECT_EQ(heard, (std::vector<std::string>{}));
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(field->text(), "abc");

    slider->SetValue(0.5f); // unchanged values notify nothing
    toggle->SetIsOn(false);
    dropdown->SetValue(2);
    field->SetText("abc");
    EXPECT_EQ(heard, (std::vector<std::string>{}));

    slider->SetValue(0.25f);
    toggle->SetIsOn(true);
    dropdown->SetValue(0);
    field->SetText("xyz");
    // The shared list checks the number of notifications and their order as well as the values:
    // one for each of the four changes.
    EXPECT_EQ(heard, (std::vector<std::string>{"slider 0.2", "toggle on", "dropdown 0", "field xyz"}));
}

TEST_F(UiWidgets, SliderClampsAndRounds) {
    struct Case {
        float min, max;
        bool whole;
        float set, expected, normalized;
    };
    const Case cases[] = {
        {0, 1, false, 0.3f, 0.3f, 0.3f},  {0, 1, false, 2.f, 1.f, 1.f},   {0, 1, false, -1.f, 0.f, 0.f},
        {0, 10, true, 3.4f, 3.f, 0.3f},   {0, 10, true, 3.6f, 4.f, 0.4f}, {1, 5, true, 0.f, 1.f, 0.f},
        {-10, 10, false, 5.f, 5.f, 0.75f},
    };
    // A value is brought into the range and, for whole numbers, rounded to the nearest one. The
    // normalized value is the stored value's place in the range: 5 in -10..10 gives (5 + 10) / 20
    // = 0.75, and 0 set on 1..5 is raised to 1, which is place 0.
    for (const auto& c : cases) {
        auto* s = Make<Slider>("Slider");
        s->minValue = c.min;
        s->maxValue = c.max;
        s->wholeNumbers = c.whole;
        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expected) << c.min << ".." << c.max << " set " << c.set;
        EXPECT_FLOAT_EQ(s->normalizedValue(), c.normalized) << c.min << ".." << c.max << " set " << c.set;
    }
}

TEST_F(UiWidgets, SliderValueFollowsThePointer) {
    struct Case {
        SliderDirection direction;
        float pressX, dragX, expected;
    };
    const Case cases[] = {
        {SliderDirection::LeftToRight, 50, 50, 0.25f},
        {SliderDirection::LeftToRight, 50, 500, 1.f}, // dragged past the end
        {SliderDirection::LeftToRight, 150, -80, 0.f},
        {SliderDirection::RightToLeft, 50, 50, 0.75f},
    };
    for (const auto& c : cases) {
        // Running the set-up again gives the case its own engine, canvas and script. Without it
        // the previous slider would still lie under the same pixels, and the frame numbers below
        // would no longer start at 0.
        SetUp();
        auto* s = Make<Slider>("Slider", {0, 0}, {200, 40});
        s->direction = c.direction;
        // The slider is 200 pixels wide and starts at x = 0, so a pointer at 50 stands for 50 /
        // 200 = 0.25, or 0.75 when the direction is reversed. The drag to 500 leaves the slider
        // and must still count, held at the end value.
        script->At(0).TouchDown(0, {c.pressX, 20});
        script->At(1).TouchMove(0, {c.dragX, 20});
        script->At(2).TouchUp(0);
        for (int i = 0; i < 3; ++i) Step();
        EXPECT_FLOAT_EQ(s->value(), c.expected) << c.pressX << " -> " << c.dragX;
    }
}

TEST_F(UiWidgets, ToggleGroupKeepsOneOn) {
    auto* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> t;
    std::vector<std::string> heard;
    for (int i = 0; i < 3; ++i) {
        t.push_back(Make<Toggle>("T" + std::to_string(i), {static_cast<float>(i) * 100.f, 0}, {50, 50}));
        // The starting state is set before the toggle joins the group and before its listener
        // exists, so neither the group's rule nor the list sees it. T0 begins on, the other two
        // off.
        t.back()->SetIsOnWithoutNotify(i == 0);
        t.back()->group = Ref<ToggleGroup>(group);
        t.back()->onValueChanged.AddListener([&heard, i](bool on) { heard.push_back(std::to_string(i) + (on ? "+" : "-")); });
    }
    t[2]->SetIsOn(true);
    // The toggle that loses its place reports first, then the one that was switched on. A listener
    // that hears "2+" can therefore rely on T0 being off already.
    EXPECT_EQ(heard, (std::vector<std::string>{"0-", "2+"}));
    heard.clear();
    t[2]->SetIsOn(false); // the last one on stays on
    EXPECT_TRUE(t[2]->isOn());
    EXPECT_TRUE(heard.empty());
    // With this flag the group accepts having no toggle on, so the same call that was refused
    // above now succeeds.
    group->allowSwitchOff = true;
    t[2]->SetIsOn(false);
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiWidgets, ToggleClickFlipsAndShowsItsCheckMark) {
    auto* toggle = Make<Toggle>("Toggle", {0, 0}, {50, 50});
    auto* check = MakeImage("Check", toggle->gameObject(), {0, 0}, {50, 50})->GetComponent<Image>();
    // The mark covers the whole toggle, so it is taken out of raycasts to leave the toggle's own
    // image as the thing the touch hits.
    check->raycastTarget = false;
    toggle->graphic = Ref<Graphic>(check);
    script->At(0).TouchDown(0, {25, 25});
    script->At(1).TouchUp(0);
    // One step delivers the press and the next the release, which together make the click. The
    // toggle was on by default, so a single click turns it off.
    Step();
    Step();
    EXPECT_FALSE(toggle->isOn());
    // Hiding the mark works through the renderer's colour, so the mark's object stays active and
    // its own colour need not be touched.
    EXPECT_FLOAT_EQ(check->canvasRendererColor().a, 0.f);
}

TEST_F(UiWidgets, DropdownCaptionAndClearing) {
    auto* dropdown = Make<Dropdown>("Dropdown");
    auto* caption = MakeRect("Label", dropdown->gameObject(), {0, 0}, {200, 40})->AddComponent<Text>();
    dropdown->captionText = Ref<Text>(caption);
    int notified = 0;
    dropdown->onValueChanged.AddListener([&](int) { ++notified; });
    dropdown->SetValue(1); // no options: ignored
    EXPECT_EQ(dropdown->value(), 0);
    // Adding options to an empty list refreshes the caption for index 0 although the value has not
    // changed, and does so without a notification.
    dropdown->AddOptions({"30", "60", "UNLIMITED"});
    EXPECT_EQ(caption->text, "30");
    // An index past the end is held at the last option: 7 with three options becomes 2.
    dropdown->SetValue(7);
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(caption->text, "UNLIMITED");
    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(caption->text, "");
    // The single notification comes from SetValue(7). The ignored call on the empty list, the
    // adding of options and the clearing, which puts the value back from 2 to 0, are all silent.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(dropdown->IndexOf("60"), -1);
}

TEST_F(UiWidgets, InputFieldFiltersByContentTypeAndLimit) {
    struct Case {
        ContentType type;
        int limit;
        const char* typed;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {ContentType::Standard, 0, "Hi there!", "Hi there!", "Hi there!"},
        {ContentType::Standard, 4, "abcdef", "abcd", "abcd"},
        {ContentType::IntegerNumber, 0, "-12a-3", "-123", "-123"},
        {ContentType::DecimalNumber, 0, "1.2.3", "1.23", "1.23"},
        {ContentType::Alphanumeric, 0, "a b!1", "ab1", "ab1"},
        {ContentType::Pin, 0, "12ab3", "123", "***"},
        {ContentType::Password, 0, "s3cr3t", "s3cr3t", "******"},
        {ContentType::EmailAddress, 0, "a b@c.d", "ab@c.d", "ab@c.d"},
        {ContentType::Name, 0, "O'Neil 2", "O'Neil ", "O'Neil "},
    };
    // A limit of 0 means no limit. The filter looks at what is already in the field: in "-12a-3"
    // the first minus is kept and the second dropped, and in "1.2.3" only the first point stays.
    // Pin and Password keep the real text and mask what is shown, one star for each character.
    for (const auto& c : cases) {
        auto* field = Make<InputField>("Field");
        field->contentType = c.type;
        field->characterLimit = c.limit;
        // The field is focused by hand and fed one character at a time, which tests the filter
        // without the event system or scripted input.
        field->ActivateInputField();
        for (const char* p = c.typed; *p; ++p) field->ProcessCharacter(*p);
        EXPECT_EQ(field->text(), c.text) << c.typed;
        EXPECT_EQ(field->displayText(), c.shown) << c.typed;
        // Text set from code must pass through the same filter and limit as typed text, so a
        // second field receives the whole string at once and has to end up equal.
        auto* other = Make<InputField>("Other");
        other->contentType = c.type;
        other->characterLimit = c.limit;
        other->SetText(c.typed);
        EXPECT_EQ(other->text(), c.text) << "SetText " << c.typed;
    }
}

TEST_F(UiWidgets, TypedCharactersReachOnlyTheFocusedField) {
    auto* name = Make<InputField>("Name", {0, 0});
    auto* mail = Make<InputField>("Mail", {0, 100});
    auto* label = MakeRect("Text", name->gameObject(), {0, 0}, {200, 40})->AddComponent<Text>();
    label->raycastTarget = false;
    name->textComponent = Ref<Text>(label);
    std::vector<std::string> heard;
    name->onEndEdit.AddListener([&](const std::string& s) { heard.push_back("end " + s); });
    name->onSubmit.AddListener([&](const std::string& s) { heard.push_back("submit " + s); });
    // The press lands on the lower field, which spans 0 to 40 in height, while the other starts at
    // 100. Frame 1 brings "Bob"; in frame 2 the backspace leaves "Bo", the "b" restores "Bob" and
    // the newline submits and drops the focus. The "zzz" of frame 3 then has no field to go to.
    script->At(0).TouchDown(0, {100, 20});
    script->At(1).TouchUp(0).Type("Bob");
    script->At(2).Type("\bb\n");
    script->At(3).Type("zzz");
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(name->text(), "Bob");
    EXPECT_EQ(label->text, "Bob");
    EXPECT_EQ(mail->text(), "");
    EXPECT_FALSE(name->isFocused());
    // Listeners hear the end of the edit before the submit, and both carry the final text.
    EXPECT_EQ(heard, (std::vector<std::string>{"end Bob", "submit Bob"}));
}

TEST_F(UiWidgets, PressingElsewhereEndsTheEdit) {
    auto* field = Make<InputField>("Field", {0, 0});
    MakeImage("Background", canvas, {500, 0}, {100, 100});
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
    script->At(0).TouchDown(0, {100, 20});
    script->At(1).TouchUp(0).Type("hi");
    // No release is scripted after this press: the press alone must end the edit. The background
    // image starts at x = 500, well clear of the field's 0 to 200.
    script->At(2).TouchDown(0, {550, 50});
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(ended, (std::vector<std::string>{"hi"}));
    EXPECT_FALSE(field->isFocused());
}

TEST_F(UiWidgets, ScrollViewNormalizedPosition) {
    GameObject* view = MakeImage("View", canvas, {0, 0}, {200, 100});
    auto* scroll = view->AddComponent<ScrollRect>();
    auto* content = MakeRect("Content", view, {0, 0}, {600, 300})->GetComponent<RectTransform>();
    scroll->content = Ref<RectTransform>(content);
    std::vector<glm::vec2> heard;
    scroll->onValueChanged.AddListener([&](glm::vec2 v) { heard.push_back(v); });
    EXPECT_EQ(scroll->normalizedPosition(), glm::vec2(0, 0));
    // The content is larger than the view by 600 - 200 = 400 across and 300 - 100 = 200 up.
    // Position 0.5 moves it left by half of 400 and position 1 moves it down by the whole 200,
    // hence (-200, -200); (0, 0) lines up the lower-left corners.
    scroll->SetNormalizedPosition({0.5f, 1.f});
    EXPECT_EQ(content->anchoredPosition, glm::vec2(-200, -200));
    EXPECT_EQ(scroll->normalizedPosition(), glm::vec2(0.5f, 1.f));
    EXPECT_FALSE(heard.empty());
    scroll->SetHorizontalNormalizedPosition(0.f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0.f);
}

// ---------------------------------------------------------------- events

struct Receiver : Component {
    int hits = 0;
    // Adds the argument instead of counting calls, so a method registered twice would show up as a
    // doubled total.
    void Hit(int n) { hits += n; }
};

TEST_F(UiWidgets, EventDispatchesOverTheListAsItWasWhenItBegan) {
    Event<int> e;
    std::vector<std::string> calls;
    // The first listener captures this token by reference, because the second listener is
    // registered after it and has no token yet.
    ListenerToken second = 0;
    e.AddListener([&](int) {
        calls.push_back("first");
        e.RemoveListener(second);
        e.AddListener([&](int) { calls.push_back("added"); });
    });
    second = e.AddListener([&](int) { calls.push_back("second"); });
    e.Invoke(1);
    // A listener removed during the dispatch still gets this call, and one added during it waits
    // for the next. The second Invoke adds another "added" listener, which again is not heard
    // within that same dispatch.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    e.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST_F(UiWidgets, EventDropsListenersOfDestroyedObjects) {
    Event<int> e;
    GameObject* go = Engine::Get().CreateGameObject("Owner");
    auto* r = go->AddComponent<Receiver>();
    int lambdaCalls = 0;
    // Passing the object ties the lambda's life to it; the method listeners below are tied to
    // their component in the same way.
    e.AddListener(go, [&](int) { ++lambdaCalls; });
    e.AddListener(r, &Receiver::Hit);
    e.AddListener(r, &Receiver::Hit); // the same (target, method): kept once
    EXPECT_EQ(e.GetListenerCount(), 2);
    e.Invoke(2);
    // The total is 2 because Hit ran once with 2; a duplicate registration would have made it 4.
    EXPECT_EQ(r->hits, 2);
    Engine::Get().DestroyImmediate(go);
    // This call must not reach the destroyed component. From here on r is a dangling pointer, so
    // the test looks only at its own counter and at the event's listener count.
    e.Invoke(2);
    EXPECT_EQ(lambdaCalls, 1);
    EXPECT_EQ(e.GetListenerCount(), 0);
}

TEST_F(UiWidgets, EventRemovalByTokenByMethodAndAll) {
    Event<int> e;
    auto* r = Engine::Get().CreateGameObject("R")->AddComponent<Receiver>();
    int a = 0;
    const ListenerToken t = e.AddListener([&](int n) { a += n; });
    e.AddListener(r, &Receiver::Hit);
    e.RemoveListener(r, &Receiver::Hit);
    e.Invoke(1);
    EXPECT_EQ(r->hits, 0);
    e.RemoveListener(t);
    e.Invoke(1);
    // The value 1 comes from the first Invoke. The second came after the removal by token and
    // would otherwise have made it 2.
    EXPECT_EQ(a, 1);
    e.AddListener([&](int n) { a += n; });
    e.persistentCalls.push_back(PersistentCall{Ref<GameObject>(r->gameObject()), "SetActive", false});
    e.RemoveAllListeners();
    e.Invoke(1);
    EXPECT_EQ(a, 1);
    EXPECT_FALSE(r->gameObject()->activeSelf()); // designer bindings survive RemoveAllListeners
}

TEST_F(UiWidgets, DesignerBindingsCallMethodsByName) {
    struct Named : Component {
        std::vector<std::string> got;
        Named() {
            // Methods are registered under a text name because a binding stores a name, not a
            // function. The number is cut to four characters, so 0.25 is recorded as "volume
            // 0.25".
            RegisterMethod("OnVolume", [this](const MethodArgs& a) { got.push_back("volume " + std::to_string(MethodArg<float>(a, 0)).substr(0, 4)); });
            RegisterMethod("ChangeWindow", [this](const MethodArgs& a) { got.push_back("window " + MethodArg<std::string>(a, 0)); });
        }
    };
    auto* n = Engine::Get().CreateGameObject("Lobby")->AddComponent<Named>();
    Event<float> e;
    // A null argument lets the event's own value through, so OnVolume receives 0.25. A stored
    // argument replaces it, so ChangeWindow gets "top menu" although the event carries a float.
    e.persistentCalls.push_back(PersistentCall{Ref<GameObject>(n->gameObject()), "OnVolume", nullptr});
    e.persistentCalls.push_back(PersistentCall{Ref<GameObject>(n->gameObject()), "ChangeWindow", "top menu"});
    e.persistentCalls.push_back(PersistentCall{Ref<GameObject>(n->gameObject()), "Missing", nullptr});
    e.Invoke(0.25f);
    EXPECT_EQ(n->got, (std::vector<std::string>{"volume 0.25", "window top menu"}));
    // An unknown name is reported in the log with the object's name, and Invoke returns normally.
    EXPECT_TRUE(Debug::CapturedContains("Lobby has no method 'Missing'", LogType::Error, false));
}

// ---------------------------------------------------------------- cross-fades

TEST_F(UiWidgets, CrossFadeRunsOnGameOrRealTime) {
    auto* scaled = MakeImage("Scaled", canvas, {0, 0}, {10, 10})->GetComponent<Image>();
    auto* real = MakeImage("Real", canvas, {0, 0}, {10, 10})->GetComponent<Image>();
    // The two fades differ in the third argument alone: true makes the fade ignore the time scale.
    scaled->CrossFadeColor(Color{0, 0, 0, 1}, 1.f, false, true);
    real->CrossFadeColor(Color{0, 0, 0, 1}, 1.f, true, true);
    Time::SetTimeScale(0.f);
    // With the scale at 0, five steps of 0.1 s pass in real time only. The real-time fade is
    // halfway, from 1 to 0.5, and the game-time one has not moved.
    for (int i = 0; i < 5; ++i) Step(0.1f);
    EXPECT_FLOAT_EQ(scaled->canvasRendererColor().r, 1.f);
    EXPECT_NEAR(real->canvasRendererColor().r, 0.5f, 1e-5f);
    Time::SetTimeScale(1.f);
    for (int i = 0; i < 10; ++i) Step(0.1f);
    // A small tolerance is used because ten added steps of 0.1 need not sum to exactly 1; the
    // other fade has run well past its end.
    EXPECT_NEAR(scaled->canvasRendererColor().r, 0.f, 1e-5f);
    EXPECT_FLOAT_EQ(real->canvasRendererColor().r, 0.f);
}

TEST_F(UiWidgets, DrawnColourIncludesTintAndGroupAlpha) {
    GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {10, 10});
    panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* img = MakeImage("Icon", panel, {0, 0}, {10, 10})->GetComponent<Image>();
    img->color = Color{1, 0.5f, 1, 0.8f};
    // A duration of 0 applies the fade within the call, so no step is needed before the colour is
    // read.
    img->CrossFadeAlpha(0.5f, 0.f, true);
    const Color c = img->drawnColor();
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    // Three factors multiply: the image's own alpha, the renderer's faded alpha and the group's
    // alpha, 0.8 * 0.5 * 0.5 = 0.2. Green keeps its 0.5 because neither the alpha fade nor the
    // group touches it.
    EXPECT_FLOAT_EQ(c.a, 0.8f * 0.5f * 0.5f);
}

TEST_F(UiWidgets, RectsFollowAnchorsPivotAndParent) {
    GameObject* panel = MakeRect("Panel", canvas, {100, 50}, {400, 200});
    GameObject* stretch = Engine::Get().CreateGameObject("Stretch");
    stretch->transform()->SetParent(panel->transform(), false);
    auto* s = stretch->AddComponent<RectTransform>();
    s->anchorMin = {0, 0};
    s->anchorMax = {1, 1};
    // With anchors on opposite corners, sizeDelta is added to the parent's size: 400 - 20 by 200 -
    // 20. The panel spans (100, 50) to (500, 250), so a margin of 10 is left on every side.
    s->sizeDelta = {-20, -20};
    EXPECT_EQ(s->ScreenRect(), (Rect{{110, 60}, {490, 240}}));
    GameObject* centred = Engine::Get().CreateGameObject("Centred");
    centred->transform()->SetParent(panel->transform(), false);
    auto* c = centred->AddComponent<RectTransform>(); // centre anchors and pivot
    c->sizeDelta = {40, 20};
    // The offset is measured from the panel's centre, (300, 150), which puts the pivot at (310,
    // 150) and the 40 by 20 rectangle from (290, 140) to (330, 160).
    c->anchoredPosition = {10, 0};
    EXPECT_EQ(c->ScreenRect(), (Rect{{290, 140}, {330, 160}}));
    // The screen position places the pivot, here the centre, so half of the rectangle lies at
    // negative coordinates. Local points are measured from that same pivot.
    c->SetScreenPosition({0, 0});
    EXPECT_EQ(c->ScreenRect(), (Rect{{-20, -10}, {20, 10}}));
    EXPECT_EQ(c->ScreenPointToLocal({5, 5}), glm::vec2(5, 5));
    EXPECT_EQ(canvas->GetComponent<RectTransform>()->ScreenRect(), (Rect{{0, 0}, {1000, 500}}));
}

} // namespace
} // namespace uitest
