/*
 * Follows a hit from a clip event to the victim's reaction. The hub turns event names into open
 * and close events; body windows test for overlaps while open, and a weapon window casts a ray
 * along the weapon. Either one reports only the attacker's current target, through the hub and
 * controller, and closes after its hit. The usual order is to spawn, set the target, run a step so
 * windows find their hub, play a stance, open a window and step again. Tests with several
 * scenarios rerun the scene's SetUp for each row.
 */
#include <gtest/gtest.h>

#include "combat/CombatAnimEventSystem.h"
#include "combat/CombatTestSupport.h"
#include "combat/WeaponCollision.h"
#include "engine/Debug.h"
#include "engine/Transform.h"
#include "framework/match/kv_ObjectPooling.h"

namespace {

using namespace combattest;

// ---------------------------------------------------------------- the hub

class HubTest : public CombatScene {
protected:
    // All events write to one list, so a test can compare the order between different events as
    // well as what was raised. The hub sits on a bare object, since raising events by hand needs
    // no fighter.
    void SetUp() override {
        CombatScene::SetUp();
        hub = engine::Engine::Get().CreateGameObject("Hub")->AddComponent<CombatAnimEventSystem>();
        // The returned callback keeps its own copy of the text, because the parameter is gone by
        // the time the event fires.
        auto line = [this](std::string text) { return [this, text] { lines.push_back(text); }; };
        auto named = [this](std::string text) { return [this, text](const std::string& n) { lines.push_back(text + " " + n); }; };
        hub->OnAttackStartEvent.Add(line("attack start"));
        hub->OnAttackEndEvent.Add(line("attack end"));
        hub->OnDamageRecoveryEvent.Add(line("recovery"));
        hub->OnAttackHitBoxStartEvent.Add(named("open"));
        hub->OnAttackHitBoxEndEvent.Add(named("close"));
        hub->OnRootMotionStart.Add(line("root on"));
        hub->OnRootMotionEnd.Add(line("root off"));
        hub->OnAttackAnimStateEnterEvent.Add(line("attack state in"));
        hub->OnAttackAnimStateExitEvent.Add(line("attack state out"));
        hub->OnReactAnimStateEnterEvent.Add(line("react state in"));
        hub->OnReactAnimStateExitEvent.Add(line("react state out"));
    }
    CombatAnimEventSystem* hub = nullptr;
    std::vector<std::string> lines;
};

TEST_F(HubTest, ClipEventsRaiseTheirEvents) {
    // Hitbox events carry the clip event's full name along, which is how a single open event can
    // serve every window. The two rootmotion names raise nothing, because root motion follows the
    // animator's states.
    const struct {
        const char* clipEvent;
        const char* raised; // "" for nothing
    } rows[] = {
        {"attack_start", "attack start"},
        {"attack_end", "attack end"},
        {"damage_recovery", "recovery"},
        {"left_arm_hitbox_start", "open left_arm_hitbox_start"},
        {"right_arm_hitbox_start", "open right_arm_hitbox_start"},
        {"left_leg_hitbox_start", "open left_leg_hitbox_start"},
        {"right_leg_hitbox_start", "open right_leg_hitbox_start"},
        {"weapon_hitbox_start", "open weapon_hitbox_start"},
        {"left_arm_hitbox_end", "close left_arm_hitbox_end"},
        {"right_arm_hitbox_end", "close right_arm_hitbox_end"},
        {"left_leg_hitbox_end", "close left_leg_hitbox_end"},
        {"right_leg_hitbox_end", "close right_leg_hitbox_end"},
        {"weapon_hitbox_end", "close weapon_hitbox_end"},
        {"rootmotion_start", ""},
        {"rootmotion_end", ""},
        {"Right_Arm_Hitbox_Start", ""}, // case matters
        {"right_arm_hitbox_start ", ""},
        {"jump", ""},
    };
    for (const auto& row : rows) {
        lines.clear();
        // Through the engine's call by name, as a clip event arrives.
        hub->gameObject()->SendMessage("TriggerAnimationEvent", {std::string(row.clipEvent)});
        // The whole list is compared, so an event that raises the right line and also a second one
        // fails.
        EXPECT_EQ(lines, std::string(row.raised).empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{row.raised})
            << row.clipEvent;
    }
}

TEST_F(HubTest, ReactionStatesSwitchRootMotionFirst) {
    // The argument is true for an attack state and false for a reaction. Only reactions touch root
    // motion, and they switch it before reporting the state, so a listener to the state event
    // finds root motion already set.
    hub->TriggerAttackAnimStateEnter(true);
    hub->TriggerAttackAnimStateExit(true);
    hub->TriggerAttackAnimStateEnter(false);
    hub->TriggerAttackAnimStateExit(false);
    EXPECT_EQ(lines, (std::vector<std::string>{"attack state in", "attack state out", "root on", "react state in",
                                               "root off", "react state out"}));
}

TEST_F(HubTest, AHitReachesOnlyTheOneHandlerLastSet) {
    int first = 0, second = 0;
    // This event is a single slot set by assignment, unlike the others, which collect listeners
    // through Add. A second assignment silently replaces the first, so one hit can never be
    // handled twice.
    hub->OnAttackHitSuccessEvent = CombatAnimEventSystem::HitSuccessHandler(
        [&](AttackableObject*, const glm::vec3&, engine::Collider*, const std::string&) { ++first; });
    hub->OnAttackHitSuccessEvent = CombatAnimEventSystem::HitSuccessHandler(
        [&](AttackableObject*, const glm::vec3&, engine::Collider*, const std::string&) { ++second; });
    hub->TriggerAttackHitSuccessEvent(nullptr, glm::vec3(0.f), nullptr, "");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // An emptied slot must be harmless to trigger. Clearing it also drops the handler that refers
    // to this test's local counters.
    hub->OnAttackHitSuccessEvent = {};
    hub->TriggerAttackHitSuccessEvent(nullptr, glm::vec3(0.f), nullptr, "");
    EXPECT_EQ(second, 1);
}

TEST_F(HubTest, CombatStatesReportTheirLayerThroughTheAnimator) {
    Fighter& f = Spawn<TestPlayer>("Fighter", MakeHolder({}));
    std::vector<std::string> seen;
    f.hub->OnAttackAnimStateEnterEvent.Add([&] { seen.push_back("attack in"); });
    f.hub->OnRootMotionStart.Add([&] { seen.push_back("root on"); });
    f.hub->OnRootMotionEnd.Add([&] { seen.push_back("root off"); });
    f.animator->Play("AnimState", 0, 0.f); // "Body"
    // Play only asks for a state; the update of zero length makes the animator enter it and
    // report. Without one after each Play, the next request could replace the state before it was
    // seen.
    f.animator->Update(0.f);
    f.animator->Play("HitReact", 1, 0.f); // "Reaction"
    f.animator->Update(0.f);
    // Empty is not a combat state: entering it adds nothing to the list, and the "root off" comes
    // from leaving HitReact.
    f.animator->Play("Empty", 1, 0.f);
    f.animator->Update(0.f);
    EXPECT_EQ(seen, (std::vector<std::string>{"attack in", "root on", "root off"}));
}

// ---------------------------------------------------------------- body windows

class HitWindowTest : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        // A long step without clip events: the tests open and close windows themselves.
        attack = MakeAttack(AttackName::Tap, {{AttackStep(MakeClip("Long", 4.f), 0.f, 0.f, AttackName::React2)}});
        // The step asks for React2 and not the helper's default React1, so a victim that plays
        // React2 proves that the request travelled the whole way.
        attack->damage = 10;
        reactions = {MakeReaction(AttackName::React1, {ReactStep(MakeClip("R", 0.5f))}),
                     MakeReaction(AttackName::React2, {ReactStep(MakeClip("R", 0.5f))})};
    }
    // Each call makes a new holder, but all of them share the same stance objects. Changing attack
    // therefore changes it for every fighter, including those already spawned.
    std::shared_ptr<const CombatStanceHolder> Holder() {
        auto h = MakeHolder({attack});
        for (auto& r : reactions) h->stances.push_back(r);
        return h;
    }
    // Also used for end events, despite its name. It goes through the hub, so every window of that
    // fighter hears it, not just the one named.
    static void Open(Fighter& f, const char* window) { f.hub->TriggerAnimationEvent(window); }

    std::shared_ptr<CombatAttackStance> attack;
    std::vector<std::shared_ptr<const ICombatStance>> reactions;
};

TEST_F(HitWindowTest, OpensOnlyOnItsOwnEventAndAnyEndClosesEveryBodyWindow) {
    Fighter& f = Spawn<TestPlayer>("Player", Holder());
    // The boxes are keyed by their opening event. A misspelt key would insert a null pointer here
    // and not fail until it is used.
    auto* right = f.hitBoxes["right_arm_hitbox_start"];
    auto* left = f.hitBoxes["left_arm_hitbox_start"];
    Steps(1); // windows find their hub when they start
    const struct {
        const char* clipEvent;
        bool rightOpen, leftOpen;
    } rows[] = {
        {"Right_arm_hitbox_start", false, false},
        {"right_arm_hitbox_start", true, false},
        {"left_arm_hitbox_start", true, true},
        {"left_leg_hitbox_end", false, false}, // any end closes all
        {"left_arm_hitbox_start", false, true},
        {"weapon_hitbox_end", false, false},
    };
    // The rows build on each other: windows stay as the previous row left them, so the third row
    // has both open and the fourth shows one end event closing the two together.
    for (const auto& row : rows) {
        Open(f, row.clipEvent);
        EXPECT_EQ(right->IsOpen(), row.rightOpen) << row.clipEvent;
        EXPECT_EQ(left->IsOpen(), row.leftOpen) << row.clipEvent;
    }
    Open(f, "right_arm_hitbox_start");
    f.hub->TriggerAttackCancelEvent();
    EXPECT_FALSE(right->IsOpen());
}

TEST_F(HitWindowTest, HitsTheCurrentTargetOnlyPassingOverOthersAndItself) {
    Fighter& player = Spawn<TestPlayer>("Player", Holder());
    // Created first, so the overlap lists it before the target; it stands in the punch's way.
    Fighter& bystander = Spawn<TestEnemy>("Bystander", Holder(), {0.3f, 0.f, 0.7f});
    Fighter& target = Spawn<TestEnemy>("Target", Holder(), {0.f, 0.f, 0.9f});
    // Sets the controller's target and, for a player, its attack target. The bystander is in reach
    // as well but is neither, so the overlap must pass over it and go on looking.
    Target(player, &target);
    Steps(1);
    player.manager->Play(AttackName::Tap, false);
    Open(player, "right_arm_hitbox_start");
    Steps(1);
    ASSERT_EQ(player.controller->dealt.size(), 1u);
    EXPECT_EQ(player.controller->dealt[0].victim, "Target");
    EXPECT_EQ(bystander.controller->health, 100);
    EXPECT_LT(target.controller->health, 100);
    EXPECT_FALSE(player.hitBoxes["right_arm_hitbox_start"]->IsOpen()) << "a window closes after its hit";
    // The victim plays the reaction the step asked for.
    ASSERT_TRUE(target.manager->IsPlayingCombat());
    EXPECT_EQ(target.manager->CurrentCombatStance()->stanceName, AttackName::React2);
    EXPECT_FALSE(bystander.manager->IsPlayingCombat());
}

TEST_F(HitWindowTest, TwoWindowsOfOneStepLandOneHit) {
    Fighter& player = Spawn<TestPlayer>("Player", Holder());
    Fighter& target = Spawn<TestEnemy>("Target", Holder(), {0.f, 0.f, 0.9f});
    Target(player, &target);
    Steps(1);
    player.manager->Play(AttackName::Tap, false);
    Open(player, "right_arm_hitbox_start");
    Open(player, "left_arm_hitbox_start");
    // One step would be enough for the hit. The two extra ones give the second window the chance
    // to land another, which must not happen because the step has already hit.
    Steps(3);
    EXPECT_EQ(player.controller->dealt.size(), 1u);
    EXPECT_EQ(target.As<TestEnemy>()->doDamage.size(), 1u);
}

TEST_F(HitWindowTest, NothingIsHitWithoutATargetOrWhenTheTargetIsDead) {
    const struct {
        const char* name;
        bool targeted;
        bool targetDead;
    } rows[] = {{"no target", false, false}, {"dead target", true, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts a new scene for the row. Only the base SetUp runs, so attack and reactions are
        // the ones made before the test.
        CombatScene::SetUp();
        Fighter& player = Spawn<TestPlayer>("Player", Holder());
        Fighter& target = Spawn<TestEnemy>("Target", Holder(), {0.f, 0.f, 0.9f});
        Target(player, row.targeted ? &target : nullptr);
        target.controller->dead = row.targetDead;
        Steps(1);
        // The attack is really playing and the window really open, so the missing or dead target
        // is the only thing left that can prevent the hit.
        player.manager->Play(AttackName::Tap, false);
        Open(player, "right_arm_hitbox_start");
        Steps(3);
        EXPECT_TRUE(player.controller->dealt.empty());
        EXPECT_TRUE(player.hitBoxes["right_arm_hitbox_start"]->IsOpen()) << "the window waits for its end event";
    }
}

TEST_F(HitWindowTest, AnEnemyHitsThePlayerItTargetsNotItsAlly) {
    // The ally comes first in the overlap and stands in the punch's way.
    Fighter& ally = Spawn<TestEnemy>("Ally", Holder(), {-0.3f, 0.f, 0.7f});
    // Turned by 180 degrees to face the enemy.
    Fighter& player = Spawn<TestPlayer>("Player", Holder(), {0.f, 0.f, 0.9f}, 180.f);
    Fighter& enemy = Spawn<TestEnemy>("Enemy", Holder());
    Target(enemy, &player);
    enemy.manager->Play(AttackName::Tap, false);
    // This comes to 22 steps, about 0.34 s. For a player, Play starts the attack at once; here a
    // window opened straight away would come before the attack has begun.
    Run(0.35f); // an enemy's attack starts after its announcement
    Open(enemy, "left_arm_hitbox_start");
    Steps(1);
    ASSERT_EQ(enemy.controller->dealt.size(), 1u);
    EXPECT_EQ(enemy.controller->dealt[0].victim, "Player");
    EXPECT_EQ(ally.controller->health, 100);
    EXPECT_EQ(player.As<TestPlayer>()->received.size(), 1u);
}

TEST_F(HitWindowTest, AStanceThatIsCutOrEndsClosesItsWindows) {
    const struct {
        const char* name;
        bool cut; // a forced reaction cuts the attack; otherwise it plays to its end
    } rows[] = {{"cut by a reaction", true}, {"played to its end", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CombatScene::SetUp();
        // Replaces the four-second clip in the shared stance before the fighters are spawned. It
        // has no events, so nothing in the clip closes the window.
        attack->attackSet[0].animations[0].animationClip = MakeClip("Short", 0.25f);
        Fighter& player = Spawn<TestPlayer>("Player", Holder());
        Fighter& target = Spawn<TestEnemy>("Target", Holder(), {0.f, 0.f, 3.f}); // out of reach for now
        Target(player, &target);
        Steps(1);
        player.manager->Play(AttackName::Tap, false);
        Open(player, "right_arm_hitbox_start"); // and its end event never comes
        if (row.cut) player.manager->Play(AttackName::React1, true);
        else Steps(17);
        EXPECT_FALSE(player.hitBoxes["right_arm_hitbox_start"]->IsOpen());
        // The next attack's step must not be hit by the stale window.
        target.root->transform()->SetPosition({0.f, 0.f, 0.9f});
        // Twenty steps are 0.31 s, less than the half-second reaction. In the first row that
        // reaction is still playing, so the next attack has to be forced.
        Steps(20);
        player.manager->Play(AttackName::Tap, true);
        Steps(3);
        // No window was opened for the second attack, so any hit here could only come from the one
        // left over from the first.
        EXPECT_TRUE(player.controller->dealt.empty());
    }
}

// ---------------------------------------------------------------- weapon windows

class WeaponWindowTest : public HitWindowTest {
protected:
    // A club in the attacker's right hand pointing forward, its ray starting 0.3 m ahead.
    WeaponCollision* Arm(Fighter& f, float weaponLength) {
        engine::GameObject* club = engine::Engine::Get().CreateGameObject("Club");
        // Kept inactive until it has its parent, origin and length, so that the component is
        // enabled with the hub above it and its settings in place.
        club->SetActive(false);
        club->transform()->SetParent(f.model->transform(), false);
        club->transform()->localPosition = {0.25f, 1.2f, 0.3f};
        // The ray runs along the weapon's up axis. A quarter turn about x lays that axis forward,
        // towards the target, as the first test checks before it relies on it.
        club->transform()->SetLocalEulerAngles({90.f, 0.f, 0.f});
        engine::GameObject* origin = engine::Engine::Get().CreateGameObject("WeaponOrigin");
        origin->transform()->SetParent(club->transform(), false);
        auto* weapon = club->AddComponent<WeaponCollision>();
        weapon->weaponLength = weaponLength;
        club->SetActive(true);
        Steps(1); // it tests from the frame after it started
        return weapon;
    }
};

TEST_F(WeaponWindowTest, CastsAlongTheWeaponAndHitsTheTargetEvenWhenDead) {
    Fighter& player = Spawn<TestPlayer>("Player", Holder());
    Fighter& target = Spawn<TestEnemy>("Target", Holder(), {0.f, 0.f, 0.9f});
    Target(player, &target);
    target.controller->dead = true;
    WeaponCollision* weapon = Arm(player, 1.5f);
    ASSERT_NEAR(weapon->transform()->up().z, 1.f, 1e-5f);
    player.manager->Play(AttackName::Tap, false);
    // This does open the fist's window, but body windows pass over a dead target. The single hit
    // counted below must therefore be the weapon's.
    Open(player, "right_arm_hitbox_start");
    EXPECT_FALSE(weapon->IsOpen()) << "only its own event opens it";
    Open(player, "weapon_hitbox_start");
    ASSERT_TRUE(weapon->IsOpen());
    Steps(1);
    ASSERT_EQ(player.controller->dealt.size(), 1u);
    EXPECT_EQ(player.controller->dealt[0].victim, "Target");
    EXPECT_FALSE(weapon->IsOpen());
    // The ray passes 0.25 m to the side of the capsule's axis. With a radius of 0.35 the surface
    // there is 0.245 m in front of the centre, the root of 0.1225 minus 0.0625, so the hit is at z
    // 0.655.
    EXPECT_NEAR(weapon->hit.point.z, 0.9f - 0.245f, 0.01f); // the target capsule's front at the ray's height
}

// Stands in for the weapon's effect component.
class TestWeaponEffect : public engine::Component, public IWeaponHitEffectSource {
public:
    std::string HitEffectName() const override { return "hitdust"; }
};

TEST_F(WeaponWindowTest, AWeaponHitTakesItsEffectFromThePoolAtTheHitPoint) {
    auto* pool = engine::Engine::Get().CreateGameObject("Pool")->AddComponent<kv_ObjectPooling>();
    // The first name is the key the weapon's effect source returns; the second is the object that
    // gets copied, which is why the clone is searched for as "HitDust(Clone)".
    pool->RegisterObject("hitdust", "HitDust", 2);
    Fighter& player = Spawn<TestPlayer>("Player", Holder());
    Fighter& target = Spawn<TestEnemy>("Target", Holder(), {0.f, 0.f, 0.9f});
    Target(player, &target);
    WeaponCollision* weapon = Arm(player, 1.5f);
    // Arm has already enabled the weapon without an effect component. It has to be enabled again
    // after one is added, or it would go on without an effect.
    weapon->gameObject()->SetActive(false);
    weapon->gameObject()->AddComponent<TestWeaponEffect>();
    weapon->gameObject()->SetActive(true); // finds the effect when enabled
    player.manager->Play(AttackName::Tap, false);
    Open(player, "weapon_hitbox_start");
    Steps(1);
    ASSERT_EQ(player.controller->dealt.size(), 1u);
    engine::GameObject* dust = nullptr;
    for (engine::GameObject* go : engine::Engine::Get().AllGameObjects())
        if (go->name == "HitDust(Clone)") dust = go;
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->transform()->position(), weapon->hit.point);
    // No rotation at all: the effect is not turned to the surface it appears on.
    EXPECT_EQ(dust->transform()->rotation(), glm::quat(1.f, 0.f, 0.f, 0.f));
}

TEST_F(WeaponWindowTest, OutOfReachOrWithoutTargetItLogsAndStaysOpen) {
    const struct {
        // The ray would meet the capsule after about 0.36 m in both rows, so the ray is not what
        // falls short. From the weapon's origin to the target's root, on the ground, it is about
        // 1.36 m, which lies between the two lengths.
        const char* name;
        float weaponLength;
        bool targeted;
        const char* log;
    } rows[] = {{"out of reach", 1.f, true, "Attackable distance is more: "},
                {"no target", 1.5f, false, "Attackable target is null"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CombatScene::SetUp();
        Fighter& player = Spawn<TestPlayer>("Player", Holder());
        Fighter& target = Spawn<TestEnemy>("Target", Holder(), {0.f, 0.f, 0.9f});
        Target(player, row.targeted ? &target : nullptr);
        WeaponCollision* weapon = Arm(player, row.weaponLength);
        // A held weapon's length is raised to at least 1 when it is set up; longer ones are kept.
        EXPECT_EQ(weapon->weaponLength, std::max(row.weaponLength, 1.f));
        player.manager->Play(AttackName::Tap, false);
        Open(player, "weapon_hitbox_start");
        Steps(2);
        EXPECT_TRUE(player.controller->dealt.empty());
        EXPECT_TRUE(weapon->IsOpen());
        EXPECT_TRUE(engine::Debug::CapturedContains(row.log));
        // The separation works one way only: a body end event leaves the weapon open, while
        // weapon_hitbox_end closes body windows too.
        Open(player, "right_arm_hitbox_end");
        EXPECT_TRUE(weapon->IsOpen()) << "only its own end event closes it";
        Open(player, "weapon_hitbox_end");
        EXPECT_FALSE(weapon->IsOpen());
    }
}

TEST_F(WeaponWindowTest, ALooseWeaponListensToNothingAndAHeldOneNeedsAHub) {
    engine::GameObject* loose = engine::Engine::Get().CreateGameObject("LooseClub");
    auto* weapon = loose->AddComponent<WeaponCollision>();
    // Disabling must also work for a weapon that never found a hub to listen to. Its length stays
    // 0, so the minimum of 1 is not applied to a loose weapon.
    loose->SetActive(false);
    EXPECT_EQ(weapon->weaponLength, 0.f);
    // Checked before the rack is built, because the held club logs this very text and the capture
    // would then contain it.
    EXPECT_FALSE(engine::Debug::CapturedContains("FAILED TO LOCATE"));

    engine::GameObject* holder = engine::Engine::Get().CreateGameObject("Rack");
    engine::GameObject* held = engine::Engine::Get().CreateGameObject("HeldClub");
    // The parent is set before the component is added, since the search for a hub runs as soon as
    // the component is enabled. Having a parent without a hub is what turns silence into an error.
    held->transform()->SetParent(holder->transform(), false);
    held->AddComponent<WeaponCollision>();
    EXPECT_TRUE(engine::Debug::CapturedContains("FAILED TO LOCATE Combat Anim EventSystem", engine::LogType::Error, false));
}

} // namespace
