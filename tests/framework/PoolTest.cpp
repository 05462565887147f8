// The object pool: rings of inactive copies handed out in turn.
#include <gtest/gtest.h>

#include "MatchTestSupport.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineTypes.h"
#include "framework/match/MatchRegistration.h"
#include "framework/match/kv_ObjectPooling.h"
#include "framework/utils/DecalDestroyer.h"

using namespace engine;

namespace {

// Each test gets a new fixture, and with it a new engine state, scene and data folder.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Debug::ClearCapture();
        RegisterMatchTypes();
        // A template with nothing but a name is enough, since these tests look only at activity,
        // parent and position.
        root.Write("templates/Spark.json", R"({"name": "Spark"})");
        Engine::Get().CreateScene("Pool", 0);
    }
    // The registration list is filled in before EndBuild, and the tests read the rings as soon as
    // this returns, without stepping a frame. A list assigned after the build would come too late
    // for them.
    kv_ObjectPooling* MakePool(std::vector<kv_ObjectPooling::PreRegister> preRegister = {}) {
        Engine::Get().BeginBuild();
        auto* pool = CreateGameObject("Pool")->AddComponent<kv_ObjectPooling>();
        pool->RegistreOnStart = std::move(preRegister);
        Engine::Get().EndBuild();
        return pool;
    }

    // Being a member, the root is constructed before SetUp runs, so the template written there
    // lands in the private folder.
    matchtest::DataRoot root;
};

// Asking for three copies must give one ring of exactly three, all switched off and parented to
// the pool, before anything is instantiated.
TEST_F(PoolTest, PreRegisteredCopiesAreMadeInactiveUnderThePool) {
    auto* pool = MakePool({{"spark", "Spark", 3}});
    ASSERT_EQ(pool->PoolObjectList.size(), 1u);
    const auto& ring = pool->PoolObjectList[0].PoolList;
    ASSERT_EQ(ring.size(), 3u);
    for (const auto& copy : ring) {
        EXPECT_FALSE(copy->activeSelf());
        EXPECT_EQ(copy->transform()->parent(), pool->transform());
    }
    EXPECT_EQ(kv_ObjectPooling::Instance(), pool);
}

TEST_F(PoolTest, TheRingHandsOutCopiesInTurnAndTakesBackOnesStillInUse) {
    auto* pool = MakePool({{"spark", "Spark", 3}});
    std::vector<GameObject*> handed;
    // The x position equals the call number, so calls 0 to 3 on a ring of three wrap to the first
    // copy and leave it at x = 3.
    for (int i = 0; i < 4; ++i) handed.push_back(pool->Instantiate("spark", glm::vec3(static_cast<float>(i), 0, 0), {}));
    EXPECT_NE(handed[0], handed[1]);
    EXPECT_NE(handed[1], handed[2]);
    EXPECT_EQ(handed[3], handed[0]); // the fourth is the first again, moved
    EXPECT_TRUE(handed[3]->activeSelf());
    EXPECT_EQ(handed[3]->transform()->position(), glm::vec3(3, 0, 0));
    // The size is still 3, which shows that the extra request reused a copy and did not grow the
    // ring.
    EXPECT_EQ(pool->PoolObjectList[0].PoolList.size(), 3u);
}

// With two copies, the first call takes slot 0, which is then destroyed, the second takes slot 1,
// and the third comes back to the empty slot 0.
TEST_F(PoolTest, ACopyDestroyedElsewhereIsReplacedWhenItsTurnComes) {
    auto* pool = MakePool({{"spark", "Spark", 2}});
    GameObject* first = pool->Instantiate("spark", {}, {});
    Engine::Get().DestroyImmediate(first);
    pool->Instantiate("spark", {}, {});
    // The new copy is judged by parent and position, not by comparing it with the old pointer,
    // whose address could be reused.
    GameObject* fresh = pool->Instantiate("spark", {1, 1, 1}, {});
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->transform()->parent(), pool->transform());
    EXPECT_EQ(fresh->transform()->position(), glm::vec3(1, 1, 1));
}

TEST_F(PoolTest, RegistrationFaultsAreReportedAndRegisterNothing) {
    struct Case {
        const char* prefab;
        int count;
        const char* message;
    };
    // The cases are an empty template name, a name with no template file, and a size of zero; the
    // first two share one message.
    const Case cases[] = {
        {"", 3, "Can't pooled the prefab for: x because the prefab has not been assigned."},
        {"Missing", 3, "Can't pooled the prefab for: x because the prefab has not been assigned."},
        {"Spark", 0, "Can't pooled the prefab for: x because its pool size is 0."},
    };
    auto* pool = MakePool();
    for (const Case& c : cases) {
        // Clearing the capture for each case keeps a message from the previous one from satisfying
        // the checks.
        Debug::ClearCapture();
        pool->RegisterObject("x", c.prefab, c.count);
        EXPECT_TRUE(pool->PoolObjectList.empty()) << c.prefab;
        EXPECT_TRUE(Debug::CapturedContains(c.message, LogType::Warning, false)) << c.prefab;
        // An unregistered key yields null and an error, so callers must be ready for a null
        // object.
        EXPECT_EQ(pool->Instantiate("x", {}, {}), nullptr);
        EXPECT_TRUE(Debug::CapturedContains("Object x has not been register for pooling.", LogType::Error, false));
    }
}

TEST_F(PoolTest, PooledDecalsReturnUnderThePool) {
    auto* pool = MakePool();
    GameObject* decal = CreateGameObject("Decal");
    // The decal is created outside the pool and is never handed a reference to it, yet Disable
    // must both reparent it and switch it off.
    decal->AddComponent<Velqo::Utils::DecalDestroyer>()->Disable();
    EXPECT_EQ(decal->transform()->parent(), pool->transform());
    EXPECT_FALSE(decal->activeSelf());
}

} // namespace
