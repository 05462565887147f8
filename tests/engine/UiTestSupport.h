/*
 * Gives UI tests a fresh engine, a fixed screen and short builders, so that layouts and touches
 * can be stated in plain pixels. SetUp installs a scripted input source; a test fills its frames
 * through the shared script and then calls Step to let the engine consume them. The builders nest:
 * a button is built on an image, and an image on a plain rectangle, under a parent that must
 * already exist. Results are read back through HitNames, which asks the event system directly, or
 * through a PointerLog that writes to a list the test owns.
 */
#pragma once
// A screen of 1000 x 500 pixels and builders for widgets placed by their lower-left
// corner and size inside their parent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace uitest {

using namespace engine;

class UiFixture : public ::testing::Test {
public:
    void SetUp() override {
        // The reset comes before the rest so that nothing set up below is lost to it, and the
        // scene is created before any builder asks the engine for an object.
        Engine::Reset();
        ResetApplicationSettings();
        Debug::ClearCapture();
        Engine::Get().CreateScene("Ui", 0);
        Screen::width() = 1000;
        Screen::height() = 500;
        script = std::make_shared<ScriptedInputSource>();
        Input::SetSource(script);
    }

    void Step(float dt = 1.f / 60.f) { Engine::Get().Step(dt); }

    GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject* go = Engine::Get().CreateGameObject(name);
        go->layer = 5;
        go->AddComponent<RectTransform>();
        go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return go;
    }
    // A rectangle from `min` with `size`, relative to the parent's lower-left corner.
    GameObject* MakeRect(const std::string& name, GameObject* parent, glm::vec2 min, glm::vec2 size) {
        GameObject* go = Engine::Get().CreateGameObject(name);
        go->layer = 5;
        go->transform()->SetParent(parent->transform(), false);
        auto* rt = go->AddComponent<RectTransform>();
        // With both anchors and the pivot at (0, 0), anchoredPosition is the lower-left corner and
        // sizeDelta the full size: min (100, 50) with size (400, 200) covers 100 to 500 across and
        // 50 to 250 up inside the parent.
        rt->anchorMin = rt->anchorMax = rt->pivot = glm::vec2(0.f);
        rt->anchoredPosition = min;
        rt->sizeDelta = size;
        return go;
    }
    GameObject* MakeImage(const std::string& name, GameObject* parent, glm::vec2 min, glm::vec2 size) {
        GameObject* go = MakeRect(name, parent, min, size);
        go->AddComponent<Image>();
        return go;
    }
    Button* MakeButton(const std::string& name, GameObject* parent, glm::vec2 min, glm::vec2 size, int* clicks = nullptr) {
        Button* b = MakeImage(name, parent, min, size)->AddComponent<Button>();
        // The listener keeps the raw pointer, so the counter must outlive the button's clicks.
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    // The names of the objects hit at `p`, topmost first.
    std::vector<std::string> HitNames(glm::vec2 p) {
        std::vector<std::string> names;
        for (const auto& hit : EventSystem::current().RaycastAll(p)) names.push_back(hit.gameObject->name);
        return names;
    }

    std::shared_ptr<ScriptedInputSource> script;
};

// Records the pointer events it hears, with its object's name.
class PointerLog : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    // The sink is not owned and must outlive the component. Several logs can share one list, which
    // then shows the order of events across objects.
    explicit PointerLog(std::vector<std::string>* sink) : sink_(sink) {}
    void OnPointerEnter(PointerEventData&) override { Add("enter"); }
    void OnPointerExit(PointerEventData&) override { Add("exit"); }
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnBeginDrag(PointerEventData&) override { Add("beginDrag"); }
    // The horizontal movement is cut to whole pixels, so a delta of 12.7 is logged as "drag 12";
    // the vertical part is not recorded.
    void OnDrag(PointerEventData& e) override { Add("drag " + std::to_string(static_cast<int>(e.delta.x))); }
    void OnEndDrag(PointerEventData&) override { Add("endDrag"); }

private:
    void Add(const std::string& what) { sink_->push_back(gameObject()->name + " " + what); }
    std::vector<std::string>* sink_;
};

} // namespace uitest
