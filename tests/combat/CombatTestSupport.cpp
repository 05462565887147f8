/*
 * Gives the combat tests fighters, recorders, stances and scenes built in code. A scene fixture
 * resets the engine's shared state, then assembles each fighter from a root with the controller
 * and a child model with the animator, event hub and hit windows. Damage enters through a
 * controller, which lowers health and raises a hub event; the same controller listens to that
 * event and plays the reaction. Along the way the hits and reactions are logged for tests to
 * inspect. Setup may run only once the manager and the hub are in place.
 */
#include "combat/CombatTestSupport.h"

#include <algorithm>
#include <fstream>

#include <unistd.h>

#include "combat/CombatTypes.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "framework/settings/kv_GameData.h"

namespace combattest {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- fighters

void TestFighter::Setup(float combatRetreatThresholdTimeInSecs) {
    manager()->Initialize(this, hub(), combatRetreatThresholdTimeInSecs);
    // Removing first keeps a repeated Setup from subscribing twice, which would log each reaction
    // two times and play it twice.
    hub()->OnDamageReceived.Remove({this, &TestFighter::OnDamageReceived});
    hub()->OnDamageReceived.Add({this, &TestFighter::OnDamageReceived});
}

CombatStanceManager* TestFighter::manager() const { return GetComponent<CombatStanceManager>(); }
// The hub sits on the child model, not on the root, so a plain GetComponent here would miss it.
CombatAnimEventSystem* TestFighter::hub() const { return gameObject()->GetComponentInChildren<CombatAnimEventSystem>(true); }

void TestFighter::ApplyDamage(AttackableObject* ao, int damage, const AttackAnimationData& animData,
                              const glm::vec3& hitPos, engine::Collider* hitCollider) {
    // Logged before the null check, so a hit without a target still leaves an entry, with an empty
    // name.
    dealt.push_back({ao ? ao->gameObject()->name : std::string(), damage, animData.opponentReaction});
    if (!ao) return;
    DamageData data;
    data.Damage = damage;
    data.Direction = hitPos;
    data.Cause = DamageCause::Bot;
    data.DamageCauser = transform();
    // The victim's blocking state is read at the moment of the hit, not when the attack began.
    ao->ApplyDamage(data, team, animData.opponentReaction, ao->IsBlockingEnabled(), hitCollider);
}

void TestFighter::TakeHit(int damage, AttackName reaction) {
    health -= damage;
    // Health of exactly 1 is still alive: 99 damage from 100 survives and 100 kills. The flag must
    // be set before the event below, because the listener reads it to decide whether to play a
    // reaction.
    if (health < 1) dead = true;
    hub()->TriggerDamageReceivedEvent(reaction);
}

void TestFighter::OnDamageReceived(AttackName reaction) {
    // Logs the reaction as it was asked for, before any switch to the armed form, and does so for
    // a dead fighter too, which then plays nothing.
    reactions.push_back(reaction);
    if (!dead) manager()->Play(GetReactionFor(reaction, holdsMeleeWeapon), true);
}

void TestEnemy::DoDamage(int damage, const std::string& weaponName, const glm::vec3& direction, int attackerViewId,
                         bool fromBot, Team hitTeam, bool, int, AttackName reaction) {
    // Recorded before the hit is taken, so the entry is already there when damage listeners run.
    doDamage.push_back({damage, weaponName, direction, attackerViewId, fromBot, hitTeam, reaction});
    TakeHit(damage, reaction);
}

bool TestPlayer::MeleeIsPlayingStance() const { return manager() && manager()->IsPlayingCombat(); }

void TestPlayer::GetDamage(const DamageData& damageData, AttackName reaction) {
    // The damage arriving here has already been reduced for blocking or god mode, so it can be
    // taken off health as it is.
    received.push_back(damageData);
    TakeHit(damageData.Damage, reaction);
}

// ---------------------------------------------------------------- recorder

void HubRecorder::Attach(CombatAnimEventSystem& hub) {
    // Builds one listener per label. The listeners hold a pointer to this recorder and are never
    // removed, so the recorder must outlive any event the hub sends. The label is kept as a bare
    // pointer, which works because the callers pass string literals.
    auto stance = [this](const char* what) {
        return [this, what](const ICombatStance* s) {
            // Gives lines such as "step Tap", or "step ?" when the hub passes no stance.
            lines.push_back(std::string(what) + " " + (s ? AttackNameToString(s->stanceName) : "?"));
        };
    };
    hub.OnCombatStanceAnimationChange.Add(stance("step"));
    hub.OnCombatStanceStarted.Add(stance("started"));
    hub.OnCombatStanceFinished.Add(stance("finished"));
    hub.OnCombatAttackStanceAboutToStart.Add(stance("about"));
    hub.OnAttackCancelEvent.Add([this] { lines.push_back("cancel"); });
    hub.OnDamageReceived.Add([this](AttackName r) { lines.push_back("damage " + AttackNameToString(r)); });
    hub.OnCloseGapEvent.Add([this](engine::Transform*) { lines.push_back("closegap"); });
}

bool HubRecorder::Saw(const std::string& line) const { return Count(line) > 0; }

int HubRecorder::Count(const std::string& line) const {
    // Compares whole lines, so "step Tap" doesn't count "step Tap_Weapon_Club".
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// ---------------------------------------------------------------- stances in code

engine::ClipPtr MakeClip(const std::string& name, float length, std::vector<engine::AnimationEvent> events) {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->events = std::move(events);
    return clip;
}

engine::AnimationEvent ClipEvent(float time, const std::string& hubEvent) {
    engine::AnimationEvent e;
    e.time = time;
    // The same function name that the shipped clips use to reach the hub; the kind of argument has
    // to be String for the parameter to be the one that is meant.
    e.functionName = "TriggerAnimationEvent";
    e.arg = engine::AnimationEvent::Arg::String;
    e.stringParameter = hubEvent;
    return e;
}

AttackAnimationData AttackStep(engine::ClipPtr clip, float endTime, float startTime, AttackName reaction) {
    AttackAnimationData step;
    step.animationClip = std::move(clip);
    step.normalizedEndTime = endTime;
    step.normalizedStartTime = startTime;
    step.opponentReaction = reaction;
    return step;
}

AnimationData ReactStep(engine::ClipPtr clip) {
    AnimationData step;
    step.animationClip = std::move(clip);
    return step;
}

std::shared_ptr<CombatAttackStance> MakeAttack(AttackName name, std::vector<std::vector<AttackAnimationData>> sets,
                                               bool combo, bool queue) {
    auto stance = std::make_shared<CombatAttackStance>();
    stance->stanceName = name;
    stance->IsComboStreak = combo;
    stance->IsAnimationQueue = queue;
    // Each inner list becomes one attack set: {{a, b}, {c}} gives a set of two steps and a set of
    // one. The loop variable is a non-const reference so that the steps can be moved out.
    for (auto& steps : sets) stance->attackSet.push_back(AttackSet{std::move(steps)});
    return stance;
}

std::shared_ptr<CombatReactStance> MakeReaction(AttackName name, std::vector<AnimationData> steps, bool grounded) {
    auto stance = std::make_shared<CombatReactStance>();
    stance->stanceName = name;
    stance->animations = std::move(steps);
    stance->isGrounded = grounded;
    return stance;
}

std::shared_ptr<CombatStanceHolder> MakeHolder(std::vector<std::shared_ptr<const ICombatStance>> stances) {
    auto holder = std::make_shared<CombatStanceHolder>();
    // An empty list is valid and is what tests pass for fighters that have no stance to play.
    holder->stances = std::move(stances);
    return holder;
}

// ---------------------------------------------------------------- data root

DataRoot::DataRoot() {
    static int serial = 0;
    // The process ID keeps test programs running side by side apart, and the counter separates
    // several roots within one process.
    root_ = fs::temp_directory_path() / ("combat-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::create_directories(root_);
    engine::Resources::SetDataRoot(root_.string());
}

DataRoot::~DataRoot() {
    // Points the resources back at the default directory before the temporary one is deleted, so
    // they are never left on a missing path.
    engine::Resources::SetDataRoot(engine::Resources::DefaultDataRoot());
    std::error_code ec;
    // The overload with an error code reports a failed deletion without throwing, which matters in
    // a destructor.
    fs::remove_all(root_, ec);
}

void DataRoot::Write(const std::string& relative, const std::string& text) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test loads it. An existing file is replaced.
    std::ofstream(path) << text;
}

void DataRoot::Copy(const std::string& relative) {
    const fs::path from = fs::path(engine::Resources::DefaultDataRoot()) / relative;
    const fs::path to = root_ / relative;
    fs::create_directories(to.parent_path());
    // Works for a single file as well as a directory tree, and overwrites whatever was written
    // there earlier.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// ---------------------------------------------------------------- scene

void CombatScene::SetUp() {
    // The entries hold raw pointers to engine objects, so they are dropped before the reset
    // destroys those objects.
    fighters.clear();
    engine::Engine::Reset();
    engine::Debug::ClearCapture();
    engine::Resources::SetDataRoot(engine::Resources::DefaultDataRoot());
    // Comes after the data root is set, so the next Instance() call loads the default settings and
    // not those of an earlier test.
    kv_GameData::Unload();
    RegisterCombatTypes();
    // A fixed seed makes random choices repeat from run to run.
    engine::Random::InitState(7);
    engine::LayerMask::SetLayerName(kFighterLayer, "Fighter");
    engine::Engine::Get().CreateScene("CombatTest", 0);
    // Matches the frame length used by Steps, so physics and frames advance at the same rate.
    engine::Time::SetFixedDeltaTime(kStep);
}

void CombatScene::TearDown() {
    fighters.clear();
    engine::Engine::Reset();
    engine::Time::SetFixedDeltaTime(0.02f);
    // The settings asset is shared through the cache; a test may have switched god mode on.
    engine::Resources::ClearCache();
    kv_GameData::Unload();
}

std::shared_ptr<const CombatStanceHolder> CombatScene::LoadHolder(const std::string& name) {
    return engine::Resources::Load<CombatStanceHolder>(name);
}

Fighter& CombatScene::Build(const std::string& name, TestFighter* controller,
                            std::shared_ptr<const CombatStanceHolder> holder, engine::GameObject* root) {
    Fighter f;
    f.root = root;
    f.controller = controller;
    f.attackable = root->AddComponent<AttackableObject>();
    f.manager = root->AddComponent<CombatStanceManager>();
    f.manager->stanceHolder = std::move(holder);
    auto* body = root->AddComponent<engine::CapsuleCollider>();
    // With a height of 1.8 and the centre at 0.9, the capsule spans 0 to 1.8 and the fighter's
    // feet rest at the root's origin.
    body->center = glm::vec3(0.f, 0.9f, 0.f);
    body->radius = 0.35f;
    body->height = 1.8f;

    f.model = engine::Engine::Get().CreateGameObject(name + "Model");
    f.model->name = "Model";
    f.model->layer = kFighterLayer;
    f.model->transform()->SetParent(root->transform(), false);
    f.animator = f.model->AddComponent<engine::Animator>();
    f.animator->SetControllerByName("FighterController");
    f.hub = f.model->AddComponent<CombatAnimEventSystem>();
    controller->anim = f.animator;

    // Hands reach just past the chest of a fighter standing 0.9 m ahead; feet its hips.
    const struct {
        const char* bone;
        const char* event;
        glm::vec3 at;
    } boxes[] = {{"RightHand", "right_arm_hitbox_start", {0.25f, 1.4f, 0.55f}},
                 {"LeftHand", "left_arm_hitbox_start", {-0.25f, 1.4f, 0.55f}},
                 {"RightFoot", "right_leg_hitbox_start", {0.2f, 0.9f, 0.6f}},
                 {"LeftFoot", "left_leg_hitbox_start", {-0.2f, 0.9f, 0.6f}}};
    for (const auto& box : boxes) {
        engine::GameObject* bone = engine::Engine::Get().CreateGameObject(box.bone);
        bone->transform()->SetParent(f.model->transform(), false);
        // Set after parenting, so the offset is measured from the model and moves with it.
        bone->transform()->localPosition = box.at;
        auto* window = bone->AddComponent<CombatCollisionComponent>();
        window->eventToActive = box.event;
        window->layerMask = 1 << kFighterLayer;
        f.hitBoxes[box.event] = window;
    }
    // Has to come last, as it dereferences the manager and the hub added above.
    controller->Setup();
    fighters.push_back(f);
    // Tests keep this reference while they spawn more fighters, so the container must leave
    // existing elements in place as it grows.
    return fighters.back();
}

void CombatScene::Target(Fighter& attacker, const Fighter* victim) {
    attacker.controller->target = victim ? victim->root->transform() : nullptr;
    // A player needs the victim's AttackableObject as well as the transform. Passing null clears
    // both.
    if (auto* player = attacker.As<TestPlayer>()) player->attackTarget = victim ? victim->attackable : nullptr;
}

void CombatScene::Steps(int count) {
    for (int i = 0; i < count; ++i) engine::Engine::Get().Step(kStep);
}

} // namespace combattest
