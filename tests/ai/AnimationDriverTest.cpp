// The enemy's animator driver kv_AIAnimation: the locomotion blends it writes every frame
// through the update dispatcher, the ragdoll it lets go at death, and its wiring into the
// agent, health, brain, boss entry and the enemy templates.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "ai/AIRegistration.h"
#include "ai/BossCutsceneBot.h"
#include "ai/kv_AIAnimation.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "ai/kv_FighterBrainBT.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/match/kv_UpdateManager.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetRoom.h"
#include "platform/network/NetworkClient.h"

namespace {

// Enemies are built in code or from templates, the engine is stepped in frames of 1/64 s, and the
// tests read what the driver wrote to the animator and to the hips. Movement is fed in by writing
// the agent's vel, which the driver turns into blends when the update manager in the scene calls
// it. Ragdoll tests call the driver directly or go through the agent's destroy RPC, then look at
// the velocity of the hips. The remaining tests follow the links between the driver and the agent,
// health, brain and boss components.
constexpr float kStep = 1.f / 64.f;

class AnimationDriver : public ::testing::Test {
protected:
    // Plain pointers to the parts of one enemy, owned by the scene. brain stays null unless asked
    // for, and driver stays null when MakeEnemy is told to leave it out.
    struct Enemy {
        kv_AIShooterAgent* agent = nullptr;
        kv_AIShooterHealth* health = nullptr;
        kv_AIAnimation* driver = nullptr;
        engine::Animator* anim = nullptr;
        engine::Rigidbody* hips = nullptr;
        engine::Collider* hipsBox = nullptr;
        kv_FighterBrainBT* brain = nullptr;
    };

    void SetUp() override {
        engine::Engine::Reset();
        RegisterAITypes();
        engine::Engine::Get().CreateScene("DriverTest", 0);
        // The physics step equals the frame step, so one Frame() is enough for a push to show in
        // the velocity of the hips. The value is global, which is why TearDown puts 0.02 back.
        engine::Time::SetFixedDeltaTime(kStep);
        platform::NetworkClient::SetOfflineMode(true);
        // The room has to exist before SetRoomMode, which writes to the current room's properties
        // without a null check.
        ASSERT_TRUE(platform::NetworkClient::CreateRoom("Offline Room"));
        SetRoomMode("BRAWLER");
        // The dispatcher is in place before any enemy is made, since the driver gets its updates
        // from the dispatcher's list.
        engine::Engine::Get().CreateGameObject("UpdateManager")->AddComponent<kv_UpdateManager>();
        // The fighters' controller with the locomotion parameters the driver writes.
        auto controller = std::make_shared<engine::AnimatorController>(*engine::LoadAnimatorController("FighterController"));
        // The parameters are added to the copy made above, so the loaded controller keeps its own
        // list and repeated set-ups don't pile up duplicates.
        for (const char* name : {kv_AIAnimation::VerticalParam, kv_AIAnimation::HorizontalParam,
                                 kv_AIAnimation::SpeedParam, kv_AIAnimation::TurnParam})
            controller->parameters.push_back({name, engine::AnimatorParameterType::Float});
        controller->parameters.push_back({kv_AIAnimation::GroundParam, engine::AnimatorParameterType::Bool});
        controller_ = controller;
    }
    void TearDown() override {
        engine::Engine::Reset();
        engine::Time::SetFixedDeltaTime(0.02f);
        kv_GameData::Unload();
    }

    static void SetRoomMode(const std::string& mode) {
        platform::NetworkClient::CurrentRoom()->SetCustomProperties({{PropertiesKeys::GameModeKey, mode}});
    }

    // An enemy made in code as the templates lay it out: agent and health on the root, the
    // driver beside the animator on "Model", one ragdoll bone "Hips" below it (left
    // non-kinematic, so the driver's set-up shows).
    Enemy MakeEnemy(glm::vec3 at = {}, bool withBrain = false, bool withDriver = true) {
        auto& e = engine::Engine::Get();
        Enemy out;
        // The driver's set-up has run once EndBuild returns: a test finds the hips kinematic
        // without stepping a frame. Its body and hit box lists therefore have to be filled inside
        // the build block.
        e.BeginBuild();
        auto* root = e.CreateGameObject("Enemy");
        root->transform()->SetPosition(at);
        out.health = root->AddComponent<kv_AIShooterHealth>();
        if (withBrain) out.brain = root->AddComponent<kv_FighterBrainBT>();
        out.agent = root->AddComponent<kv_AIShooterAgent>();
        auto* model = e.CreateGameObject("Model");
        model->transform()->SetParent(root->transform(), false);
        out.anim = model->AddComponent<engine::Animator>();
        out.anim->SetController(controller_);
        auto* bone = e.CreateGameObject("Hips");
        bone->transform()->SetParent(model->transform(), false);
        bone->transform()->localPosition = {0.f, 1.f, 0.f};
        out.hips = bone->AddComponent<engine::Rigidbody>();
        // Gravity starts off so that the ragdoll test can tell when the driver turns it on.
        out.hips->useGravity = false;
        auto* box = bone->AddComponent<engine::SphereCollider>();
        box->radius = 0.2f;
        box->isTrigger = true;
        out.hipsBox = box;
        if (withDriver) {
            out.driver = model->AddComponent<kv_AIAnimation>();
            out.driver->mRigidBody = {out.hips};
            out.driver->HitBoxes = {out.hipsBox};
        }
        e.EndBuild();
        return out;
    }

    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Step(kStep);
    }
    // Adding 0.5 rounds to the nearest whole frame: 0.2 s is 12.8 steps and runs 13 frames, 0.1 s
    // is 6.4 steps and runs 6.
    static void Run(float seconds) { Frame(static_cast<int>(seconds / kStep + 0.5f)); }
    // Frames with the agent's navigation velocity held at `v` (the agent has no navigation agent).
    static void Move(const Enemy& e, glm::vec3 v, float seconds) {
        // The velocity stays set after the call, so later frames go on using it until the next
        // Move.
        e.agent->vel = v;
        Run(seconds);
    }

    std::shared_ptr<engine::AnimatorController> controller_;
};

// ------------------------------------------------------------------ locomotion

TEST_F(AnimationDriver, WalkingForwardBlendsUpToTheWalkRangeOnly) {
    Enemy e = MakeEnemy();
    Move(e, {0.f, 0.f, 4.f}, 1.f);
    // The forward speed of 4 is cut to WalkBlendMax in the blend, while Speed below still reports
    // the full 4.
    EXPECT_FLOAT_EQ(e.anim->GetFloat("Vertical"), kv_AIAnimation::WalkBlendMax);
    EXPECT_NEAR(e.anim->GetFloat("Horizontal"), 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(e.anim->GetFloat("Speed"), 4.f);
    EXPECT_TRUE(e.anim->GetBool("isGround"));

    e.driver->overrideRun = true; // the brain runs
    Move(e, {0.f, 0.f, 8.f}, 1.f);
    EXPECT_NEAR(e.anim->GetFloat("Vertical"), 8.f, 0.01f) << "running passes the walk range";
    EXPECT_FLOAT_EQ(e.anim->GetFloat("Speed"), 8.f);

    e.driver->overrideRun = false;
    // Walking also has a lower bound: -3 gives a Vertical of 0, not a negative blend.
    Move(e, {0.f, 0.f, -3.f}, 1.f);
    EXPECT_FLOAT_EQ(e.anim->GetFloat("Vertical"), 0.f) << "no backward blend while walking";
}

TEST_F(AnimationDriver, BlendsFollowTheVelocityInTheEnemysOwnFrame) {
    Enemy e = MakeEnemy();
    e.agent->transform()->SetRotation(engine::EulerToQuat({0.f, 90.f, 0.f})); // facing +x
    // Running is switched on so that the walk limits don't hide the projected values.
    e.driver->overrideRun = true;
    Frame(); // the turn itself settles first
    // Facing +x, the enemy's right is world -z. A velocity of (0, 0, 3) therefore gives Horizontal
    // -3 and Vertical 0.
    Move(e, {0.f, 0.f, 3.f}, 1.f);  // world +z is the enemy's left
    EXPECT_NEAR(e.anim->GetFloat("Horizontal"), -3.f, 0.01f);
    EXPECT_NEAR(e.anim->GetFloat("Vertical"), 0.f, 0.01f);
    // Forward is +x here, so (2, 5, 0) gives Vertical 2 and Horizontal 0, while Speed is the full
    // length, the square root of 29 or about 5.39.
    Move(e, {2.f, 5.f, 0.f}, 1.f); // height is ignored by the blends, not by the speed
    EXPECT_NEAR(e.anim->GetFloat("Vertical"), 2.f, 0.01f);
    EXPECT_NEAR(e.anim->GetFloat("Horizontal"), 0.f, 0.01f);
    EXPECT_NEAR(e.anim->GetFloat("Speed"), glm::length(glm::vec3(2.f, 5.f, 0.f)), 1e-4f);
}

TEST_F(AnimationDriver, BlendsEaseTowardsTheVelocity) {
    Enemy e = MakeEnemy();
    e.driver->overrideRun = true;
    // One frame from rest covers the fraction kStep * BlendLerp of the way to 6, which makes
    // Vertical 0.09375 * BlendLerp.
    Move(e, {0.f, 0.f, 6.f}, kStep);
    EXPECT_NEAR(e.anim->GetFloat("Vertical"), 6.f * kStep * kv_AIAnimation::BlendLerp, 1e-3f) << "one frame's step";
}

TEST_F(AnimationDriver, TurningShowsInTheTurnBlendAndFadesWhenItStops) {
    Enemy e = MakeEnemy();
    engine::Transform* body = e.agent->transform();
    float yaw = 0.f;
    for (int i = 0; i < 64; ++i) {
        // Two degrees a frame at 64 frames a second is a turn of 128 degrees per second. Growing
        // yaw must give a positive Turn and shrinking yaw a negative one.
        yaw += 2.f;
        body->SetRotation(engine::EulerToQuat({0.f, yaw, 0.f}));
        Frame();
    }
    EXPECT_GT(e.anim->GetFloat("Turn"), 0.5f) << "turning right";
    // The yaw is left alone for two seconds, so the blend has to decay by itself before the
    // opposite turn is tried.
    Run(2.f);
    EXPECT_NEAR(e.anim->GetFloat("Turn"), 0.f, 0.05f) << "standing still again";
    for (int i = 0; i < 64; ++i) {
        yaw -= 2.f;
        body->SetRotation(engine::EulerToQuat({0.f, yaw, 0.f}));
        Frame();
    }
    EXPECT_LT(e.anim->GetFloat("Turn"), -0.5f) << "turning left";
}

TEST_F(AnimationDriver, RunsThroughTheDispatcherAndStopsWhenDisabled) {
    Enemy e = MakeEnemy();
    kv_UpdateManager* dispatcher = kv_UpdateManager::Instance();
    ASSERT_TRUE(dispatcher);
    bool listed = false;
    // The dispatcher's own list is searched, which shows where the driver's updates come from and
    // not just that they arrive.
    for (const auto& item : dispatcher->regularArray()) listed = listed || item.get() == e.driver;
    EXPECT_TRUE(listed);
    Move(e, {0.f, 0.f, 2.f}, 0.5f);
    EXPECT_FLOAT_EQ(e.anim->GetFloat("Speed"), 2.f);
    // Disabling freezes the parameters at their last values: Speed stays 2 though the agent now
    // moves at 5.
    e.driver->SetEnabled(false);
    Move(e, {0.f, 0.f, 5.f}, 0.5f);
    EXPECT_FLOAT_EQ(e.anim->GetFloat("Speed"), 2.f) << "a disabled driver writes nothing";
}

// ------------------------------------------------------------------ ragdoll

TEST_F(AnimationDriver, FindsItsEnemyAndKeepsTheBodyKinematicWhileAlive) {
    // No frame is stepped here, so the links and the kinematic state must already be there once
    // the enemy is built. The hips were made non-kinematic, so that flag can only have been
    // changed by the set-up.
    Enemy e = MakeEnemy();
    EXPECT_EQ(e.driver->AI.get(), e.agent);
    EXPECT_EQ(e.driver->AIHealth.get(), e.health);
    EXPECT_EQ(e.driver->m_animator.get(), e.anim);
    EXPECT_EQ(e.agent->AIAnim.get(), e.driver);
    EXPECT_EQ(e.health->AIAnim.get(), e.driver);
    EXPECT_TRUE(e.hips->isKinematic);
    EXPECT_TRUE(e.hipsBox->isTrigger);
    EXPECT_FALSE(e.driver->IsRagdolled());
}

TEST_F(AnimationDriver, RagdolledLetsTheBodyFallWithGravityAQuarterSecondLater) {
    Enemy e = MakeEnemy();
    Frame();
    // With the first argument false, the second is the direction of the push, so the hips must
    // move towards -z.
    e.driver->Ragdolled(false, {0.f, 0.f, -2.f}, {0.f, 0.f, 0.f});
    EXPECT_TRUE(e.driver->IsRagdolled());
    // An animator still running would go on posing the bones and work against the physics.
    EXPECT_FALSE(e.anim->enabled());
    EXPECT_FALSE(e.hips->isKinematic);
    EXPECT_TRUE(e.hips->detectCollisions);
    EXPECT_FALSE(e.hipsBox->isTrigger);
    EXPECT_FALSE(e.hips->useGravity);
    Frame();
    EXPECT_LT(e.hips->velocity().z, -0.1f) << "pushed along the direction";
    EXPECT_NEAR(e.hips->velocity().y, 0.f, 1e-4f) << "no gravity yet";
    // With the single frame before it this makes 14 frames, about 0.22 s, just short of the
    // quarter second. The 6 frames that follow bring it to 20, about 0.31 s, when gravity must be
    // on.
    Run(0.2f);
    EXPECT_FALSE(e.hips->useGravity);
    Run(0.1f);
    EXPECT_TRUE(e.hips->useGravity);
    // Gravity needs a few physics steps after it comes on before the downward speed shows.
    Frame(4);
    EXPECT_LT(e.hips->velocity().y, 0.f) << "falling";
}

TEST_F(AnimationDriver, AnExplosionPushesAwayFromItsCentre) {
    Enemy e = MakeEnemy();
    Frame();
    // With the first argument true, the third is the centre of the blast. The hips are at (0, 1,
    // 0) and the centre at (0, 1, -1), so the push goes to +z, against the direction passed as
    // second argument.
    e.driver->Ragdolled(true, {0.f, 0.f, -1.f}, {0.f, 1.f, -1.f}); // behind the hips
    Frame();
    EXPECT_GT(e.hips->velocity().z, 1.f);
}

TEST_F(AnimationDriver, TheBodyWithoutAStruckColliderFallsBackThroughTheDriver) {
    struct Case {
        const char* mode;
        bool explosion;
        bool forward; // pushed along +z (away from the explosion behind) rather than back
    };
    // The explosion flag changes the result in TDM but not in BRAWLER, where the body falls back
    // with or without it.
    const Case cases[] = {{"BRAWLER", true, false}, {"BRAWLER", false, false}, {"TDM", true, true}, {"TDM", false, false}};
    for (const Case& c : cases) {
        // The fixture is torn down and set up by hand so that each case gets a fresh scene and
        // room. The mode is set afterwards, because SetUp makes a new room and puts it in BRAWLER.
        TearDown();
        SetUp();
        SetRoomMode(c.mode);
        Enemy e = MakeEnemy(); // facing +z
        Frame();
        // No collider is named in the data, which leaves the push to the driver. Taken as a
        // direction, (0, 1, -1) points backwards; taken as a blast centre, it lies 1 m behind the
        // hips and pushes them forward.
        kv_AIShooterAgent::DestroyData data{{"direction", glm::vec3(0.f, 1.f, -1.f)}};
        // The key is added for explosions and left out otherwise, so the cases without it also
        // cover a missing entry.
        if (c.explosion) data["explosion"] = true;
        e.agent->BotDestroyRpc(data);
        EXPECT_TRUE(e.driver->IsRagdolled()) << c.mode;
        Frame();
        EXPECT_EQ(e.hips->velocity().z > 0.f, c.forward) << c.mode << " explosion " << c.explosion;
        EXPECT_GT(std::abs(e.hips->velocity().z), 0.1f) << c.mode;
    }
}

TEST_F(AnimationDriver, TheBrainsRunningLetsTheForwardBlendPassTheWalkRange) {
    Enemy e = MakeEnemy({}, true);
    // RunTowards and WalkTowards change the driver's flag within the call, so it is checked before
    // any frame runs.
    e.brain->RunTowards({0.f, 0.f, 10.f}, 0.f, false);
    EXPECT_TRUE(e.driver->overrideRun);
    e.brain->WalkTowards({0.f, 0.f, 10.f}, 0.f, false);
    EXPECT_FALSE(e.driver->overrideRun);
    Frame();
    EXPECT_EQ(e.brain->AIAnim.get(), e.driver);
}

TEST_F(AnimationDriver, TheBossKeepsItsDriverOffUntilItFights) {
    Enemy e = MakeEnemy();
    // The boss component joins an enemy that is already built and whose driver is running; by the
    // end of the next frame it must have found that driver and switched it off.
    auto* boss = e.agent->gameObject()->AddComponent<CutsceneBot>();
    Frame();
    EXPECT_EQ(boss->aiAnim.get(), e.driver);
    EXPECT_FALSE(e.driver->enabled());
    boss->ResetBot();
    EXPECT_TRUE(e.driver->enabled());
}

// ------------------------------------------------------------------ templates

// The entry the enemy templates carry on their "Model" (added here while a template lacks it).
TEST_F(AnimationDriver, TheTemplateEntryWiresTheDriverToTheHipsBone) {
    // The references are paths from the template's root, so they begin with "Model" although the
    // component itself sits on that child.
    const nlohmann::json entry = nlohmann::json::parse(R"({
      "type": "kv_AIAnimation",
      "mRigidBody": [{"ref": "Model/Hips"}],
      "HitBoxes": [{"ref": "Model/Hips"}]
    })");
    for (const char* rank : {"Scouts", "Soldier", "Captain", "Lieutenant", "Major"}) {
        const std::string name = std::string("Enemy_") + rank;
        auto source = engine::Resources::LoadJson("templates/" + name);
        ASSERT_TRUE(source) << name;
        // The document is copied before it is edited, so the loaded template stays as it was.
        nlohmann::json doc = *source;
        bool placed = false;
        for (auto& child : doc["children"])
            if (child.value("name", "") == "Model") {
                bool has = false;
                for (const auto& c : child["components"]) has = has || c.value("type", "") == "kv_AIAnimation";
                // The entry is added only where it is absent; a second one would put two drivers
                // on the same model.
                if (!has) child["components"].push_back(entry);
                placed = true;
            }
        // Without this check a template lacking a Model child would reach the instantiation with
        // no entry placed.
        ASSERT_TRUE(placed) << name << " has a Model child";
        engine::GameObject* go = engine::InstantiateFromJson(doc, name, glm::vec3(0.f), glm::quat(1, 0, 0, 0));
        ASSERT_TRUE(go) << name;
        auto* agent = go->GetComponent<kv_AIShooterAgent>();
        ASSERT_TRUE(agent && agent->AIAnim) << name;
        kv_AIAnimation* driver = agent->AIAnim.get();
        EXPECT_EQ(driver->gameObject()->name, "Model") << name;
        // The driver and the agent must share one animator, or the blends would go to a different
        // one than the agent uses.
        EXPECT_EQ(driver->m_animator.get(), agent->Anim.get()) << name;
        EXPECT_EQ(driver->AI.get(), agent) << name;
        EXPECT_EQ(go->GetComponent<kv_AIShooterHealth>()->AIAnim.get(), driver) << name;
        // The sizes are asserted before the first elements are read.
        ASSERT_EQ(driver->mRigidBody.size(), 1u) << name;
        ASSERT_EQ(driver->HitBoxes.size(), 1u) << name;
        ASSERT_TRUE(driver->mRigidBody[0] && driver->HitBoxes[0]) << name;
        EXPECT_EQ(driver->mRigidBody[0]->gameObject()->name, "Hips") << name;
        EXPECT_EQ(driver->HitBoxes[0]->gameObject(), driver->mRigidBody[0]->gameObject()) << name;
        EXPECT_TRUE(driver->mRigidBody[0]->isKinematic) << name;
        // The enemy is removed before the next rank is made, so each template is checked with no
        // other enemy from this loop in the scene.
        engine::Engine::Get().DestroyImmediate(go);
    }
}

} // namespace
