/*
 * Exercises a cache that hands out components by enum key, using a small cache which fills itself
 * from its own game object when it wakes. The fixture builds that object, and the tests then ask
 * for components and compare both the returned pointer and the captured log. The log is what tells
 * the cases apart: a hit and a destroyed component are silent, while a miss or a second
 * registration reports an error. The components must be on the object before the cache is added,
 * and the capture is emptied last.
 */
#include "framework/utils/IComponentsCache.h"

#include "engine/Debug.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <string>

using Velqo::Framework::IComponentsCache;

namespace {

// Health and Mover get real components, Unset is registered with a null pointer, and Missing is
// never registered.
enum class PartKey { Health = 0, Mover = 1, Missing = 2, Unset = 3 };
std::string KeyName(PartKey key) {
    switch (key) {
    case PartKey::Health: return "Health";
    case PartKey::Mover: return "Mover";
    case PartKey::Missing: return "Missing";
    case PartKey::Unset: return "Unset";
    }
    return "?";
}

class Health : public engine::Component {};
class Mover : public engine::Component {};

// Registers like the character caches do, when created.
class PartsCache : public IComponentsCache {
public:
    void Awake() override {
        RegisterCustomComponent(PartKey::Health, GetComponent<Health>());
        RegisterCustomComponent(PartKey::Mover, GetComponent<Mover>());
        // The cast gives the template a component type to work with, which a bare nullptr would
        // not.
        RegisterCustomComponent(PartKey::Unset, static_cast<Mover*>(nullptr));
    }
};

class ComponentsCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        go = engine::CreateGameObject("Fighter");
        health = go->AddComponent<Health>();
        mover = go->AddComponent<Mover>();
        // Added last, because its Awake looks up the two components above. No frame is stepped in
        // this fixture, so the registration has to happen during this call.
        cache = go->AddComponent<PartsCache>();
        engine::Debug::ClearCapture();
    }
    bool Logged(const std::string& text) const { return engine::Debug::CapturedContains(text, engine::LogType::Error, false); }

    engine::GameObject* go = nullptr;
    Health* health = nullptr;
    Mover* mover = nullptr;
    PartsCache* cache = nullptr;
};

TEST_F(ComponentsCacheTest, ReturnsWhatWasRegisteredUnderTheKey) {
    EXPECT_EQ(cache->GetCustomComponent<Health>(PartKey::Health), health);
    // Asking by the base class also finds the Mover, so the requested type need not be the exact
    // one registered.
    EXPECT_EQ(cache->GetCustomComponent<engine::Component>(PartKey::Mover), mover);
    EXPECT_TRUE(engine::Debug::Captured().empty());
}

// Covers three ways to miss: a key never registered, a key registered with null, and a key whose
// component has another type than the one asked for. Each must log exactly one message.
TEST_F(ComponentsCacheTest, MissesLogTheKeyNameAndReturnNull) {
    struct Case {
        PartKey key;
        bool askForHealth;
    };
    for (const Case& c : {Case{PartKey::Missing, true}, Case{PartKey::Unset, false}, Case{PartKey::Mover, true}}) {
        engine::Debug::ClearCapture();
        const std::string prefix = "Component not found: " + KeyName(c.key) + "error: ";
        if (c.askForHealth)
            EXPECT_EQ(cache->GetCustomComponent<Health>(c.key), nullptr) << prefix;
        else
            EXPECT_EQ(cache->GetCustomComponent<Mover>(c.key), nullptr) << prefix;
        ASSERT_EQ(engine::Debug::Captured().size(), 1u) << prefix;
        // Searching backwards from position 0 can only match at the start, so this is a "starts
        // with" check and the text after the prefix is left open.
        EXPECT_EQ(engine::Debug::Captured()[0].message.rfind(prefix, 0), 0u) << engine::Debug::Captured()[0].message;
    }
}

// The key stays registered after its component is gone, so the lookup gives null instead of a
// dangling pointer. Unlike the Unset key, this does not count as a miss and logs nothing.
TEST_F(ComponentsCacheTest, DestroyedComponentReadsNullWithoutALog) {
    engine::Engine::Get().DestroyImmediate(health);
    EXPECT_EQ(cache->GetCustomComponent<Health>(PartKey::Health), nullptr);
    EXPECT_TRUE(engine::Debug::Captured().empty());
}

// The first registration wins: the second is refused with an error, even though it is a different,
// living component.
TEST_F(ComponentsCacheTest, AKeyIsRegisteredOnce) {
    auto* other = go->AddComponent<Health>();
    cache->RegisterCustomComponent(PartKey::Health, other);
    EXPECT_EQ(cache->GetCustomComponent<Health>(PartKey::Health), health);
    EXPECT_TRUE(Logged("Component already registered: Health"));
}

} // namespace
