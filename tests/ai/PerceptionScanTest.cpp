// The senses' scan for fighters of another team: it tests only other teams' colliders, and
// must give the fighters, bodies and order an overlap of every collider in range gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/PerceptionSenses.h"
#include "ai/kv_AIShooterAgent.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "player/kv_PlayerNetwork.h"

namespace {

// Turns a list of references into plain addresses, so lists of agents, players and transforms can
// be compared in one form, order included. The expected pointers must have the list's own kind,
// for instance transforms for diedPlayers, since an agent and its transform have different
// addresses.
template <class T>
std::vector<const void*> Items(const std::vector<engine::Ref<T>>& list) {
    std::vector<const void*> out;
    for (const auto& r : list) out.push_back(r.get());
    return out;
}

// The scan as an overlap of every collider gives it: each collider's nearest enemy (else
// player) among its parents, in the colliders' creation order, other teams only.
PerceptionCandidates OverlapScan(const kv_AIShooterAgent& self, const glm::vec3& center, float range, int layerMask,
                                 bool keepBodies) {
    PerceptionCandidates out;
    // A linear search that works for each of the three lists. It keeps a fighter with several
    // hitboxes from being listed once per hitbox.
    auto listed = [](const auto& list, const auto* item) {
        for (const auto& r : list)
            if (r.get() == item) return true;
        return false;
    };
    // A fighter counts as a body when the death mark stands anywhere in its object's name.
    auto body = [](const engine::GameObject* go) { return go->name.find(kv_AIShooterAgent::DieMark) != std::string::npos; };
    for (engine::Collider* c : engine::Physics::OverlapSphere(center, range, layerMask)) {
        // An agent among the parents is looked for first, and a player only when there is none.
        if (auto* agent = c->gameObject()->GetComponentInParent<kv_AIShooterAgent>()) {
            // This check covers the living only. A body never enters aiPlayers, so its repeats are
            // caught by the search in diedPlayers below.
            if (agent->AITeam == self.AITeam || listed(out.aiPlayers, agent)) continue;
            // Without keepBodies a dead fighter falls through both branches and appears in no
            // list.
            if (!body(agent->gameObject()))
                out.aiPlayers.emplace_back(agent);
            else if (keepBodies && !listed(out.diedPlayers, agent->transform()))
                out.diedPlayers.emplace_back(agent->transform());
        } else if (auto* player = c->gameObject()->GetComponentInParent<kv_PlayerNetwork>()) {
            // Players go through the same steps, except that their team is asked through
            // PlayerTeam().
            if (player->PlayerTeam() == self.AITeam || listed(out.realPlayers, player)) continue;
            if (!body(player->gameObject()))
                out.realPlayers.emplace_back(player);
            else if (keepBodies && !listed(out.diedPlayers, player->transform()))
                out.diedPlayers.emplace_back(player->transform());
        }
    }
    return out;
}

class PerceptionScan : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Engine::Get().CreateScene("Scan", 0);
        // The scanning enemy carries a hitbox at the origin, so its own collider lies in range of
        // the scans and has to be left out through its team.
        self = Agent("Self", {0.f, 0.f, 0.f}, Team::Team2);
    }
    void TearDown() override {
        // The trigger setting is global and one test switches it off. Restoring it here works even
        // when that test stops early.
        engine::Physics::SetQueriesHitTriggers(true);
        engine::Engine::Reset();
    }

    // The parent is set before the position, so at is a place in the world: a hand put at z = 8
    // under a fighter at z = 8 stays at 8 and does not end up at 16.
    static engine::GameObject* Object(const std::string& name, glm::vec3 at, engine::GameObject* parent = nullptr) {
        auto* go = engine::Engine::Get().CreateGameObject(name);
        if (parent) go->transform()->SetParent(parent->transform(), false);
        go->transform()->SetPosition(at);
        return go;
    }
    static engine::SphereCollider* Hitbox(engine::GameObject* go, float radius = 0.4f) {
        auto* sphere = go->AddComponent<engine::SphereCollider>();
        sphere->radius = radius;
        return sphere;
    }
    // With collider set to false the agent has no hitbox of its own and can be found only through
    // a child that has one.
    static kv_AIShooterAgent* Agent(const std::string& name, glm::vec3 at, Team team, bool collider = true) {
        engine::GameObject* go = Object(name, at);
        if (collider) Hitbox(go);
        auto* agent = go->AddComponent<kv_AIShooterAgent>();
        agent->AITeam = team;
        return agent;
    }
    // The player's team is not set here. A test that needs an allied player gives the scanning
    // enemy the player's team instead.
    static kv_PlayerNetwork* Player(const std::string& name, glm::vec3 at) {
        engine::GameObject* go = Object(name, at);
        Hitbox(go);
        return go->AddComponent<kv_PlayerNetwork>();
    }
    // One frame runs before each scan, so that objects and changes made since the last one have
    // taken effect. The candidates are new for each call and carry nothing over.
    PerceptionCandidates Scan(float range, int mask = engine::Physics::AllLayers, bool keepBodies = false) {
        engine::Engine::Get().Step(1.f / 64.f);
        PerceptionCandidates found;
        found.Scan(*self, {0.f, 0.f, 0.f}, range, mask, keepBodies);
        return found;
    }

    kv_AIShooterAgent* self = nullptr;
};

TEST_F(PerceptionScan, FindsOtherTeamsInRangeByTheirCollidersInCreationOrder) {
    // The first rival's object comes first but its only collider (on a child) last.
    kv_AIShooterAgent* late = Agent("Late", {0.f, 0.f, 8.f}, Team::Team1, false);
    kv_AIShooterAgent* early = Agent("Early", {0.f, 0.f, 12.f}, Team::Team1);
    Agent("Ally", {0.f, 0.f, 5.f}, Team::Team2);
    // Even the nearest point of this hitbox, at 30 - 0.4 = 29.6, is beyond the range of 20.
    Agent("Far", {0.f, 0.f, 30.f}, Team::Team1);
    // Its centre lies beyond the range, its surface within.
    kv_AIShooterAgent* edge = Agent("Edge", {0.f, 0.f, 20.3f}, Team::Team1);
    kv_PlayerNetwork* player = Player("Player", {3.f, 0.f, 0.f});
    // This is Late's only collider and the last one created, so Late has to come last although its
    // object was made first.
    Hitbox(Object("Hand", {0.f, 0.f, 8.f}, late->gameObject()));

    const PerceptionCandidates found = Scan(20.f);
    // Edge is found because its surface reaches 20.3 - 0.4 = 19.9, just inside the range of 20.
    // The ally and the far rival are missing.
    EXPECT_EQ(Items(found.aiPlayers), (std::vector<const void*>{early, edge, late}));
    EXPECT_EQ(Items(found.realPlayers), (std::vector<const void*>{player}));

    // A team written and a rival made since the last scan count in the next one.
    early->AITeam = self->AITeam;
    kv_AIShooterAgent* newcomer = Agent("Newcomer", {0.f, 0.f, 2.f}, Team::Team1);
    EXPECT_EQ(Items(Scan(20.f).aiPlayers), (std::vector<const void*>{edge, late, newcomer}));
    // Back in the other team, Early returns to the first place and not to the end, because the
    // order follows the creation of the colliders and not the change of team.
    early->AITeam = Team::Team1;
    EXPECT_EQ(Items(Scan(20.f).aiPlayers), (std::vector<const void*>{early, edge, late, newcomer}));

    // A player of the scanning enemy's own team is skipped like an ally.
    self->AITeam = player->PlayerTeam();
    EXPECT_TRUE(Scan(20.f).realPlayers.empty());
}

TEST_F(PerceptionScan, HonoursTheLayerMaskTriggersAndCollidersOutOfTheWorld) {
    kv_AIShooterAgent* layered = Agent("Layered", {0.f, 0.f, 4.f}, Team::Team1);
    // Layer 9 is part of AllLayers but not of ~(1 << 9), so this agent drops out of the second
    // scan below.
    layered->gameObject()->layer = 9;
    kv_AIShooterAgent* trigger = Agent("Trigger", {0.f, 0.f, 6.f}, Team::Team1);
    trigger->GetComponent<engine::Collider>()->isTrigger = true;
    kv_AIShooterAgent* disabled = Agent("Disabled", {0.f, 0.f, 7.f}, Team::Team1);
    // A collider can leave the world in two ways: here the component is disabled, and further down
    // its whole object is inactive. Neither may be found.
    disabled->GetComponent<engine::Collider>()->SetEnabled(false);
    kv_AIShooterAgent* inactiveChild = Agent("InactiveChild", {0.f, 0.f, 8.f}, Team::Team1, false);
    Hitbox(Object("Hand", {0.f, 0.f, 8.f}, inactiveChild->gameObject()))->gameObject()->SetActive(false);

    EXPECT_EQ(Items(Scan(10.f).aiPlayers), (std::vector<const void*>{layered, trigger}));
    EXPECT_EQ(Items(Scan(10.f, ~(1 << 9)).aiPlayers), (std::vector<const void*>{trigger}));
    // With triggers switched off, the agent whose only collider is a trigger disappears and the
    // layered one remains.
    engine::Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(Items(Scan(10.f).aiPlayers), (std::vector<const void*>{layered}));
}

TEST_F(PerceptionScan, BodiesAreKeptOnlyWhenAskedAndOnceEach) {
    kv_AIShooterAgent* body = Agent("Rival (die)", {0.f, 0.f, 4.f}, Team::Team1);
    // A second hitbox on the same body, which would list it twice if repeats were not checked.
    Hitbox(Object("Hand", {0.f, 0.f, 4.5f}, body->gameObject()));
    kv_PlayerNetwork* fallen = Player("Player (die)", {2.f, 0.f, 0.f});

    const PerceptionCandidates heard = Scan(10.f, engine::Physics::AllLayers, true);
    EXPECT_TRUE(heard.aiPlayers.empty());
    EXPECT_TRUE(heard.realPlayers.empty());
    // Bodies are listed by their transforms, agents and players in one list, in the order of their
    // colliders.
    EXPECT_EQ(Items(heard.diedPlayers), (std::vector<const void*>{body->transform(), fallen->transform()}));
    // Bodies are left out unless asked for, so the same scene gives an empty list here.
    EXPECT_TRUE(Scan(10.f).diedPlayers.empty());
}

TEST_F(PerceptionScan, GivesWhatAnOverlapOfEveryColliderGivesOnAMixedCrowd) {
    // The seed makes the crowd the same in each run, so a mismatch can be looked into again.
    engine::Random::InitState(11);
    // The scanning enemy is in Team2, so that entry provides allies, while Team::None counts as
    // another team and must be found.
    const std::vector<Team> teams{Team::Team1, Team::Team2, Team::Team1, Team::None};
    for (int i = 0; i < 60; ++i) {
        const glm::vec3 at{engine::Random::Range(-25.f, 25.f), 0.f, engine::Random::Range(-25.f, 25.f)};
        const bool dead = engine::Random::Range(0, 5) == 0;
        const std::string name = "Fighter" + std::to_string(i) + (dead ? " (die)" : "");
        engine::GameObject* root = nullptr;
        if (engine::Random::Range(0, 4) == 0) {
            root = Player(name, at)->gameObject();
        } else {
            // Some agents get no hitbox of their own. They can be found through their bones, or
            // not at all when they have none.
            root = Agent(name, at, teams[static_cast<size_t>(i) % teams.size()], engine::Random::Range(0, 3) != 0)
                       ->gameObject();
        }
        // Hitboxes on bones, some triggers, some on another layer.
        for (int b = engine::Random::Range(0, 3); b > 0; --b) {
            // The bones are stacked half a metre apart above the root: b = 1 lies at 0.5 and b = 2
            // at 1.0.
            engine::GameObject* bone = Object("Bone", at + glm::vec3(0.f, 0.5f * static_cast<float>(b), 0.f), root);
            engine::SphereCollider* hitbox = Hitbox(bone, 0.2f);
            hitbox->isTrigger = engine::Random::Range(0, 2) == 0;
            // A bone's layer is drawn apart from its root's, so one fighter can be reached under
            // both masks, through different hitboxes.
            if (engine::Random::Range(0, 4) == 0) bone->layer = 9;
        }
        root->layer = engine::Random::Range(0, 3) == 0 ? 9 : 0;
    }
    // The wall's collider has no fighter among its parents, so both scans must pass over it.
    Object("Wall", {3.f, 0.f, 3.f})->AddComponent<engine::BoxCollider>()->size = {4.f, 2.f, 1.f};
    // The loop below calls Scan on the candidates directly, without the helper that steps a frame
    // first, so the step is taken here.
    engine::Engine::Get().Step(1.f / 64.f);

    // Three ranges, three masks and both body settings give 18 comparisons on the same crowd.
    for (const float range : {5.f, 15.f, 50.f})
        for (const int mask : {engine::Physics::AllLayers, ~(1 << 9), 1 << 9})
            for (const bool bodies : {false, true}) {
                SCOPED_TRACE("range " + std::to_string(range) + " mask " + std::to_string(mask));
                PerceptionCandidates found;
                // The centre differs from the enemy's own position at the origin, so a scan that
                // measured from the enemy would show up here.
                found.Scan(*self, {1.f, 0.f, -2.f}, range, mask, bodies);
                const PerceptionCandidates expected = OverlapScan(*self, {1.f, 0.f, -2.f}, range, mask, bodies);
                EXPECT_EQ(Items(found.aiPlayers), Items(expected.aiPlayers));
                EXPECT_EQ(Items(found.realPlayers), Items(expected.realPlayers));
                EXPECT_EQ(Items(found.diedPlayers), Items(expected.diedPlayers));
            }
}

} // namespace
