// The enemy's small parts: the attack highlighter, the limb-trigger melee, the per-type
// overrides with the death signal, the component cache and the alert bus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIAttackHighlighter.h"
#include "ai/AI_AnimCallbacks.h"
#include "ai/AI_Melee.h"
#include "ai/AlertBus.h"
#include "ai/BotClassificationBase.h"
#include "ai/BotComponentsInfo.h"
#include "ai/PerceptionSenses.h"
#include "ai/SkinnedMeshRenderer.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "combat/FighterRoles.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/media/CameraBrain.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/match/kv_EventHandler.h"

using namespace Velqo::Framework::Combat;

namespace {

// A power of two, so the step is exact in binary floating point and adding frames together builds
// up no rounding error.
constexpr float kStep = 1.f / 64.f;
// The helpers below compare with == on all four components, so the highlighter must write exactly
// this value, including the zero in the fourth component.
const glm::vec4 kRed{1.f, 0.f, 0.f, 0.f};
const glm::vec4 kOff{0.f};

// Base of all the fixtures. The engine is a process-wide singleton, so it is reset both before and
// after each test; otherwise objects and subscriptions from one test could reach the next.
class Feedback : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Engine::Get().CreateScene("Feedback", 0);
    }
    void TearDown() override { engine::Engine::Reset(); }

    // Returns a plain pointer to an object created through the engine. Tests keep such pointers
    // only for their own duration and never delete them; TearDown resets the engine.
    engine::GameObject* Make(const std::string& name, engine::GameObject* parent = nullptr) {
        auto* go = engine::Engine::Get().CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        return go;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(kStep);
    }
    void Run(float seconds) { engine::Engine::Get().Run(seconds, kStep); }
};

// ------------------------------------------------------------------ attack highlighter

class Highlighter : public Feedback {
protected:
    // Builds the enemy from the inside out. The damage component and the event hub exist before
    // the cache is added, and the cache exists before the highlighter wakes, because the
    // highlighter gets its hub through it. Keep this order when adding parts.
    void SetUp() override {
        Feedback::SetUp();
        enemy = Make("Enemy_1");
        ao = enemy->AddComponent<AttackableObject>();
        auto* model = Make("Model", enemy);
        events = model->AddComponent<CombatAnimEventSystem>();
        enemy->AddComponent<BotComponentsInfo>();
        body = Make("Body", model)->AddComponent<SkinnedMeshRenderer>();
        head = Make("Head", model)->AddComponent<SkinnedMeshRenderer>();
        auto* holder = Make("Highlight", enemy);
        holder->SetActive(false); // fields are set before it wakes, as a template would
        highlighter = holder->AddComponent<AIAttackHighlighter>();
        highlighter->BodyMats = {body};
        highlighter->HeadMats = {head};
        marker = Make("Marker", holder);
        highlighter->highlightMarker = marker;
        holder->SetActive(true);
    }
    // Both renderers must be red. Lit and Dark are not opposites: with the body red and the head
    // off, both return false, so a half-switched rim fails either check.
    bool Lit() const {
        return body->GetVector(AIAttackHighlighter::FresnelColorProperty) == kRed &&
               head->GetVector(AIAttackHighlighter::FresnelColorProperty) == kRed;
    }
    bool Dark() const {
        return body->GetVector(AIAttackHighlighter::FresnelColorProperty) == kOff &&
               head->GetVector(AIAttackHighlighter::FresnelColorProperty) == kOff;
    }

public:
    // Public because the cases of RimOff are free lambdas that receive the fixture by reference;
    // they are not members and could not reach protected fields.
    engine::GameObject* enemy = nullptr;
    engine::GameObject* marker = nullptr;
    AttackableObject* ao = nullptr;
    CombatAnimEventSystem* events = nullptr;
    SkinnedMeshRenderer* body = nullptr;
    SkinnedMeshRenderer* head = nullptr;
    AIAttackHighlighter* highlighter = nullptr;
};

// No frame is stepped here, so the references, the dark rim and the hidden marker must all be in
// place as soon as the holder is activated.
TEST_F(Highlighter, FindsTheEventHubThroughTheCacheAndStartsDark) {
    EXPECT_EQ(highlighter->CombatEventSystem.get(), events);
    EXPECT_EQ(highlighter->attackableObject.get(), ao);
    EXPECT_TRUE(Dark());
    EXPECT_FALSE(marker->activeSelf());
}

// One way for the rim to go out. The action is a plain function pointer, so its lambda can capture
// nothing and has to work through the fixture it is given.
struct RimOffCase {
    const char* name;
    void (*end)(Highlighter&);
};

class RimOff : public Highlighter, public ::testing::WithParamInterface<RimOffCase> {};

TEST_P(RimOff, AnAnnouncedAttackLightsTheRimUntil) {
    // The argument is null, so the highlighter's handler has to manage without it. The Lit
    // assertion that follows matters because the rim also starts dark: without it, a highlighter
    // that never lit up would pass every case.
    events->OnCombatAttackStanceAboutToStart.Invoke(nullptr);
    ASSERT_TRUE(Lit());
    GetParam().end(*this);
    EXPECT_TRUE(Dark());
}

// Two cases come from the animation hub, one from the enemy's own damage event and two from the
// static kill event, which identifies the enemy only by a name in its data.
INSTANTIATE_TEST_SUITE_P(
    Cases, RimOff,
    ::testing::Values(RimOffCase{"StanceFinished", [](Highlighter& t) { t.events->OnCombatStanceFinished.Invoke(nullptr); }},
                      RimOffCase{"StepChanged", [](Highlighter& t) { t.events->OnCombatStanceAnimationChange.Invoke(nullptr); }},
                      RimOffCase{"Hit", [](Highlighter& t) { t.ao->GotDamaged.Invoke(); }},
                      RimOffCase{"Killed", [](Highlighter&) { kv_EventHandler::FireLocalKillEvent(KillInfo{"Player", "Enemy_1", "Arms", false}); }},
                      RimOffCase{"KilledAfterRename",
                                 [](Highlighter& t) {
                                     // The object is renamed but the kill message still carries
                                     // "Enemy_1". The rim goes out only if the highlighter matches
                                     // against the name from before the rename, not the object's
                                     // current one.
                                     t.enemy->name = "Enemy_1 (die)";
                                     kv_EventHandler::FireLocalKillEvent(KillInfo{"Player", "Enemy_1", "Arms", false});
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// The kill event is not tied to one enemy, so every listener has to filter it. Only the second
// name differs from the Killed case, and that alone must keep the rim lit.
TEST_F(Highlighter, AnotherEnemysDeathLeavesTheRimOn) {
    events->OnCombatAttackStanceAboutToStart.Invoke(nullptr);
    kv_EventHandler::FireLocalKillEvent(KillInfo{"Player", "Enemy_2", "Arms", false});
    EXPECT_TRUE(Lit());
}

// The head list still holds a renderer, so this fixes the rule that an empty body list stops the
// switch for the head too.
TEST_F(Highlighter, EmptyBodyListLeavesTheHeadAlone) {
    highlighter->BodyMats.clear();
    highlighter->EnableHighlighter(true);
    EXPECT_EQ(head->GetVector(AIAttackHighlighter::FresnelColorProperty), kOff);
}

// Checks both halves of the subscription's life. The final count of 1 shows that enabling again
// adds one handler and that none was left over from before the disable; a leftover would make it
// 2.
TEST_F(Highlighter, ADisabledHighlighterNoLongerListens) {
    highlighter->SetEnabled(false);
    events->OnCombatAttackStanceAboutToStart.Invoke(nullptr);
    EXPECT_TRUE(Dark());
    highlighter->SetEnabled(true);
    events->OnCombatAttackStanceAboutToStart.Invoke(nullptr);
    EXPECT_TRUE(Lit());
    EXPECT_EQ(events->OnCombatAttackStanceAboutToStart.Count(), 1) << "subscribed once";
}

// The second call comes about 0.3 s after the first. One step and 0.4 s later, roughly 0.42 s have
// passed since the second call but 0.72 s since the first, so the marker is still visible only if
// the time was restarted. Another 0.15 s brings it to about 0.57 s, past the 0.5 s limit.
TEST_F(Highlighter, TheMarkerFacesTheCameraAndHidesAfterItsTime) {
    // The camera is created after the highlighter has woken, so the highlighter cannot depend on
    // having found it at wake-up.
    auto* camera = Make("Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<engine::CameraBrain>();
    camera->transform()->SetForward({1.f, 0.f, 0.f});

    highlighter->EnableHighlightMarker();
    EXPECT_TRUE(marker->activeSelf());
    Run(0.3f);
    camera->transform()->SetForward({0.f, 0.f, -1.f});
    highlighter->EnableHighlightMarker(); // restarts the time
    Step();
    // Checking z alone is enough: a unit vector with z at -1 has nothing left for x or y, which
    // rules out the earlier direction along +x.
    EXPECT_NEAR(marker->transform()->forward().z, -1.f, 1e-4f) << "aligned every frame";
    Run(0.4f);
    EXPECT_TRUE(marker->activeSelf()) << "the second call restarted the 0.5 s";
    Run(0.15f);
    EXPECT_FALSE(marker->activeSelf());

    // Hiding by hand takes effect at once, with no frame stepped and the marker's time still
    // unspent.
    highlighter->EnableHighlightMarker();
    highlighter->DisableHighlightMarker();
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_FALSE(highlighter->IsMarkerShown());
}

// ------------------------------------------------------------------ limb-trigger melee

class PlayerHealth : public engine::Component, public IPlayerDamageReceiver {
public:
    bool dead = false;
    std::vector<DamageData> hits;
    bool ReceiverIsDead() const override { return dead; }
    // Records every hit, even when dead is set. The stub does no filtering, so an unchanged hit
    // count for a dead player proves that the melee code asked ReceiverIsDead first.
    void GetDamage(const DamageData& d, AttackName) override { hits.push_back(d); }
};

class LimbMelee : public Feedback {
protected:
    void SetUp() override {
        Feedback::SetUp();
        enemy = Make("Enemy_1");
        enemy->AddComponent<engine::CapsuleCollider>();
        callbacks = enemy->AddComponent<AI_AnimCallbacks>();
        const char* names[] = {"LeftFist", "RightFist", "LeftLeg", "RightLeg"};
        // The limbs start inactive, since being active is what marks a limb as scanning. Their
        // order here is the index used by LimbEvent::limb, so the array, the four assignments
        // below and the event table must stay in step.
        for (int i = 0; i < 4; ++i) {
            limbs[i] = Make(names[i], enemy);
            limbs[i]->SetActive(false);
        }
        callbacks->LeftFist = limbs[0];
        callbacks->RightFist = limbs[1];
        callbacks->LeftLeg = limbs[2];
        callbacks->RightLeg = limbs[3];
    }
    engine::GameObject* enemy = nullptr;
    AI_AnimCallbacks* callbacks = nullptr;
    engine::GameObject* limbs[4] = {};
};

// The start and stop message names for one limb, with its index in the fixture's limbs array.
struct LimbEvent {
    const char* start;
    const char* stop;
    int limb;
};

class LimbEvents : public LimbMelee, public ::testing::WithParamInterface<LimbEvent> {};

TEST_P(LimbEvents, ClipEventsSwitchTheirLimbOnly) {
    const LimbEvent& e = GetParam();
    ASSERT_TRUE(enemy->SendMessage(e.start));
    // All four limbs are checked, not just the expected one, so an event that switches a second
    // limb as well also fails.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(limbs[i]->activeSelf(), i == e.limb) << i;
    ASSERT_TRUE(enemy->SendMessage(e.stop));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(limbs[i]->activeSelf()) << i;
    EXPECT_TRUE(enemy->SendMessage(e.stop)) << "stopping an inactive limb is harmless";
}

// The start message doubles as the test's name. GoogleTest needs these names to be unique and made
// of letters, digits or underscores, which the message names are.
INSTANTIATE_TEST_SUITE_P(Events, LimbEvents,
                         ::testing::Values(LimbEvent{"AIMeleeLeftFistStartScan", "AIMeleeLeftFistStopScan", 0},
                                           LimbEvent{"AIMeleeRightFistStartScan", "AIMeleeRightFistStopScan", 1},
                                           LimbEvent{"AIMeleeLeftLegStartScan", "AIMeleeLeftLegStopScan", 2},
                                           LimbEvent{"AIMeleeRightLegStartScan", "AIMeleeRightLegStopScan", 3}),
                         [](const auto& info) { return std::string(info.param.start); });

// The handlers capture local counters by reference, so no scan message may be sent after this test
// ends. One start and two stops give 1 and 2: each message is passed on as it comes, without
// pairing stops to starts.
TEST_F(LimbMelee, WeaponScanEventsReachTheirListenersWhenThereAreAny) {
    EXPECT_TRUE(enemy->SendMessage("AIStartWeaponScan")) << "no listener: nothing happens";
    int on = 0, off = 0;
    callbacks->OnAIWeaponScanOn = [&] { ++on; };
    callbacks->OnAIWeaponScanOff = [&] { ++off; };
    enemy->SendMessage("AIStartWeaponScan");
    enemy->SendMessage("AIStopWeaponScan");
    enemy->SendMessage("AIStopWeaponScan");
    EXPECT_EQ(on, 1);
    EXPECT_EQ(off, 2);
}

TEST_F(LimbMelee, AnActiveLimbHitsALivingPlayerOnceAndIgnoresItsOwnBody) {
    // Added while the limb is still inactive, so Damage is set before the component wakes.
    auto* melee = limbs[1]->AddComponent<AI_Melee>();
    melee->Damage = 12;
    auto* player = Make("Player");
    player->transform()->SetPosition({0.f, 0.f, 0.6f});
    auto* health = player->AddComponent<PlayerHealth>();
    auto* playerBody = Make("Body", player)->AddComponent<engine::BoxCollider>();

    limbs[1]->SetActive(true);
    // The trigger is called directly, so the result does not depend on a physics step. The enemy's
    // own capsule must neither cause damage nor use up the activation, which is why the limb has
    // to stay active.
    melee->OnTriggerEnter(enemy->GetComponent<engine::CapsuleCollider>());
    EXPECT_TRUE(health->hits.empty());
    EXPECT_TRUE(limbs[1]->activeSelf());

    // The collider sits on a child of the object holding the health, so the receiver has to be
    // looked up through the collider's parents.
    melee->OnTriggerEnter(playerBody);
    ASSERT_EQ(health->hits.size(), 1u);
    EXPECT_EQ(health->hits[0].Damage, 12);
    EXPECT_EQ(health->hits[0].Cause, DamageCause::Bot);
    // Despite its name, the field carries the position of the collider that was hit, here (0, 0,
    // 0.6), as the body has no offset from the player.
    EXPECT_EQ(health->hits[0].Direction, playerBody->transform()->position());
    EXPECT_FALSE(limbs[1]->activeSelf()) << "one activation hits once";

    // The hit list still holds the earlier hit, so a size of 1 means nothing was added. The limb
    // also stays active: only a hit that lands switches it off.
    health->dead = true;
    limbs[1]->SetActive(true);
    melee->OnTriggerEnter(playerBody);
    EXPECT_EQ(health->hits.size(), 1u) << "a dead player takes nothing";
    EXPECT_TRUE(limbs[1]->activeSelf());
}

// ------------------------------------------------------------------ per-type overrides

class Captain : public BotClassificationBase {
public:
    // The values are set in the constructor, so they are ready before the component is attached
    // and can look for the enemy's health.
    Captain() {
        OverrideHealth = 250;
        OverrideHearing = 1.5f;
    }
};

class Overrides : public Feedback {
protected:
    // Health and hearing are added before the type component, so it can find them when it is
    // created. A test further down covers the reverse order.
    void SetUp() override {
        Feedback::SetUp();
        enemy = Make("Enemy_1");
        health = enemy->AddComponent<kv_AIShooterHealth>();
        listener = enemy->AddComponent<AiListener>();
        type = enemy->AddComponent<Captain>();
        type->onBotDeath.Connect([this] { ++deaths; });
    }
    engine::GameObject* enemy = nullptr;
    kv_AIShooterHealth* health = nullptr;
    AiListener* listener = nullptr;
    Captain* type = nullptr;
    int deaths = 0;
};

// The health is read before any frame has run, so the override must happen on creation. Setting 60
// stands for a load from saved progress; if the override were applied again in any of the three
// frames, it would read 250. The hearing is only read after those frames.
TEST_F(Overrides, TheTypesHealthAndHearingApplyOnceAtTheStart) {
    EXPECT_EQ(health->Health, 250) << "set when created, before a saved health is restored";
    EXPECT_FLOAT_EQ(health->MaxHealth, 250.f);
    health->Health = 60; // restored from the saved progress
    Step(3);
    EXPECT_EQ(health->Health, 60) << "the saved health survives";
    EXPECT_FLOAT_EQ(listener->listener, 1.5f);
}

// Here the type component comes first and finds no health, so the new one keeps its own 100 until
// the next frame, when the override of 250 is applied and the reference is filled in.
TEST_F(Overrides, AHealthAddedLaterGetsTheTypesValueOnTheNextFrame) {
    auto* late = Make("Enemy_2")->AddComponent<Captain>();
    auto* h = late->gameObject()->AddComponent<kv_AIShooterHealth>();
    EXPECT_EQ(h->Health, 100);
    Step();
    EXPECT_EQ(h->Health, 250);
    EXPECT_EQ(late->healthComponent.get(), h);
}

// The signal follows the health seen during a frame: nothing at 250, one signal at 0. Dropping
// further to -20 must not send another, since deathEventDispatched is already set.
TEST_F(Overrides, TheDeathSignalIsSentExactlyOnce) {
    Step(2);
    EXPECT_EQ(deaths, 0);
    health->Health = 0;
    Step();
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(type->deathEventDispatched);
    health->Health = -20;
    Step(5);
    EXPECT_EQ(deaths, 1);
}

// ------------------------------------------------------------------ component cache

TEST_F(Feedback, TheBotCacheAnswersByKey) {
    auto* enemy = Make("Enemy_1");
    // Kept inactive while the parts are added, so the cache wakes with all of them present. The
    // event hub is on a child object, so the cache's search has to include children.
    enemy->SetActive(false);
    auto* agent = enemy->AddComponent<kv_AIShooterAgent>();
    auto* ao = enemy->AddComponent<AttackableObject>();
    auto* events = Make("Model", enemy)->AddComponent<CombatAnimEventSystem>();
    auto* cache = enemy->AddComponent<BotComponentsInfo>();
    enemy->SetActive(true);
    EXPECT_EQ(cache->Agent(), agent);
    EXPECT_EQ(cache->ao(), ao);
    EXPECT_EQ(cache->CombatEventSystem(), events);
    EXPECT_EQ(cache->Brain(), nullptr) << "no brain on this enemy";
}

// ------------------------------------------------------------------ alert bus

namespace Alert = Velqo::Framework::AI::Alert;

// Three dispatchers, of which the listener starts with only the first. The other two are left for
// the tests to add while it is running.
class AlertBus : public Feedback {
protected:
    void SetUp() override {
        Feedback::SetUp();
        first = Make("Dispatcher1")->AddComponent<Alert::AlertDispatcher>();
        second = Make("Dispatcher2")->AddComponent<Alert::AlertDispatcher>();
        third = Make("Dispatcher3")->AddComponent<Alert::AlertDispatcher>();
        auto* go = Make("Listener");
        // The dispatcher list and the handler are filled in before the listener wakes, because it
        // subscribes on activation: the first alert in the test below arrives without a frame
        // being stepped.
        go->SetActive(false);
        listener = go->AddComponent<Alert::AlertListener>();
        listener->AlertDispatchers = {first};
        listener->AlertReceived = Alert::AlertHandler(listener, [this](Alert::AlertDispatcher* from, const Alert::IAlertMessage& m) {
            received.push_back({from, dynamic_cast<const Alert::AlertMessage_EnemySpotted*>(&m) != nullptr});
        });
        go->SetActive(true);
    }
    // Stores the message's kind rather than a pointer to it, because the tests dispatch
    // temporaries that are gone once the call returns.
    struct Received {
        Alert::AlertDispatcher* from;
        bool spotted;
    };
    Alert::AlertDispatcher *first = nullptr, *second = nullptr, *third = nullptr;
    Alert::AlertListener* listener = nullptr;
    std::vector<Received> received;
};

// After the push the list holds three dispatchers but only one is subscribed. The first frame
// takes the second one, bringing the count to 2, so an alert from the third is still missed; the
// next frame takes the third. The extra frames at the end check that a settled list is not
// subscribed again.
TEST_F(AlertBus, AListenerHearsItsDispatchersAndPicksUpNewOnesOnePerFrame) {
    first->DispatchAlert(Alert::AlertMessage_NeedBackup{});
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].from, first);
    EXPECT_FALSE(received[0].spotted);

    listener->AlertDispatchers.push_back(second);
    listener->AlertDispatchers.push_back(third);
    Step();
    EXPECT_EQ(listener->currentDispatcherListSize, 2);
    third->DispatchAlert(Alert::AlertMessage_EnemySpotted{});
    EXPECT_EQ(received.size(), 1u) << "one new dispatcher per frame";
    Step();
    Alert::AlertMessage_EnemySpotted spotted;
    third->DispatchAlert(spotted);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[1].spotted);
    Step(3);
    EXPECT_EQ(first->OnDispatchAlert.Count(), 1) << "never subscribed twice";
}

TEST_F(AlertBus, ADisabledListenerIsRemovedFromEveryDispatcher) {
    listener->AlertDispatchers.push_back(second);
    // This frame is needed to subscribe to the second dispatcher. Without it, its count would be 0
    // anyway and the check after disabling would prove nothing.
    Step();
    listener->SetEnabled(false);
    first->DispatchAlert(Alert::AlertMessage_NeedBackup{});
    second->DispatchAlert(Alert::AlertMessage_NeedBackup{});
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(first->OnDispatchAlert.Count(), 0);
    EXPECT_EQ(second->OnDispatchAlert.Count(), 0);
}

} // namespace
