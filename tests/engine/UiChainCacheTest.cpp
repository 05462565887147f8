// The UI components on an object's chain of parents are found once per structure change
// (ChainOf). Each test asks once so the chain is cached, makes one kind of change, and
// checks that hits, canvases, groups, masks and rectangles follow it at once.
#include "UiTestSupport.h"

namespace uitest {
namespace {

// HitNames lists object names from front to back, so an empty list means that nothing takes a hit
// at that point.
class UiChainCache : public UiFixture {
protected:
    using Names = std::vector<std::string>;
};

// Draws nothing and takes no hits itself, so a lost hit on a child shows that the filter was found
// on the child's chain of parents.
class RefuseAll : public Component, public ICanvasRaycastFilter {
public:
    bool IsRaycastLocationValid(glm::vec2) const override { return false; }
};

TEST_F(UiChainCache, FollowsComponentsAddedAndDestroyedAbove) {
    GameObject* canvas = MakeCanvas("Canvas");
    // A bare rectangle without an image, so Panel does not appear among the hits and Icon stands
    // alone.
    GameObject* panel = MakeRect("Panel", canvas, {0, 0}, {200, 200});
    MakeImage("Icon", panel, {0, 0}, {100, 100});
    ASSERT_EQ(HitNames({50, 50}), Names{"Icon"});

    // The change is made on the parent while the cached chain belongs to Icon, so adding a
    // component has to invalidate the chains below it as well.
    auto* group = panel->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_TRUE(HitNames({50, 50}).empty()) << "a group added above";
    Engine::Get().Destroy(group);
    EXPECT_EQ(HitNames({50, 50}), Names{"Icon"}) << "a group pending destruction no longer counts";
    // Lets the pending destruction finish before the filter part begins.
    Step();

    auto* filter = panel->AddComponent<RefuseAll>();
    EXPECT_TRUE(HitNames({50, 50}).empty()) << "a filter added above";
    Engine::Get().DestroyImmediate(filter);
    EXPECT_EQ(HitNames({50, 50}), Names{"Icon"}) << "a filter removed at once";

    // Spans x 300 to 400, beyond the 200-wide panel. Without a mask a child is hit outside its
    // parent, so the point at 350 counts until the mask clips it, while Icon at 50 stays inside.
    MakeImage("Outside", panel, {300, 0}, {100, 100});
    ASSERT_EQ(HitNames({350, 50}), Names{"Outside"});
    panel->AddComponent<Mask>();
    EXPECT_EQ(HitNames({350, 50}), Names{}) << "a mask added above";
    EXPECT_EQ(HitNames({50, 50}), Names{"Icon"});
}

TEST_F(UiChainCache, FollowsCanvasesAddedDestroyedAndSwitched) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* icon = MakeImage("Icon", canvas, {0, 0}, {100, 100});
    ASSERT_EQ(CanvasOf(icon), canvas->GetComponent<Canvas>());

    // The canvas goes on the icon itself: the search starts at the object, not at its parent, so
    // the nearest canvas is now this one.
    auto* inner = icon->AddComponent<Canvas>();
    EXPECT_EQ(CanvasOf(icon), inner);
    EXPECT_FALSE(inner->isRootCanvas());
    EXPECT_EQ(inner->rootCanvas(), canvas->GetComponent<Canvas>());
    // A disabled nested canvas still hides what is on it. The search does not fall back to the
    // enabled outer canvas until the inner one is destroyed.
    inner->SetEnabled(false);
    EXPECT_FALSE(IsOnEnabledCanvas(icon)) << "a nested canvas switched off";
    EXPECT_TRUE(HitNames({50, 50}).empty());
    Engine::Get().Destroy(inner);
    EXPECT_EQ(CanvasOf(icon), canvas->GetComponent<Canvas>());
    EXPECT_TRUE(IsOnEnabledCanvas(icon));
    EXPECT_EQ(HitNames({50, 50}), Names{"Icon"});

    // A plain field write changes no structure, so the mode has to be read from the canvas at each
    // query and not kept with the chain.
    canvas->GetComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    EXPECT_TRUE(HitNames({50, 50}).empty()) << "the root canvas made world-space";
    canvas->GetComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceOverlay;
    Engine::Get().DestroyImmediate(canvas->GetComponent<Canvas>());
    EXPECT_EQ(CanvasOf(icon), nullptr);
    EXPECT_TRUE(HitNames({50, 50}).empty()) << "no canvas left";
}

TEST_F(UiChainCache, FollowsParentsActiveFlagsAndDeletedObjects) {
    // The different sorting orders let the hit further down tell which canvas it came from.
    GameObject* left = MakeCanvas("Left", 0);
    GameObject* right = MakeCanvas("Right", 5);
    GameObject* holder = MakeRect("Holder", left, {0, 0}, {100, 100});
    GameObject* icon = MakeImage("Icon", holder, {10, 10}, {50, 50});
    auto* rect = icon->GetComponent<RectTransform>();
    ASSERT_EQ(rect->ScreenRect(), (Rect{{10, 10}, {60, 60}}));

    // Moving the holder by 100 shifts the icon's left edge from 10 to 110, although the icon's
    // chain is unchanged.
    holder->GetComponent<RectTransform>()->anchoredPosition = {100, 0};
    EXPECT_EQ(rect->ScreenRect(), (Rect{{110, 10}, {160, 60}})) << "a parent's fields are read live";

    // With false the icon keeps its own anchored position of 10, 10, now measured from Right, so
    // its rectangle returns to 10 through 60.
    icon->transform()->SetParent(right->transform(), false);
    EXPECT_EQ(CanvasOf(icon), right->GetComponent<Canvas>());
    EXPECT_EQ(rect->ScreenRect(), (Rect{{10, 10}, {60, 60}})) << "the new parent's rectangle";
    const auto hits = EventSystem::current().RaycastAll({20, 20});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits.front().sortingOrder, 5);

    right->SetActive(false);
    EXPECT_TRUE(HitNames({20, 20}).empty());
    right->SetActive(true);
    EXPECT_EQ(HitNames({20, 20}), Names{"Icon"});

    // Deleted objects take their chains along, and new objects are found afresh.
    icon->transform()->SetParent(holder->transform(), false);
    auto* group = holder->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    EXPECT_FLOAT_EQ(GroupAlpha(icon), 0.5f);
    Engine::Get().DestroyImmediate(left);
    // New objects may be given the memory of deleted ones. A chain left over from Icon would show
    // up here as an alpha of 0.5 or as the wrong canvas.
    for (int i = 0; i < 8; ++i) {
        GameObject* fresh = MakeImage("Fresh" + std::to_string(i), right, {0, 0}, {30, 30});
        EXPECT_FLOAT_EQ(GroupAlpha(fresh), 1.f);
        EXPECT_EQ(CanvasOf(fresh), right->GetComponent<Canvas>());
    }
    EXPECT_EQ(HitNames({20, 20}).size(), 8u);
}

TEST_F(UiChainCache, GroupsAreReadLiveAndStopAtOneIgnoringItsParents) {
    GameObject* canvas = MakeCanvas("Canvas");
    GameObject* outer = MakeRect("Outer", canvas, {0, 0}, {200, 200});
    GameObject* inner = MakeRect("Inner", outer, {0, 0}, {200, 200});
    GameObject* icon = MakeImage("Icon", inner, {0, 0}, {100, 100});
    auto* outerGroup = outer->AddComponent<CanvasGroup>();
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    auto* second = inner->AddComponent<CanvasGroup>();
    outerGroup->alpha = 0.5f;
    innerGroup->alpha = 0.5f;
    second->alpha = 0.5f;
    // Three groups at 0.5 multiply to 0.125, two of them on the same object.
    EXPECT_FLOAT_EQ(GroupAlpha(icon), 0.125f);
    innerGroup->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(GroupAlpha(icon), 0.25f) << "both groups on the ignoring object still apply";
    outerGroup->interactable = false;
    EXPECT_TRUE(GroupsAllowInteraction(icon));
    // The walk now goes past Inner: 0.5 from the second group times 0.5 from the outer one gives
    // 0.25 again. The number is the same as before, so the next check shows that the outer group
    // was really reached.
    innerGroup->SetEnabled(false);
    EXPECT_FLOAT_EQ(GroupAlpha(icon), 0.25f) << "a disabled group neither applies nor stops";
    EXPECT_EQ(BlockingGroup(icon, true), outerGroup);
    second->blocksRaycasts = false;
    EXPECT_TRUE(HitNames({50, 50}).empty());
}

} // namespace
} // namespace uitest
