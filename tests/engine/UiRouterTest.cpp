// Pins the pointer router: hit order, what blocks or lets hits through, the event
// sequence of a touch, and when a click is cancelled.
#include "UiTestSupport.h"

#include "engine/ui/ScrollRect.h"

namespace uitest {
namespace {

using Log = std::vector<std::string>;

// Tests script touches or the mouse per frame and call Step once for each scripted frame, then
// compare the log of handler calls or the click counts.
class UiRouter : public UiFixture {
protected:
    // One finger tap through the input system, a frame per step.
    void Tap(glm::vec2 p, int finger = 0) {
        // Frames are counted from the next Step, not from the start of the test, so Tap can be
        // called several times in a row.
        script->At(0).TouchDown(finger, p);
        script->At(1).TouchUp(finger);
        Step();
        Step();
    }
};

TEST_F(UiRouter, HitsAreOrderedBySortingOrderThenDrawOrder) {
    GameObject* back = MakeCanvas("Back", 0);
    GameObject* front = MakeCanvas("Front", 10);
    MakeImage("Panel", back, {0, 0}, {400, 400});
    MakeImage("Child", back->transform()->Find("Panel")->gameObject(), {10, 10}, {100, 100});
    // A later sibling is drawn after the whole subtree of Panel, so at 20, 20 it lies in front of
    // Child as well. At 60, 60 the point is outside it, and Child comes first.
    MakeImage("Later", back, {0, 0}, {50, 50});
    MakeImage("Overlay", front, {0, 0}, {30, 30});
    EXPECT_EQ(HitNames({20, 20}), (std::vector<std::string>{"Overlay", "Later", "Child", "Panel"}));
    EXPECT_EQ(HitNames({60, 60}), (std::vector<std::string>{"Child", "Panel"}));
    EXPECT_EQ(HitNames({600, 20}), (std::vector<std::string>{}));
    const auto hits = EventSystem::current().RaycastAll({20, 20});
    EXPECT_EQ(hits.front().sortingOrder, 10);
    EXPECT_GT(hits.front().depth, hits.back().depth);
}

TEST_F(UiRouter, WhatLetsHitsThrough) {
    struct Case {
        const char* name;
        void (*change)(GameObject* cover);
        bool coverHit;
    };
    // Alpha has no effect on routing: a cover faded to zero still takes the hit. A disabled canvas
    // on the cover removes it from the hits, whereas a disabled group is ignored and the cover
    // blocks again.
    const Case cases[] = {
        {"plain cover", [](GameObject*) {}, true},
        {"no raycast target", [](GameObject* c) { c->GetComponent<Image>()->raycastTarget = false; }, false},
        {"disabled image", [](GameObject* c) { c->GetComponent<Image>()->SetEnabled(false); }, false},
        {"inactive", [](GameObject* c) { c->SetActive(false); }, false},
        {"group lets rays through", [](GameObject* c) { c->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, false},
        {"invisible group still blocks", [](GameObject* c) { c->AddComponent<CanvasGroup>()->alpha = 0.f; }, true},
        {"disabled group has no say",
         [](GameObject* c) {
             auto* g = c->AddComponent<CanvasGroup>();
             g->blocksRaycasts = false;
             g->SetEnabled(false);
         },
         true},
        {"disabled canvas", [](GameObject* c) { c->AddComponent<Canvas>()->SetEnabled(false); }, false},
    };
    for (const auto& c : cases) {
        // Starts each case with an empty scene, since the framework runs SetUp once for the whole
        // test.
        SetUp();
        GameObject* canvas = MakeCanvas("Canvas");
        int clicks = 0;
        MakeButton("Button", canvas, {0, 0}, {100, 100}, &clicks);
        // Made after the button with the same rectangle, so it lies in front and takes the tap
        // unless the change lets it through.
        GameObject* cover = MakeImage("Cover", canvas, {0, 0}, {100, 100});
        c.change(cover);
        const auto names = HitNames({50, 50});
        // The button stays below in every case, so an empty list is a failure. Stopping here also
        // keeps front() from being called on an empty vector.
        ASSERT_FALSE(names.empty()) << c.name;
        EXPECT_EQ(names.front() == "Cover", c.coverHit) << c.name;
        Tap({50, 50});
        EXPECT_EQ(clicks, c.coverHit ? 0 : 1) << c.name;
    }
}

TEST_F(UiRouter, MaskClipsHitsBelowIt) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* view = MakeImage("View", canvas, {0, 0}, {100, 100});
    view->AddComponent<Mask>();
    MakeImage("Item", view, {50, 0}, {100, 50}); // half outside the view
    // Both points lie within Item, which spans x 50 to 150. View ends at 100, so the point at 75
    // passes the mask and the one at 125 does not.
    EXPECT_EQ(HitNames({75, 25}), (std::vector<std::string>{"Item", "View"}));
    EXPECT_EQ(HitNames({125, 25}), (std::vector<std::string>{}));
}

TEST_F(UiRouter, WorldSpaceCanvasesAreNotHitByTheScreen) {
    GameObject* world = MakeCanvas("NamePlates");
    // The plate covers the tested point, so the render mode alone keeps it from being hit.
    world->GetComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    MakeImage("Plate", world, {0, 0}, {100, 100});
    EXPECT_TRUE(HitNames({50, 50}).empty());
}

class RefuseRight : public Component, public ICanvasRaycastFilter {
public:
    // Exactly 50 is refused too.
    bool IsRaycastLocationValid(glm::vec2 p) const override { return p.x < 50.f; }
};

TEST_F(UiRouter, RaycastFiltersAboveTheGraphicAreAsked) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {100, 100});
    // The filter is on the parent, which has no graphic, so Icon is refused at x 75 although the
    // point lies inside its rectangle.
    panel->AddComponent<RefuseRight>();
    MakeImage("Icon", panel, {0, 0}, {100, 100});
    EXPECT_EQ(HitNames({25, 50}), (std::vector<std::string>{"Icon"}));
    EXPECT_TRUE(HitNames({75, 50}).empty());
}

TEST_F(UiRouter, TouchSequenceOnOneHandler) {
    Log log;
    GameObject* canvas = MakeCanvas("Canvas");
    MakeImage("Pad", canvas, {0, 0}, {200, 200})->AddComponent<PointerLog>(&log);
    script->At(0).TouchDown(0, {50, 50});
    script->At(1).TouchMove(0, {55, 50}); // under the drag threshold
    // The drag begins here, 20 from the press. The logged amount is the move since the previous
    // frame, 70 minus 55, which is 15; the next is 90 minus 70, which is 20.
    script->At(2).TouchMove(0, {70, 50});
    script->At(3).TouchMove(0, {90, 50});
    script->At(4).TouchUp(0);
    for (int i = 0; i < 5; ++i) Step();
    // Dragging does not cancel the click when the same object handles both. The click comes after
    // the release and before the end of the drag.
    EXPECT_EQ(log, (Log{"Pad enter", "Pad down", "Pad beginDrag", "Pad drag 15", "Pad drag 20", "Pad up", "Pad click",
                        "Pad endDrag", "Pad exit"}));
}

TEST_F(UiRouter, EventsBubbleToTheFirstObjectWithAHandler) {
    Log log;
    GameObject* canvas = MakeCanvas("Canvas");
    int clicks = 0;
    Button* button = MakeButton("Play", canvas, {0, 0}, {200, 100}, &clicks);
    // This text still takes raycasts and covers the button, so it is the front hit. It has no
    // handler, so the events go up to Play, and the log names Play alone.
    MakeRect("Label", button->gameObject(), {0, 0}, {200, 100})->AddComponent<Text>()->text = "Play";
    button->gameObject()->AddComponent<PointerLog>(&log);
    Tap({100, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(log, (Log{"Play enter", "Play down", "Play up", "Play click", "Play exit"}));
}

TEST_F(UiRouter, ClickNeedsTheReleaseOverThePressedObject) {
    GameObject* canvas = MakeCanvas("Canvas");
    int a = 0, b = 0;
    MakeButton("A", canvas, {0, 0}, {100, 100}, &a);
    MakeButton("B", canvas, {300, 0}, {100, 100}, &b);
    script->At(0).TouchDown(0, {50, 50});
    // Moves the held finger from A to B, so the release is over a widget that was not pressed.
    script->At(1).TouchMove(0, {350, 50});
    script->At(2).TouchUp(0);
    Step();
    EXPECT_TRUE(EventSystem::current().IsPointerOverGameObject(0));
    Step();
    Step();
    // Neither button may count: A was pressed but not released on, and B the other way round.
    EXPECT_EQ(a + b, 0);
    EXPECT_FALSE(EventSystem::current().IsPointerOverGameObject(0));
}

TEST_F(UiRouter, CanceledTouchReleasesWithoutClick) {
    Log log;
    GameObject* canvas = MakeCanvas("Canvas");
    MakeImage("Pad", canvas, {0, 0}, {100, 100})->AddComponent<PointerLog>(&log);
    script->At(0).TouchDown(0, {50, 50});
    // A cancelled touch still sends up and exit, so a widget is not left pressed, but the click is
    // missing from the log.
    script->At(1).TouchCancel(0);
    Step();
    Step();
    EXPECT_EQ(log, (Log{"Pad enter", "Pad down", "Pad up", "Pad exit"}));
}

TEST_F(UiRouter, DragTakenByAScrollViewCancelsTheButtonsClick) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* view = MakeImage("View", canvas, {0, 0}, {200, 100});
    auto* scroll = view->AddComponent<ScrollRect>();
    // Three times as wide as the view, which leaves 600 minus 200, or 400, to scroll.
    GameObject* content = MakeRect("Content", view, {0, 0}, {600, 100});
    scroll->content = Ref<RectTransform>(content->GetComponent<RectTransform>());
    int clicks = 0;
    Button* item = MakeButton("Item", content, {0, 0}, {100, 100}, &clicks);
    script->At(0).TouchDown(0, {80, 50});
    // A move of 50 is past the drag threshold. The button does not handle drags, so the scroll
    // view above it takes this one. The finger is still over Item at x 30, so the lost click is
    // due to the drag and not to the place of the release.
    script->At(1).TouchMove(0, {30, 50});
    script->At(2).TouchUp(0);
    Step();
    EXPECT_TRUE(item->isPointerDown());
    Step();
    EXPECT_FALSE(item->isPointerDown()); // the press ended when the scroll view took the drag
    Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(content->GetComponent<RectTransform>()->anchoredPosition.x, -50.f);
    // Scrolled by 50 out of 400, which is 0.125.
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.125f);
}

TEST_F(UiRouter, ANonInteractableWidgetStillCoversWhatIsBelow) {
    GameObject* canvas = MakeCanvas("Canvas");
    int below = 0, above = 0;
    MakeButton("Below", canvas, {0, 0}, {100, 100}, &below);
    // Lies in front of Below. Being not interactable stops its own click but does not pass the tap
    // on.
    MakeButton("Above", canvas, {0, 0}, {100, 100}, &above)->interactable = false;
    Tap({50, 50});
    EXPECT_EQ(below + above, 0);
}

TEST_F(UiRouter, TwoFingersPressTwoWidgetsAtOnce) {
    GameObject* canvas = MakeCanvas("Canvas");
    Log log;
    MakeImage("Stick", canvas, {0, 0}, {100, 100})->AddComponent<PointerLog>(&log);
    MakeImage("Attack", canvas, {800, 0}, {100, 100})->AddComponent<PointerLog>(&log);
    script->At(0).TouchDown(0, {50, 50}).TouchDown(1, {850, 50});
    // Finger 0 stays down, so the log ends with no up for Stick. Each finger keeps its own press
    // and its own object under it.
    script->At(1).TouchUp(1);
    Step();
    EXPECT_TRUE(EventSystem::current().IsPointerOverGameObject(0));
    EXPECT_TRUE(EventSystem::current().IsPointerOverGameObject(1));
    Step();
    EXPECT_EQ(log, (Log{"Stick enter", "Stick down", "Attack enter", "Attack down", "Attack up", "Attack click", "Attack exit"}));
}

TEST_F(UiRouter, TheMouseIsRoutedOnlyOnTheDesktopBuild) {
    GameObject* canvas = MakeCanvas("Canvas");
    int clicks = 0;
    MakeButton("Button", canvas, {0, 0}, {100, 100}, &clicks);
    // The same click is played on both builds with one counter. The total of 1 must come from the
    // desktop pass, where the mouse, pointer -1, is over the button.
    for (bool mobile : {true, false}) {
        Application::isMobilePlatform() = mobile;
        script->At(0).MouseMove({50, 50}).MouseDown(0);
        script->At(1).MouseUp(0);
        Step();
        EXPECT_EQ(EventSystem::current().IsPointerOverGameObject(-1), !mobile);
        Step();
    }
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiRouter, HoveringMouseEntersAndExitsUpToTheCommonParent) {
    Application::isMobilePlatform() = false;
    Log log;
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* panel = MakeImage("Panel", canvas, {0, 0}, {400, 100});
    panel->AddComponent<PointerLog>(&log);
    MakeImage("Left", panel, {0, 0}, {100, 100})->AddComponent<PointerLog>(&log);
    MakeImage("Right", panel, {300, 0}, {100, 100})->AddComponent<PointerLog>(&log);
    // Over Left, over Right, then outside Panel. Between the first two Panel is the common parent,
    // so it gets neither exit nor enter. On leaving both, the child's exit comes before the
    // parent's.
    for (glm::vec2 p : {glm::vec2(50, 50), glm::vec2(350, 50), glm::vec2(700, 50)}) {
        script->At(0).MouseMove(p);
        Step();
    }
    EXPECT_EQ(log, (Log{"Left enter", "Panel enter", "Left exit", "Right enter", "Right exit", "Panel exit"}));
}

TEST_F(UiRouter, PressingElsewhereDeselects) {
    GameObject* canvas = MakeCanvas("Canvas");
    Button* a = MakeButton("A", canvas, {0, 0}, {100, 100});
    MakeImage("Background", canvas, {200, 0}, {100, 100});
    Tap({50, 50});
    EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), a->gameObject());
    EXPECT_TRUE(a->hasSelection());
    // Background has an image but nothing that can be selected, so pressing it clears the
    // selection, and the button is told as well.
    Tap({250, 50});
    EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), nullptr);
    EXPECT_FALSE(a->hasSelection());
}

} // namespace
} // namespace uitest
