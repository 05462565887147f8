// An object's active-in-hierarchy answer is cached; every change that can flip it (its own
// flag, an ancestor's, a new parent, a parent destroyed) must be seen at once.
#include <gtest/gtest.h>

#include "engine/Engine.h"

using namespace engine;

namespace {

class ActiveInHierarchyCache : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Engine::Get().CreateScene("Test", 0);
    }
    void TearDown() override { Engine::Reset(); }
    static GameObject* Make(const char* name, GameObject* parent = nullptr) {
        GameObject* go = Engine::Get().CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        return go;
    }
};

TEST_F(ActiveInHierarchyCache, FollowsEveryFlagAndParentChange) {
    GameObject* root = Make("Root");
    GameObject* mid = Make("Mid", root);
    GameObject* leaf = Make("Leaf", mid);
    GameObject* other = Make("Other");
    ASSERT_TRUE(leaf->activeInHierarchy());

    root->SetActive(false);
    EXPECT_FALSE(mid->activeInHierarchy());
    EXPECT_FALSE(leaf->activeInHierarchy());
    root->SetActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());

    other->SetActive(false);
    leaf->transform()->SetParent(other->transform(), false); // under an inactive parent
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_TRUE(mid->activeInHierarchy());
    leaf->transform()->SetParent(nullptr, false);
    EXPECT_TRUE(leaf->activeInHierarchy());

    leaf->transform()->SetParent(other->transform(), false);
    const Ref<GameObject> leafRef(leaf);
    Engine::Get().DestroyImmediate(other); // the child goes with it
    EXPECT_FALSE(leafRef);
    EXPECT_TRUE(mid->activeInHierarchy());
    mid->SetActive(false);
    EXPECT_FALSE(mid->activeInHierarchy());
    EXPECT_TRUE(root->activeInHierarchy());
}

} // namespace
