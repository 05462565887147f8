/*
 * Builds a player fighter and its targets in code and records what a fight does to them. A tap on
 * the controller plays a made stance, whose clip events drive the hand's hit window by way of the
 * hub; a landed hit ends in the target's DoDamage, which keeps a list. Hub and camera events go
 * into the fixture's lists, which the tests read between frames. The mobile flag, the static
 * camera delegates, the resource cache and the settings outlive a single test, so TearDown has to
 * reset them.
 */
#include "MeleeTestSupport.h"

#include "combat/CombatCollisionComponent.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/animation/AnimatorController.h"
#include "engine/physics/Collider.h"
#include "framework/events/Multicast.h"
#include "framework/settings/kv_GameData.h"
#include "player/CineCameraController.h"
#include "player/PlayerCombatTypes.h"

namespace meleetest {

void TestEnemy::DoDamage(int damage, const std::string&, const glm::vec3&, int, bool, Team, bool, int,
                         AttackName reaction) {
    damages.push_back(damage);
    reactions.push_back(reaction);
    health -= damage;
    // Health may go below zero, as 5 minus 10 does; the `dead` guard keeps later hits from
    // appending the suffix again.
    if (health < 1 && !dead) {
        dead = true;
        gameObject()->name += " (die)";
    }
}

void TestPlayerBody::GetDamage(const DamageData& data, AttackName reaction) {
    damages.push_back(data.Damage);
    // The hub sits on the Model child, not on this object, so the children are searched.
    if (auto* hub = gameObject()->GetComponentInChildren<CombatAnimEventSystem>(true))
        hub->TriggerDamageReceivedEvent(reaction);
}

bool RecordingMelee::CanContinueComboStreak(const ICombatStance& stance) {
    // The time is noted before the real rule runs, and the rule's answer is returned unchanged, so
    // recording does not alter the combo.
    comboAsks.push_back(engine::Time::time());
    comboAnswers.push_back(PlayerMeleeComboAnimation::CanContinueComboStreak(stance));
    return comboAnswers.back();
}

namespace {

engine::ClipPtr Clip(const std::string& name, bool hits) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = kStepSecs;
    if (hits) {
        // The hit window runs from 0.2 s to 0.35 s, before the end point at 0.5 s, so a step has
        // landed its hit by the time the combo question comes.
        for (auto [time, event] : {std::pair{0.2f, "right_arm_hitbox_start"}, std::pair{0.35f, "right_arm_hitbox_end"}}) {
            engine::AnimationEvent e;
            e.time = time;
            e.functionName = "TriggerAnimationEvent";
            e.arg = engine::AnimationEvent::Arg::String;
            e.stringParameter = event;
            clip->events.push_back(e);
        }
    }
    return clip;
}

std::shared_ptr<CombatAttackStance> Attack(AttackName name, int steps, bool combo) {
    auto stance = std::make_shared<CombatAttackStance>();
    stance->stanceName = name;
    stance->IsComboStreak = combo;
    stance->staminaCost = 5.f;
    stance->damage = 10;
    AttackSet set;
    for (int i = 0; i < steps; ++i) {
        AttackAnimationData step;
        step.animationClip = Clip(AttackNameToString(name) + std::to_string(i), true);
        // Only a combo step with a successor gets an end point: 0.5 s of a 1 s clip is 0.5. The
        // last step of three, and a one-step skill, keep 0.
        step.normalizedEndTime = combo && i + 1 < steps ? kEndPoint / kStepSecs : 0.f;
        step.opponentReaction = i == 0 ? AttackName::React1 : AttackName::React2;
        step.attackForce.forceDirection = AttackForce::ForceDirection::Backward;
        set.animations.push_back(step);
    }
    stance->attackSet.push_back(set);
    return stance;
}

std::shared_ptr<CombatReactStance> Reaction(AttackName name) {
    auto stance = std::make_shared<CombatReactStance>();
    stance->stanceName = name;
    AnimationData step;
    step.animationClip = Clip(AttackNameToString(name), false);
    stance->animations.push_back(step);
    return stance;
}

} // namespace

std::shared_ptr<CombatStanceHolder> MakePlayerHolder() {
    auto holder = std::make_shared<CombatStanceHolder>();
    for (AttackName a : {AttackName::Tap, AttackName::Tap_Weapon_Club, AttackName::Tap_Weapon_Axe, AttackName::Tap_Weapon_Pipe})
        holder->stances.push_back(Attack(a, 3, true));
    for (AttackName a : {AttackName::Skill_1, AttackName::Skill_2, AttackName::Skill_1_Weapon, AttackName::Skill_2_Weapon})
        holder->stances.push_back(Attack(a, 1, false));
    for (AttackName r : {AttackName::React1, AttackName::React2, AttackName::React1_weapon, AttackName::React2_weapon})
        holder->stances.push_back(Reaction(r));
    return holder;
}

void MeleeWorld::SetUp() {
    // The base comes first because `player` and `guns`, used below, come from it.
    PlayerWorld::SetUp();
    RegisterPlayerCombatTypes();
    // A fixed seed makes the random choices, such as slow motion on a kill, repeat from run to
    // run.
    engine::Random::InitState(7);
    engine::Application::isMobilePlatform() = true;
    engine::LayerMask::SetLayerName(kFighterLayer, "Fighter");
    auto& e = engine::Engine::Get();
    level = e.CreateGameObject("Level")->AddComponent<TestLevel>();
    music = testsupport::MakeMusicRig();

    e.BeginBuild();
    player->layer = kFighterLayer;
    mover = player->AddComponent<engine::CharacterController>();
    mover->center = glm::vec3(0.f, 1.f, 0.f);
    mover->radius = 0.35f;
    body = player->AddComponent<TestPlayerBody>();
    player->AddComponent<AttackableObject>();
    csm = player->AddComponent<CombatStanceManager>();
    csm->stanceHolder = MakePlayerHolder();
    engine::GameObject* model = e.CreateGameObject("Model");
    model->layer = kFighterLayer;
    model->transform()->SetParent(player->transform(), false);
    animator = model->AddComponent<engine::Animator>();
    // The fighters' controller with the player's locomotion parameters.
    auto base = engine::LoadAnimatorController("FighterController");
    // Works on a copy, so the added parameters do not end up in the loaded controller.
    auto controller = std::make_shared<engine::AnimatorController>(*base);
    controller->parameters.push_back({"CombatState", engine::AnimatorParameterType::Float});
    controller->parameters.push_back({"MeleeWeapon", engine::AnimatorParameterType::Int});
    controller->parameters.push_back({"Blocked", engine::AnimatorParameterType::Bool});
    animator->SetController(controller);
    hub = model->AddComponent<CombatAnimEventSystem>();
    engine::GameObject* hand = e.CreateGameObject("RightHand");
    hand->transform()->SetParent(model->transform(), false);
    // With the player at the origin and a target at z 0.9, the hand is about 0.43 m from the
    // target's axis (0.25 across, 0.35 along), which is 0.08 m outside its 0.35 m body. Moving
    // either one can make the hits miss.
    hand->transform()->localPosition = glm::vec3(0.25f, 1.4f, 0.55f);
    auto* window = hand->AddComponent<CombatCollisionComponent>();
    window->eventToActive = "right_arm_hitbox_start";
    // Player and targets share this layer, so the mask alone does not keep the window off the
    // player's own body.
    window->layerMask = 1 << kFighterLayer;
    autoTarget = player->AddComponent<AutoTargetingCS>();
    autoTarget->targetLayerMask = 1 << kFighterLayer;
    autoTarget->targetPriorities = {AutoTargetingCS::TargetPriority::NearestEnemy};
    melee = player->AddComponent<RecordingMelee>();
    melee->animatorRef = animator;
    e.EndBuild();
    guns->isGameStarted = true;

    auto stance = [this](const char* what) {
        // Keeps the pointer `what`, which must outlive the handler, as the literals below do. The
        // text has to match the line StepsBegun builds.
        return [this, what](const ICombatStance* s) { events.push_back(std::string(what) + " " + AttackNameToString(s->stanceName)); };
    };
    hub->OnCombatStanceAnimationChange.Add(stance("step"));
    hub->OnCombatStanceStarted.Add(stance("started"));
    hub->OnCombatStanceFinished.Add(stance("finished"));
    CineCameraController::SlowMotionEffectEventDelegate.Add([this](float delay) { slowMotions.push_back(delay); });
    CineCameraController::CameraShakeEventDelegate.Add([this](CameraShakeKind k) { shakes.push_back(static_cast<int>(k)); });
    Frames(1);
}

void MeleeWorld::TearDown() {
    // These delegates are static and their handlers point to this fixture, so they must not
    // outlive it.
    CineCameraController::SlowMotionEffectEventDelegate.Clear();
    CineCameraController::CameraShakeEventDelegate.Clear();
    engine::Application::isMobilePlatform() = false;
    PlayerWorld::TearDown();
    engine::Resources::ClearCache();
    kv_GameData::Unload();
}

TestEnemy* MeleeWorld::SpawnEnemy(const std::string& name, const glm::vec3& position) {
    auto& e = engine::Engine::Get();
    e.BeginBuild();
    engine::GameObject* go = e.CreateGameObject(name);
    go->layer = kFighterLayer;
    go->transform()->SetPosition(position);
    auto* capsule = go->AddComponent<engine::CapsuleCollider>();
    capsule->center = glm::vec3(0.f, 0.9f, 0.f);
    capsule->radius = 0.35f;
    capsule->height = 1.8f;
    auto* enemy = go->AddComponent<TestEnemy>();
    go->AddComponent<AttackableObject>();
    e.EndBuild();
    return enemy;
}

void MeleeWorld::Frames(int count) {
    for (int i = 0; i < count; ++i) engine::Engine::Get().Step(kFrame);
}

void MeleeWorld::RunUntilStanceEnds(float limit) {
    // Returns at once when nothing plays, and gives up silently at the limit, so the caller has to
    // check the outcome.
    for (float t = 0.f; t < limit && csm->IsPlayingCombat(); t += kFrame) Frames(1);
}

AttackName MeleeWorld::PlayingStance() const {
    return csm->IsPlayingCombat() ? csm->CurrentCombatStance()->stanceName : AttackName::None;
}

int MeleeWorld::StepsBegun(AttackName stance) const {
    // Whole lines are compared, so "step Tap" does not count "step Tap_Weapon_Club".
    const std::string line = "step " + AttackNameToString(stance);
    return static_cast<int>(std::count(events.begin(), events.end(), line));
}

} // namespace meleetest
