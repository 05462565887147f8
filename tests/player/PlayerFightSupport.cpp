/*
 * Sets up a fight between the player and one target and offers the measurements a test reads from
 * it. SetUp puts the global switches into a known state and TearDown puts several of them back.
 * Build then spawns the player together with the HUD, fits the model with a controller, hit
 * windows and fighting components, subscribes to the model's stance events and places the target.
 * From there RealFrame moves everything on, the subscriptions append lines to `events`, and
 * LongestChain reads those lines back. Build has to run before FlatDistanceToTarget, which uses
 * the target it creates.
 */
#include "PlayerFightSupport.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "PhoneHudScene.h"
#include "TouchTestSupport.h"
#include "combat/CombatCollisionComponent.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/SceneLoader.h"
#include "engine/Time.h"
#include "engine/animation/AnimatorController.h"
#include "engine/media/MediaTypes.h"
#include "engine/physics/Collider.h"
#include "engine/ui/UiTypes.h"
#include "player/CineCameraController.h"
#include "player/PlayerCombatTypes.h"
#include "player/kv_FirstPersonController.h"
#include "support/SceneBuild.h"

namespace playertest {
namespace {

using engine::Json;

// The phone HUD as a scene file lays it out, plus the camera director's rig.
Json FightHud() {
    return touchtest::PhoneHudScene(Json(), Json{{"name", "Rig"}, {"components", Json::array({Json{{"type", "CineCameraController"}}})}});
}

// The fighters' controller (the stances' states) with the player driver's and the melee
// controller's parameters, which the shipped fighter controller does not carry.
std::shared_ptr<engine::AnimatorController> FightController() {
    // Works on a copy, so the parameters appended below stay out of the controller object the
    // loader returned.
    auto controller = std::make_shared<engine::AnimatorController>(*engine::LoadAnimatorController("FighterController"));
    auto add = [&](const engine::AnimatorParameter& p) {
        // The first parameter of a name wins: one the fighter controller already has keeps its
        // type and default, and no name is added twice.
        for (const auto& q : controller->parameters)
            if (q.name == p.name) return;
        controller->parameters.push_back(p);
    };
    for (const auto& p : engine::LoadAnimatorController("PlayerAnimator")->parameters) add(p);
    add({PlayerMeleeComboAnimation::CombatStateParam, engine::AnimatorParameterType::Float});
    add({PlayerMeleeComboAnimation::MeleeWeaponParam, engine::AnimatorParameterType::Int});
    add({PlayerMeleeComboAnimation::BlockedParam, engine::AnimatorParameterType::Bool});
    return controller;
}

} // namespace

void FightLevel::SetUp() {
    PlayerLevel::SetUp();
    touchtest::PrepareScreen();
    engine::RegisterUiTypes();
    engine::RegisterMediaTypes();
    RegisterPlayerCombatTypes();
    // A fixed seed makes the engine's random choices repeat from run to run.
    engine::Random::InitState(7);
    engine::Application::isMobilePlatform() = true;
    engine::LayerMask::SetLayerName(meleetest::kFighterLayer, "Fighter");
    CineCameraController::CameraState = eCameraState::ActionCamera;
    CineCameraController::DeveloperShakeKeys = false;
    engine::Time::SetTimeScale(1.f);
    engine::Time::SetFixedDeltaTime(0.02f);
    withStick = false; // the HUD's floating stick moves the player
}

// These values are static and outlive the fixture, so they are put back for whichever test comes
// next.
void FightLevel::TearDown() {
    PlayerLevel::TearDown();
    engine::Time::SetFixedDeltaTime(0.02f);
    CineCameraController::CameraState = eCameraState::ActionCamera;
    kv_TouchHelper::m_Touch = -1;
}

// The ASSERT lines leave only this function, so a caller has to check HasFatalFailure before using
// the pointers set here.
void FightLevel::Build(float targetAhead) {
    Spawn("", [](PlayerLevel&) {
        for (const auto& error : testsupport::BuildInActiveScene(FightHud(), "FightHud.json"))
            ADD_FAILURE() << error;
    });
    // A fatal failure inside Spawn returns from Spawn alone; without this check the code below
    // would go on with a player that may not exist.
    if (HasFatalFailure()) return;
    rig = engine::FindObjectOfType<CineCameraController>();
    ASSERT_NE(rig, nullptr);
    // The HUD scene with the rig is built inside Spawn's callback, and by now the controller must
    // have taken that rig as its camera director.
    ASSERT_EQ(controller->CineCameraControl.get(), static_cast<ICameraDirector*>(rig));

    auto& e = engine::Engine::Get();
    level = e.CreateGameObject("Level")->AddComponent<meleetest::TestLevel>();
    level->lastOfCamp = true; // the target is its camp's last enemy: its death is a final blow
    music = testsupport::MakeMusicRig();
    music.manager->CombatEndedTime = -1.f; // no music stopped yet

    e.BeginBuild();
    engine::Transform* modelT = player->transform()->Find("Model");
    ASSERT_NE(modelT, nullptr);
    engine::GameObject* model = modelT->gameObject();
    ASSERT_NE(model, nullptr);
    auto* animator = model->GetComponent<engine::Animator>();
    animator->SetController(FightController());
    // Weapon and limb windows ahead of the chest, as the model's bones carry them.
    const struct {
        const char* bone;
        const char* event;
        glm::vec3 at;
    } windows[] = {{"WeaponTip", "weapon_hitbox_start", {0.2f, 1.3f, 0.7f}},
                   {"RightHand", "right_arm_hitbox_start", {0.25f, 1.4f, 0.55f}},
                   {"LeftHand", "left_arm_hitbox_start", {-0.25f, 1.4f, 0.55f}},
                   {"RightFoot", "right_leg_hitbox_start", {0.2f, 0.9f, 0.6f}},
                   {"LeftFoot", "left_leg_hitbox_start", {-0.2f, 0.9f, 0.6f}}};
    for (const auto& w : windows) {
        engine::GameObject* bone = e.CreateGameObject(w.bone);
        // With false the bone does not keep its world position, and the next line then places it
        // in the model's own space, so the windows turn and move with the model.
        bone->transform()->SetParent(model->transform(), false);
        bone->transform()->localPosition = w.at;
        auto* window = bone->AddComponent<Velqo::Framework::Combat::CombatCollisionComponent>();
        window->eventToActive = w.event;
        window->layerMask = 1 << meleetest::kFighterLayer;
    }
    // The shipped template carries both; a bare one gets them here.
    autoTarget = player->GetComponent<AutoTargetingCS>();
    if (!autoTarget) autoTarget = player->AddComponent<AutoTargetingCS>();
    autoTarget->targetLayerMask = 1 << meleetest::kFighterLayer;
    autoTarget->targetPriorities = {AutoTargetingCS::TargetPriority::NearestEnemy};
    autoTarget->movementsEnabled = true;
    autoTarget->dragToCloseInGap = true;
    melee = player->GetComponent<PlayerMeleeComboAnimation>();
    if (!melee) melee = player->AddComponent<PlayerMeleeComboAnimation>();
    melee->animatorRef = animator;
    e.EndBuild();
    // The character controller looks for auto-targeting when it wakes, before these pieces existed.
    controller->_autoTargetingCS = autoTarget;

    auto* hub = model->GetComponent<Velqo::Framework::Combat::CombatAnimEventSystem>();
    ASSERT_NE(hub, nullptr);
    // Makes one listener per label. It stores the label as a bare pointer, which is fine for the
    // string literals passed below but would dangle with a temporary string.
    auto record = [this](const char* what) {
        return [this, what](const Velqo::Framework::Combat::ICombatStance* s) {
            events.push_back(std::string(what) + " " + AttackNameToString(s->stanceName));
        };
    };
    hub->OnCombatStanceAnimationChange.Add(record("step"));
    hub->OnCombatStanceStarted.Add(record("started"));
    hub->OnCombatStanceFinished.Add(record("finished"));

    const glm::vec3 feet = player->transform()->position() - glm::vec3(0.f, 1.08f, 0.f);
    // Flattened before normalising, so a tilted view does not shorten the way: with `targetAhead`
    // 9 the target stands 9 m off along the ground. The forward vector must not be vertical, or
    // nothing is left to normalise.
    const glm::vec3 ahead = glm::normalize(glm::vec3(player->transform()->forward().x, 0.f, player->transform()->forward().z));
    e.BeginBuild();
    engine::GameObject* go = e.CreateGameObject("Target");
    go->layer = meleetest::kFighterLayer;
    go->transform()->SetPosition(glm::vec3(feet.x, 0.f, feet.z) + ahead * targetAhead);
    go->transform()->SetForward(-ahead);
    auto* capsule = go->AddComponent<engine::CapsuleCollider>();
    // Half of the 1.8 height, so the capsule reaches from the object's origin on the ground up to
    // 1.8.
    capsule->center = glm::vec3(0.f, 0.9f, 0.f);
    capsule->radius = 0.35f;
    capsule->height = 1.8f;
    target = go->AddComponent<meleetest::TestEnemy>();
    go->AddComponent<Velqo::Framework::Combat::AttackableObject>();
    e.EndBuild();
    RealFrame();
}

void FightLevel::RealFrame() { engine::Engine::Get().Step(kRealFrame); }

void FightLevel::RealFrames(int count) {
    for (int i = 0; i < count; ++i) RealFrame();
}

float FightLevel::FlatDistanceToTarget() const {
    // The player's origin lies about 1.08 above its feet while the target's lies on the ground, so
    // the height is dropped to leave the walking distance.
    glm::vec3 d = target->transform()->position() - player->transform()->position();
    d.y = 0.f;
    return glm::length(d);
}

// The lines "step X", "started X", "step X", "finished X" give 2; a later "step X" begins again at
// 1. Steps of other stances are skipped and do not end a chain.
int FightLevel::LongestChain(AttackName name) const {
    const std::string n = AttackNameToString(name);
    int longest = 0, current = 0;
    bool inside = false;
    // A stance's first step is announced before the stance itself.
    for (const auto& line : events) {
        if (line == "step " + n) {
            // Only the first step after a finish, or the very first one, restarts the count.
            if (!inside) current = 0;
            inside = true;
            longest = std::max(longest, ++current);
        } else if (line == "finished " + n) {
            inside = false;
        }
    }
    return longest;
}

} // namespace playertest
