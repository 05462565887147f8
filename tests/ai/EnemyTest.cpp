// The enemy built from its template: health and death, the brain's tree and combat, its
// movement, and a camp's enemy fighting a stand-in player on a walkable floor.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "BrawlerRoom.h"
#include "ai/AIRegistration.h"
#include "ai/BossCutsceneBot.h"
#include "ai/BotSpawnManager.h"
#include "ai/EnemyHooks.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "ai/kv_FighterBrainBT.h"
#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "combat/CombatCollisionComponent.h"
#include "combat/CombatStance.h"
#include "combat/CombatStanceManager.h"
#include "combat/RagdollSystem.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/animation/Animator.h"
#include "engine/Resources.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetPlayer.h"
#include "platform/network/NetRoom.h"
#include "platform/network/NetworkClient.h"
#include "platform/network/NetworkView.h"

using namespace Velqo::Framework::Combat;
namespace bt = platform::bt;

namespace {

constexpr float kStep = 1.f / 64.f;
constexpr int kFighterLayer = 8;

// ------------------------------------------------------------------ stand-ins

// The enemy's sight: it sees whatever the test points it at.
class TestSense : public engine::Component, public IEnemySense {
public:
    // A Ref reads as null once its object is destroyed, so the sense does not hand out a dead
    // pointer.
    engine::Ref<engine::Transform> seen;
    engine::Transform* FinalEnemyTarget() const override { return seen.get(); }
};

class TestWeapon : public engine::Component, public IEnemyWeapon {
public:
    // Knife is the kind the stance table treats as fighting with bare hands; the other kinds
    // switch to weapon stances.
    GunType type = GunType::Knife;
    GunType CurrentWeaponType() const override { return type; }
    engine::GameObject* CurrentWeaponObject() const override { return nullptr; }
    void StopWeaponRoutines() override {}
};

class TestResting : public engine::Component, public IPlayerRestingState {
public:
    bool resting = true;
    bool IsPlayerResting() const override { return resting; }
};

// It has no behaviour: its presence alone keeps a brain asleep until its camp's enter event.
class TestCampSite : public engine::Component, public ICampSite {};

// The player side, as the combat framework sees it: body, melee controller and health in one.
class TestPlayer : public engine::Component,
                   public ICombatController,
                   public IPlayerFighter,
                   public IPlayerMeleeFighter,
                   public IPlayerDamageReceiver {
public:
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Transform> target;
    engine::Ref<AttackableObject> attackTarget;
    std::vector<DamageData> received;

    // Refusing to continue a streak keeps each of the player's Tap attacks separate.
    bool CanContinueComboStreak(const ICombatStance&) override { return false; }
    void ReduceStaminCost(int) override {}
    void ApplyDamage(AttackableObject* ao, int damage, const AttackAnimationData& data, const glm::vec3& hitPos,
                     engine::Collider* hitCollider) override {
        // A hit box can touch a collider that has no attackable object, and such a contact does
        // nothing.
        if (!ao) return;
        DamageData d;
        d.Damage = damage;
        // The hit position travels in the Direction field.
        d.Direction = hitPos;
        // The blow carries the reaction its own attack data names for the opponent, and the
        // target's current blocking state is asked at this moment.
        ao->ApplyDamage(d, Team::Team1, data.opponentReaction, ao->IsBlockingEnabled(), hitCollider);
    }
    engine::Animator* animator() const override { return anim.get(); }
    engine::Transform* enemyTarget() const override { return target.get(); }
    Team PlayerTeam() const override { return Team::Team1; }
    engine::Transform* PlayerHeadTarget() const override { return nullptr; }
    bool PlayerIsDead() const override { return false; }
    AttackableObject* CurrentAttackTarget() const override { return attackTarget.get(); }
    bool MeleeIsBlocking() const override { return false; }
    // The manager is looked up on each call and may not be there yet, since the player component
    // is added before it.
    bool MeleeIsPlayingStance() const override { return manager() && manager()->IsPlayingCombat(); }
    bool ReceiverIsDead() const override { return false; }
    // Blows are recorded and take no health, so the player outlasts any fight and a test can read
    // who struck.
    void GetDamage(const DamageData& d, AttackName) override { received.push_back(d); }
    CombatStanceManager* manager() const { return GetComponent<CombatStanceManager>(); }
};

// ------------------------------------------------------------------ fixture

class EnemyScene : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        RegisterAITypes();
        engine::Random::InitState(11);
        engine::LayerMask::SetLayerName(kFighterLayer, "Fighter");
        engine::Engine::Get().CreateScene("EnemyTest", 0);
        // Physics gets the same step as the frames, and TearDown puts back 0.02 for other tests.
        engine::Time::SetFixedDeltaTime(kStep);
        OpenBrawlerRoomWithStatistics();
        // An ASSERT inside the room helper returns from the helper only. Without this check,
        // set-up would go on with no room.
        if (HasFatalFailure()) return;
        // A level without the attack-ticket system.
        kv_GameData::Instance()->enemyAttackTicketSystem = false;
        roster = engine::Engine::Get().CreateGameObject("AIManager")->AddComponent<kv_AIMananger>();
        auto* floor = engine::Engine::Get().CreateGameObject("Floor");
        floor->transform()->SetPosition({0.f, -0.5f, 0.f});
        // The box is 1 m high and centred at -0.5, so its top, the walkable surface, lies at y =
        // 0.
        floor->AddComponent<engine::NavMeshSourceBox>()->size = {80.f, 1.f, 80.f};
        // The two events are static and the callbacks capture this fixture, so TearDown removes
        // them before the fixture goes.
        kv_EventHandler::onLocalKill.Add(onKill);
        kv_EventHandler::OnBotKilled.Add(onBotKilled);
    }
    void TearDown() override {
        kv_EventHandler::onLocalKill.Remove(onKill);
        kv_EventHandler::OnBotKilled.Remove(onBotKilled);
        engine::Engine::Reset();
        engine::Time::SetFixedDeltaTime(0.02f);
        kv_GameData::Unload();
    }

    // An enemy from its template, named and registered as the spawner does.
    kv_AIShooterAgent* Enemy(const std::string& rank = "Soldier", glm::vec3 at = {}, int campId = 1,
                             bool withSense = true) {
        engine::GameObject* go =
            platform::NetworkClient::InstantiateRoomObject("Enemy_" + rank, at, glm::quat(1, 0, 0, 0), 0);
        EXPECT_TRUE(go) << "template Enemy_" << rank;
        auto* agent = go->GetComponent<kv_AIShooterAgent>();
        // The number is the roster's size before this enemy joins, so the first enemy of a scene
        // is Bot_0.
        agent->SetAIName("Bot_" + std::to_string(roster->AllBots.size()));
        agent->campId = campId;
        roster->Register(agent);
        if (withSense) {
            auto* eyes = engine::Engine::Get().CreateGameObject("Eyes");
            eyes->transform()->SetParent(go->transform(), false);
            // The member holds the sense of the latest enemy made, so a test that steers the sight
            // of several has to keep each one itself.
            sense = eyes->AddComponent<TestSense>();
        }
        return agent;
    }

    // The player stand-in: its own stances, hit boxes in front of the chest.
    TestPlayer* Player(glm::vec3 at) {
        auto* root = engine::Engine::Get().CreateGameObject("Player");
        root->layer = kFighterLayer;
        root->transform()->SetPosition(at);
        root->AddComponent<platform::NetworkView>();
        auto* player = root->AddComponent<TestPlayer>();
        root->AddComponent<AttackableObject>();
        auto* manager = root->AddComponent<CombatStanceManager>();
        manager->stanceHolder = engine::Resources::Load<CombatStanceHolder>("PlayerStanceHolder");
        auto* body = root->AddComponent<engine::CapsuleCollider>();
        // Centre 0.9 and height 1.8 put the capsule's foot at the object's origin and its top at
        // 1.8 m.
        body->center = {0.f, 0.9f, 0.f};
        body->radius = 0.35f;
        body->height = 1.8f;
        auto* model = engine::Engine::Get().CreateGameObject("Model");
        model->layer = kFighterLayer;
        model->transform()->SetParent(root->transform(), false);
        player->anim = model->AddComponent<engine::Animator>();
        player->anim->SetControllerByName("FighterController");
        auto* hub = model->AddComponent<CombatAnimEventSystem>();
        // Each hit box opens on the animation event named in its row. The boxes sit 0.55 to 0.6 m
        // in front of the model, outside the player's own capsule of radius 0.35.
        const struct {
            const char* bone;
            const char* event;
            glm::vec3 at;
        } boxes[] = {{"RightHand", "right_arm_hitbox_start", {0.25f, 1.4f, 0.55f}},
                     {"LeftHand", "left_arm_hitbox_start", {-0.25f, 1.4f, 0.55f}},
                     {"RightFoot", "right_leg_hitbox_start", {0.2f, 0.9f, 0.6f}},
                     {"LeftFoot", "left_leg_hitbox_start", {-0.2f, 0.9f, 0.6f}}};
        for (const auto& box : boxes) {
            auto* bone = engine::Engine::Get().CreateGameObject(box.bone);
            bone->transform()->SetParent(model->transform(), false);
            bone->transform()->localPosition = box.at;
            auto* window = bone->AddComponent<CombatCollisionComponent>();
            window->eventToActive = box.event;
            // The mask is the single bit of the fighter layer: 1 << 8 is 256.
            window->layerMask = 1 << kFighterLayer;
        }
        // Comes after the loop, so the hit windows already exist below the model when the manager
        // is tied to its player and event hub.
        manager->Initialize(player, hub, 5.f);
        kv_GameManager::LocalPlayerViewID = root->GetComponent<platform::NetworkView>()->ViewID;
        return player;
    }

    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Step(kStep);
    }
    // Rounds to the nearest frame: 1.9 s becomes 122 frames and 0.2 s becomes 13.
    static void Run(float seconds) { Frame(static_cast<int>(seconds / kStep + 0.5f)); }

    static int LocalProperty(const char* key) {
        // A property that was not set reads as 0, the same as one the room helper put at zero.
        return platform::GetProperty<int>(platform::NetworkClient::LocalPlayer()->CustomProperties(), key, 0);
    }
    static kv_FighterBrainBT* Brain(kv_AIShooterAgent* a) { return a->GetComponent<kv_FighterBrainBT>(); }
    static CombatStanceManager* Stances(kv_AIShooterAgent* a) { return a->GetComponent<CombatStanceManager>(); }

    kv_AIMananger* roster = nullptr;
    engine::Ref<TestSense> sense;
    std::vector<KillInfo> kills;
    std::vector<int> botKills;
    // The callbacks are members because the same objects are handed to Add in set-up and to Remove
    // in tear-down.
    Velqo::Framework::Events::Callback<const KillInfo&> onKill{[this](const KillInfo& k) { kills.push_back(k); }};
    Velqo::Framework::Events::Callback<int> onBotKilled{[this](int c) { botKills.push_back(c); }};
};

// ------------------------------------------------------------------ health and death

TEST_F(EnemyScene, EveryRankHasATemplateWithTheEnemysParts) {
    const char* ranks[] = {"Scouts", "Soldier", "Captain", "Lieutenant", "Major"};
    // Runs in parallel with the names above: the same index gives the template and the type it
    // must carry.
    const Velqo::Framework::AI::BrawlerAIType types[] = {
        Velqo::Framework::AI::BrawlerAIType::Scouts, Velqo::Framework::AI::BrawlerAIType::Soldier,
        Velqo::Framework::AI::BrawlerAIType::Captain, Velqo::Framework::AI::BrawlerAIType::Lieutenant,
        Velqo::Framework::AI::BrawlerAIType::Major};
    for (int i = 0; i < 5; ++i) {
        kv_AIShooterAgent* a = Enemy(ranks[i], {3.f * i, 0.f, 0.f});
        EXPECT_EQ(a->brawlerAIType, types[i]) << ranks[i];
        EXPECT_TRUE(a->Agent && a->AIHealth && a->brawlerBrain && a->Anim && a->cae) << ranks[i];
        // This has to be an ASSERT, because the next line reads through the stance holder.
        ASSERT_TRUE(Stances(a)->stanceHolder) << ranks[i];
        EXPECT_TRUE(Stances(a)->stanceHolder->GetCombatStance(AttackName::Tap)) << ranks[i];
        EXPECT_EQ(a->AimTarget->gameObject()->name, "AimTarget");
    }
}

TEST_F(EnemyScene, HitsCountIntoThePlayersStatisticsAndTheKillingBlowKills) {
    kv_AIShooterAgent* a = Enemy();
    // Four hits of 10 leave 10 of the 50, so the fifth brings health to exactly 0.
    a->AIHealth->OverrideHealthInitially(50);
    Frame();
    auto* ao = a->GetComponent<AttackableObject>();
    DamageData hit;
    for (int i = 0; i < 4; ++i) {
        hit.Damage = 10;
        ao->ApplyDamage(hit, Team::Team1, AttackName::React1, false, nullptr);
    }
    EXPECT_EQ(a->AIHealth->Health, 10);
    EXPECT_EQ(LocalProperty(PropertiesKeys::DamageDealtKey), 40);
    EXPECT_EQ(LocalProperty(PropertiesKeys::HitStreakCounterKey), 4);
    EXPECT_EQ(LocalProperty(PropertiesKeys::HighestHitStreakKey), 4);
    EXPECT_FALSE(a->death);
    EXPECT_TRUE(kills.empty());

    hit.Damage = 10;
    ao->ApplyDamage(hit, Team::Team1, AttackName::React2, false, nullptr);
    // The killing blow still counts into damage and streak, so the player's total ends at 50, the
    // enemy's full health.
    EXPECT_EQ(LocalProperty(PropertiesKeys::HitStreakCounterKey), 5);
    EXPECT_EQ(LocalProperty(PropertiesKeys::HighestHitStreakKey), 5);
    EXPECT_TRUE(a->death);
    EXPECT_EQ(a->gameObject()->name, "Bot_0 (die)");
    EXPECT_EQ(a->AimTarget->gameObject()->name, "AimTarget (die)");
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0].Killed, "Bot_0");
    EXPECT_EQ(kills[0].KillMethod, "Arms");
    // The bot-killed event carries the camp id, which is 1 for an enemy made with the defaults.
    EXPECT_EQ(botKills, std::vector<int>{1});
    EXPECT_FALSE(a->enabled()) << "no more agent updates";
    EXPECT_FALSE(Brain(a)->IsBrainStarted()) << "the brain stops at death";

    // Further blows change nothing.
    ao->ApplyDamage(hit, Team::Team1, AttackName::React1, false, nullptr);
    // Health stays at 0, and neither the kill list nor the damage total moves: a blow on a body is
    // dropped before the statistics.
    EXPECT_EQ(a->AIHealth->Health, 0);
    EXPECT_EQ(kills.size(), 1u);
    EXPECT_EQ(LocalProperty(PropertiesKeys::DamageDealtKey), 50);
}

TEST_F(EnemyScene, TheBodyFallsAsARagdollAndStaysOnTheMaster) {
    kv_GameData::Instance()->PlayerRespawnTime = 20.f; // the roster's removal comes later
    kv_AIShooterAgent* a = Enemy();
    Frame();
    auto* ragdoll = a->gameObject()->GetComponentInChildren<RagdollSystem>(true);
    ASSERT_TRUE(ragdoll);
    engine::Collider* hips = nullptr;
    // The body part is found by its enum value and not by an object name, which would tie the test
    // to the template's bone names.
    for (auto* part : a->gameObject()->GetComponentsInChildren<BodyPartHandler>(true))
        if (part->bodyPart == RagdollSystem::eBodyPart::Hips) hips = part->GetComponent<engine::Collider>();
    ASSERT_TRUE(hips);
    DamageData hit;
    hit.Damage = 1000;
    // The collider passed last tells the ragdoll which part was struck; the same blow without one
    // would give no hips to push.
    a->GetComponent<AttackableObject>()->ApplyDamage(hit, Team::Team1, AttackName::React1, false, hips);
    EXPECT_EQ(ragdoll->partHit, RagdollSystem::eBodyPart::Hips);
    EXPECT_GT(glm::length(ragdoll->force), 0.f) << "pushed by the attack force";
    EXPECT_FALSE(a->Anim->enabled()) << "the animator lets the body go";
    // The Ref turns null when the body is destroyed, which is how the two checks below see it stay
    // and go.
    engine::Ref<engine::GameObject> body = a->gameObject();
    // 6 s goes past the ragdoll's 5 s, and the further 15 s make 21 in all, just past the roster's
    // 20.
    Run(6.f);
    EXPECT_TRUE(body) << "the master keeps the body past the ragdoll's 5 s";
    Run(15.f);
    EXPECT_FALSE(body) << "until the roster removes it";
}

TEST_F(EnemyScene, AttackDistanceIsSetTwoSecondsAfterStart) {
    kv_AIShooterAgent* a = Enemy();
    EXPECT_FLOAT_EQ(a->CurrentAttackDistance, 1.f);
    // 122 frames are 1.906 s and the next 13 make 2.109 s, so the two checks lie on either side of
    // the 2 s mark.
    Run(1.9f);
    EXPECT_FLOAT_EQ(a->CurrentAttackDistance, 1.f);
    Run(0.2f);
    EXPECT_FLOAT_EQ(a->CurrentAttackDistance, a->handFightAttackDistance);
}

TEST_F(EnemyScene, TheBotHoldersCampsAndTheAgentsCampIdsAgree) {
    auto* spawner = engine::Engine::Get().CreateGameObject("BotSpawner")
                        ->AddComponent<Velqo::Framework::AI::BotSpawnManager>();
    spawner->botHolderName = "BotHolder";
    Frame();
    ASSERT_TRUE(spawner->GetBotHolderObject());
    // Without this check an empty roster and an empty spawner count would agree and prove nothing.
    ASSERT_FALSE(roster->AllBots.empty());
    std::map<int, int> perCamp;
    for (const auto& bot : roster->AllBots) ++perCamp[bot->campId];
    EXPECT_EQ(perCamp, spawner->aliveBotArray);
    EXPECT_EQ(roster->AllBots[0]->AIName(), "Bot_0");
}

// ------------------------------------------------------------------ brain

TEST_F(EnemyScene, StartingTwiceBuildsOneTreeAndTheDeadNeverStartAgain) {
    // Update observers and timers on the shared clock are what a running tree leaves behind, so
    // their sum shows whether one is still alive.
    const auto registrations = [] { return bt::Clock::Shared().NumUpdateObservers() + bt::Clock::Shared().NumTimers(); };
    // Taken before the enemy exists, so the value after the stop must come back to exactly this
    // number.
    const std::size_t before = registrations();
    kv_AIShooterAgent* a = Enemy();
    Frame(); // started at set-up (no camp sites)
    kv_FighterBrainBT* brain = Brain(a);
    ASSERT_TRUE(brain->IsBrainStarted());
    // The blackboard serves as the tree's identity: if a second start built a new tree, the
    // comparison below would fail.
    const auto first = brain->OwnBlackboard();
    brain->StartBrain();
    EXPECT_EQ(brain->OwnBlackboard(), first) << "no second tree";
    EXPECT_GT(registrations(), before);
    brain->StopBrain();
    EXPECT_FALSE(brain->IsBrainStarted());
    EXPECT_EQ(registrations(), before) << "nothing of a tree is left running";
    Frame();

    // Goes straight to the health, so death alone is tested, without the combat framework's
    // reaction.
    a->AIHealth->DoDamage(1000, "Arms", {}, 0, false, Team::Team1, false, 0, AttackName::None);
    brain->StartBrain();
    EXPECT_FALSE(brain->IsBrainStarted());
    // The camp event is the other way to start a brain and must refuse the dead as well as the
    // direct call does.
    CampSiteEvents::PlayerEntersCampSite.Invoke(a->campId);
    EXPECT_FALSE(brain->IsBrainStarted());
}

TEST_F(EnemyScene, RangeRules) {
    struct Case {
        const char* what;
        glm::vec3 enemy;  // home is the origin
        glm::vec3 player;
        bool dead = false;
        bool resting = false;
        bool expected;
    };
    // At 15 m from home the player is in range, at 25 m not. In the third row the player is 35 m
    // from home but 5 m from the enemy, which counts as in range. In the fourth only 7 m separate
    // them, yet the distance from home rules it out.
    const Case cases[] = {
        {"inside the patrol radius", {}, {15, 0, 0}, false, false, true},
        {"beyond the patrol radius", {}, {25, 0, 0}, false, false, false},
        {"followed out, player close to the enemy", {30, 0, 0}, {35, 0, 0}, false, false, true},
        {"beyond the loss range", {45, 0, 0}, {52, 0, 0}, false, false, false},
        {"a dead target counts as none", {}, {5, 0, 0}, true, false, false},
        {"the player rests at a fire", {}, {5, 0, 0}, false, true, false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        kv_AIShooterAgent* a = Enemy();
        TestPlayer* player = Player(c.player);
        // A dead target is known by the suffix in its object's name, so adding it here is enough
        // to make the player count as dead.
        if (c.dead) player->gameObject()->name += kv_AIShooterAgent::DieSuffix;
        if (c.resting) engine::Engine::Get().CreateGameObject("Fire")->AddComponent<TestResting>();
        sense->seen = player->transform();
        // The frame runs before the warp so that the enemy is set up at the origin and keeps that
        // as its home.
        Frame();
        kv_FighterBrainBT* brain = Brain(a);
        a->Agent->Warp(c.enemy);
        brain->UpdateRange();
        EXPECT_EQ(brain->IsPlayerInRange(), c.expected) << c.what;
        // Being out of range or resting does not clear the target; of these rows, only the dead
        // player does.
        EXPECT_EQ(a->m_Target.get() != nullptr, !c.dead) << c.what;
    }
}

TEST_F(EnemyScene, AttackIsAnnouncedStartsLaterAndIsFollowedByAWait) {
    kv_AIShooterAgent* a = Enemy("Soldier", {0, 0, 0});
    // At 0.8 m the player stands within reach from the start, so the timings below hold no walking
    // time.
    TestPlayer* player = Player({0, 0, 0.8f});
    sense->seen = player->transform();
    Brain(a)->Aggressiveness = 100;
    // Both events write to one list with their times, which lets the test check order and distance
    // in time together.
    std::vector<std::pair<std::string, float>> seen;
    a->cae->OnCombatAttackStanceAboutToStart.Add(
        [&](const ICombatStance* s) { seen.push_back({"about " + AttackNameToString(s->stanceName), engine::Time::time()}); });
    a->cae->OnCombatStanceStarted.Add(
        [&](const ICombatStance* s) { seen.push_back({"started " + AttackNameToString(s->stanceName), engine::Time::time()}); });
    Run(6.f);
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0].first, "about Tap");
    EXPECT_EQ(seen[1].first, "started Tap");
    // The attack starts 0.3 s after its announcement; two frames, about 0.03 s, are allowed for
    // the step size.
    EXPECT_NEAR(seen[1].second - seen[0].second, 0.3f, 2 * kStep);
    EXPECT_EQ(seen[2].first, "about Tap");
    // the 2 s wait (within its spread) runs from the attack's start; no attempt before it ends
    EXPECT_GT(seen[2].second - seen[0].second, 2.f * 0.975f);
    EXPECT_FALSE(player->received.empty()) << "the enemy's blows land on the player";
}

TEST_F(EnemyScene, StancesFollowTheWeaponInHand) {
    struct Case {
        GunType weapon;
        AttackName attack;
        AttackName reaction; // to React3
    };
    // With the Knife the plain Tap and React3 come out. The other kinds each have their own attack
    // but share one weapon reaction.
    const Case cases[] = {
        {GunType::Knife, AttackName::Tap, AttackName::React3},
        {GunType::Danda, AttackName::Tap_Weapon_Club, AttackName::React3_weapon},
        {GunType::Axe, AttackName::Tap_Weapon_Axe, AttackName::React3_weapon},
        {GunType::Pipe, AttackName::Tap_Weapon_Pipe, AttackName::React3_weapon},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        kv_AIShooterAgent* a = Enemy();
        auto* hand = engine::Engine::Get().CreateGameObject("Hand");
        hand->transform()->SetParent(a->transform(), false);
        hand->AddComponent<TestWeapon>()->type = c.weapon;
        // The hand is added after the enemy was instantiated, so the agent is given its weapon
        // directly.
        a->AIWeapon = hand->GetComponent<TestWeapon>();
        Frame();
        std::vector<AttackName> announced;
        a->cae->OnCombatAttackStanceAboutToStart.Add([&](const ICombatStance* s) { announced.push_back(s->stanceName); });
        // Calling the attack step directly leaves out range and waiting; the announcement is
        // expected within the call, with no frame in between.
        EXPECT_EQ(Brain(a)->Attack(), bt::Result::Success);
        ASSERT_EQ(announced.size(), 1u);
        EXPECT_EQ(announced[0], c.attack);
        // The plain React3 goes in for each weapon; the change to the weapon's own reaction
        // happens on the enemy's side.
        a->cae->TriggerDamageReceivedEvent(AttackName::React3);
        ASSERT_TRUE(Stances(a)->CurrentCombatStance());
        EXPECT_EQ(Stances(a)->CurrentCombatStance()->stanceName, c.reaction) << "forced over the attack";
    }
}

TEST_F(EnemyScene, WaitingSpotKeepsItsDistanceWithoutLoopingForEver) {
    auto* target = engine::Engine::Get().CreateGameObject("Target")->transform();
    target->SetPosition({4.f, 0.f, 4.f});
    struct Case {
        glm::vec3 slot;
        bool random;
        float minDistance;
    };
    const Case cases[] = {
        {{0, 0, 0}, true, 3.f},   // out of the offsets' reach: pushed out
        {{2, 0, 0}, true, 1.5f},
        {{0, 0, 0}, true, 0.5f},
    };
    // The offsets are random, so each case is drawn 50 times. The small tolerance covers rounding
    // when a spot is pushed out to exactly the minimum distance.
    for (const Case& c : cases)
        for (int i = 0; i < 50; ++i) {
            const glm::vec3 spot = kv_FighterBrainBT::WaitingSpot(*target, c.slot, c.random, c.minDistance);
            EXPECT_GE(glm::distance(spot, target->position()), c.minDistance - 1e-4f);
        }
    // The slot is relative to the target: (4, 0, 4) plus (2, 0, 0) gives (6, 0, 4). That is 2 m
    // away although 9 is asked for, so the minimum distance applies only with the random offsets.
    EXPECT_EQ(kv_FighterBrainBT::WaitingSpot(*target, {2, 0, 0}, false, 9.f), glm::vec3(6.f, 0.f, 4.f))
        << "without offsets the slot is the spot";
}

// ------------------------------------------------------------------ a camp's enemy in a fight

TEST_F(EnemyScene, CampEnemyWakesWalksToThePlayerAttacksAndDiesToThePlayersHits) {
    engine::Engine::Get().CreateGameObject("CampSite1")->AddComponent<TestCampSite>();
    kv_AIShooterAgent* a = Enemy("Soldier", {0, 0, 0}, 1);
    TestPlayer* player = Player({0, 0, 8.f});
    // The player stands at z = 8 and is turned by half a circle to face the enemy at the origin;
    // its hit boxes lie in front of it.
    player->transform()->SetRotation(engine::EulerToQuat({0.f, 180.f, 0.f}));
    sense->seen = player->transform();
    Brain(a)->Aggressiveness = 100;
    Run(1.f);
    EXPECT_FALSE(Brain(a)->IsBrainStarted()) << "asleep until the player reaches the camp";
    EXPECT_FALSE(Brain(a)->bodyVisible);
    const glm::vec3 start = a->transform()->position();
    // Height is left out, since only a walk across the floor would show that the enemy was awake.
    EXPECT_LT(std::hypot(start.x, start.z), 0.01f);

    CampSiteEvents::PlayerEntersCampSite.Invoke(2);
    EXPECT_FALSE(Brain(a)->IsBrainStarted()) << "another camp";
    CampSiteEvents::PlayerEntersCampSite.Invoke(1);
    EXPECT_TRUE(Brain(a)->IsBrainStarted());
    EXPECT_TRUE(Brain(a)->bodyVisible);

    float closest = 100.f;
    // Runs for at most 512 frames, which is 8 s, and stops at the first blow received, so the
    // closest distance is the one reached by the time of that blow.
    for (int i = 0; i < 64 * 8 && player->received.empty(); ++i) {
        Frame();
        closest = std::min(closest, glm::distance(a->transform()->position(), player->transform()->position()));
    }
    EXPECT_LT(closest, a->CurrentAttackDistance + 0.1f) << "walked up to the player";
    // An ASSERT, because the next line reads the first entry.
    ASSERT_FALSE(player->received.empty()) << "hit the player through the combat framework";
    EXPECT_EQ(player->received[0].DamageCauser.get(), a->transform());

    // The player fights back until the enemy falls.
    player->target = a->transform();
    // Set only now, so up to this point the player has no target and the damage went one way.
    player->attackTarget = a->GetComponent<AttackableObject>();
    // The limit of 30 s ends the loop if the enemy does not fall; the check after it then reports
    // the failure.
    for (int i = 0; i < 64 * 30 && !a->death; ++i) {
        // A new Tap waits for the running stance to end; starting one in each frame would cut the
        // attack off before its hit box opens.
        if (!player->manager()->IsPlayingCombat()) player->manager()->Play(AttackName::Tap, false);
        Frame();
    }
    EXPECT_TRUE(a->death);
    EXPECT_NE(a->gameObject()->name.find("(die)"), std::string::npos);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0].Killed, a->AIName());
    EXPECT_EQ(botKills, std::vector<int>{1});
}

// ------------------------------------------------------------------ the boss

TEST_F(EnemyScene, TheBossStaysHiddenAndIdleWhileItsCampHasOthersAndEntersWhenItIsTheLast) {
    engine::Engine::Get().CreateGameObject("CampSite10")->AddComponent<TestCampSite>();
    auto* spawner = engine::Engine::Get().CreateGameObject("BotSpawner")
                        ->AddComponent<Velqo::Framework::AI::BotSpawnManager>();
    // The holder's camps are placed relative to the spawner, so the shift of -250 brings the boss
    // camp onto the test's floor.
    spawner->transform()->SetPosition({0.f, 0.f, -250.f}); // the shipped boss camp round the origin
    spawner->botHolderName = "Level_08_Bots";
    Frame(2); // spawned, then every brain set up
    kv_AIShooterAgent* bossAgent = nullptr;
    std::vector<kv_AIShooterAgent*> others;
    for (kv_AIShooterAgent* a : roster->GetAIsBelongsToCamp(10)) {
        // The boss is told apart by its cutscene component and not by rank or name.
        if (a->GetComponent<CutsceneBot>()) bossAgent = a;
        else others.push_back(a);
    }
    ASSERT_TRUE(bossAgent) << "the shipped boss camp has its boss";
    ASSERT_EQ(others.size(), 2u);
    kv_FighterBrainBT* boss = Brain(bossAgent);
    const auto hiddenAndIdle = [&](const char* when) {
        EXPECT_FALSE(boss->IsBrainStarted()) << when;
        EXPECT_FALSE(boss->bodyVisible) << when;
    };
    hiddenAndIdle("before the camp is reached");

    CampSiteEvents::PlayerEntersCampSite.Invoke(10);
    for (kv_AIShooterAgent* a : others) EXPECT_TRUE(Brain(a)->IsBrainStarted());
    hiddenAndIdle("camp entered");
    // Neither a direct start nor a direct request to show the body may get past the hold while
    // others of the camp live.
    boss->StartBrain();
    boss->ToggleSkinMeshes(true);
    hiddenAndIdle("asked directly");

    others[0]->AIHealth->DoDamage(1000, "Arms", {}, 0, false, Team::Team1, false, 0, AttackName::None);
    Frame();
    // Entering the camp again with one other left must not wake the boss either.
    CampSiteEvents::PlayerEntersCampSite.Invoke(10);
    Frame();
    hiddenAndIdle("one other left");

    others[1]->AIHealth->DoDamage(1000, "Arms", {}, 0, false, Team::Team1, false, 0, AttackName::None);
    // No frame runs after the second kill, so the checks from here on need the boss to react
    // within the kill itself.
    EXPECT_EQ(botKills, (std::vector<int>{10, 10}));
    EXPECT_TRUE(bossAgent->GetComponent<CutsceneBot>()->BotVisibility) << "the last of its camp enters";
    EXPECT_TRUE(boss->bodyVisible);
    EXPECT_FALSE(boss->IsBrainStarted()) << "it fights once its entrance is over";
}

} // namespace
