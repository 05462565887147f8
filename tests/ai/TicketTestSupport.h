/*
 * Builds a fresh engine world for each ticket test and gives the test handles to steer and observe
 * it. Setup ends with one frame, so the ticket system is ready before a test adds enemies. A test
 * then sets the brain's flags, runs a pass or some frames, and reads the result from the agents,
 * the two ticket lists, the rings and the brain's counters. Enemies have to go through MakeEnemy
 * and Kill, which keep the roster in step with the scene.
 */
#pragma once
// A small world for the attack-ticket tests: the roster with the ticket system below it,
// a player target and enemies made in code whose brain is a stand-in reporting what the
// test sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AttackTicketHooks.h"
#include "ai/AttackTicketSystem.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "framework/match/kv_EventHandler.h"

class StandInBrain : public engine::Component, public ITacticsBrain {
public:
    // New enemies are in range and engaged by default, so a plain MakeEnemy is already a candidate
    // for a ticket.
    bool inRange = true;
    bool engaged = true;
    bool knockedOut = false;
    bool canMove = false;
    bool running = true;
    int stopCalls = 0;
    // -1 means never stamped; the tests use positive times.
    float lastCombatTS = -1.f;
    int startCalls = 0;
    int skinToggles = 0;
    bool skinShown = true;

    bool IsEngagedInCombat() const override { return engaged; }
    bool IsPlayerInRange() const override { return inRange; }
    bool IsPlayingKnockedOutReaction() const override { return knockedOut; }
    void StopMovementStartedDuringCombat() override { ++stopCalls; }
    void UpdateLastCombatPlayedTS(float value) override { lastCombatTS = value; }
    bool CanMoveFromTicketSystem() const override { return canMove; }
    void SetCanMoveFromTicketSystem(bool value) override { canMove = value; }
    bool HasRunningTree() const override { return running; }
    void StartBrain() override { ++startCalls; }
    void ToggleSkinMeshes(bool enable) override {
        ++skinToggles;
        skinShown = enable;
    }
};

class TicketWorld : public ::testing::Test {
public:
    using Tickets = Velqo::Framework::AI::AIAttackTicketSystem;
    // 1/64 has an exact binary form, so 64 steps add up to one second without rounding drift.
    static constexpr float kStep = 1.f / 64.f;

protected:
    void SetUp() override {
        engine::Engine::Reset();
        // A fixed seed makes the random choice of ticket holders repeat from run to run.
        engine::Random::InitState(7);
        engine::Engine::Get().CreateScene("Tickets", 0);
        roster = engine::Engine::Get().CreateGameObject("AIManager")->AddComponent<kv_AIMananger>();
        auto* ticketObject = engine::Engine::Get().CreateGameObject("AttackTickets");
        // Parented before the component is added, so the ticket system is below the roster from
        // the moment it exists.
        ticketObject->transform()->SetParent(roster->transform());
        tickets = ticketObject->AddComponent<Tickets>();
        player = engine::Engine::Get().CreateGameObject("Player")->transform();
        engine::Engine::Get().Step(kStep); // the ticket system sets up
    }
    void TearDown() override {
        // Some tests set the scale to 0, which must not carry over into the next one.
        engine::Time::SetTimeScale(1.f);
        engine::Engine::Reset();
    }

    // An enemy at `at` that has the player as target, registered with the roster.
    kv_AIShooterAgent* MakeEnemy(const std::string& name, glm::vec3 at, int campId = 1) {
        auto* go = engine::Engine::Get().CreateGameObject(name);
        go->transform()->SetPosition(at);
        // Health and brain are already on the object when the agent is added.
        go->AddComponent<kv_AIShooterHealth>();
        go->AddComponent<StandInBrain>();
        auto* agent = go->AddComponent<kv_AIShooterAgent>();
        agent->campId = campId;
        agent->AIHealth = go->GetComponent<kv_AIShooterHealth>();
        agent->m_Target = player;
        roster->Register(agent);
        return agent;
    }
    static StandInBrain* Brain(kv_AIShooterAgent* agent) { return agent->GetComponent<StandInBrain>(); }

    void Run(float seconds) { engine::Engine::Get().Run(seconds, kStep); }

    // Kills the way the game does: dead flag, " (die)" name, the hub's local kill, out of the roster.
    void Kill(kv_AIShooterAgent* agent) {
        agent->death = true;
        // Copied before the suffix is appended, since the kill event has to carry the name the
        // enemy had while alive.
        const std::string name = agent->gameObject()->name;
        agent->gameObject()->name = name + kv_AIShooterAgent::DieSuffix;
        // Removed before the event fires, so listeners see a roster without the victim.
        std::erase_if(roster->AllBots, [&](const auto& b) { return b.get() == agent; });
        kv_EventHandler::FireLocalKillEvent(KillInfo{"Player", name, "Arms", false});
    }

    // Counts both rings together, so an enemy changing ring leaves the number as it was.
    int TakenSlots() const {
        return Tickets::SlotsPerRing * 2 - tickets->ellipse->FreeCount() - tickets->outerEllipse->FreeCount();
    }

    kv_AIMananger* roster = nullptr;
    Tickets* tickets = nullptr;
    engine::Transform* player = nullptr;
};
