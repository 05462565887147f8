// The shipped stance data, checked for what the code relies on.
#include <gtest/gtest.h>

#include <set>

#include "combat/CombatTestSupport.h"
#include "combat/HitTrail.h"
#include "combat/MeleeDamagePopup.h"
#include "combat/RagdollSystem.h"
#include "combat/WeaponCollision.h"
#include "combat/WeaponSlashEffect.h"
#include "combat/kv_BodyPartManager.h"
#include "engine/Debug.h"
#include "engine/SceneLoader.h"
#include "engine/animation/AnimatorController.h"
#include "engine/media/Audio.h"
#include "engine/physics/Collider.h"
#include "support/SceneBuild.h"

namespace {

using namespace combattest;

// Loads both shipped stance holders for each test, so the checks run against the real data and not
// against stances built in code.
class CombatDataTest : public CombatScene {
protected:
    void SetUp() override {
        // Has to run first: it registers the combat types, selects the default data root and
        // clears the captured log, so that log then covers the loading below.
        CombatScene::SetUp();
        player = LoadHolder("PlayerStanceHolder");
        enemy = LoadHolder("EnemyStanceHolder");
    }
    // Picks out the attack stances and leaves reactions aside. The returned pointers are borrowed
    // from the holder, so it must outlive the list; the fixture's shared pointers see to that.
    static std::vector<const CombatAttackStance*> Attacks(const CombatStanceHolder& h) {
        std::vector<const CombatAttackStance*> out;
        for (const auto& s : h.stances)
            if (auto* a = dynamic_cast<const CombatAttackStance*>(s.get())) out.push_back(a);
        return out;
    }
    std::shared_ptr<const CombatStanceHolder> player, enemy;
};

TEST_F(CombatDataTest, HoldersAndTheAnimatorControllerLoadWithoutErrors) {
    ASSERT_NE(player, nullptr);
    ASSERT_NE(enemy, nullptr);
    // Loaded before the log is read, so that messages from the controller are caught by the loops
    // below as well.
    ASSERT_NE(engine::LoadAnimatorController("FighterController"), nullptr);
    // Warnings count as failures too, because a holder can load and still have reported a problem
    // with part of its data.
    for (const auto& e : engine::Debug::Captured()) EXPECT_NE(e.type, engine::LogType::Error) << e.message;
    for (const auto& e : engine::Debug::Captured()) EXPECT_NE(e.type, engine::LogType::Warning) << e.message;
}

TEST_F(CombatDataTest, TheHoldersHoldTheAttacksTheControllersPlay) {
    // The cast yields null both when the holder lacks the name and when the name belongs to a
    // reaction, so one check covers both cases.
    for (AttackName name : {AttackName::Tap, AttackName::Tap_Weapon_Club, AttackName::Tap_Weapon_Axe,
                            AttackName::Tap_Weapon_Pipe, AttackName::Skill_1, AttackName::Skill_2,
                            AttackName::Skill_1_Weapon, AttackName::Skill_2_Weapon})
        EXPECT_NE(dynamic_cast<const CombatAttackStance*>(player->GetCombatStance(name).get()), nullptr)
            << "player " << AttackNameToString(name);
    // The enemy is held to the four Tap attacks only; the skills are required of the player alone.
    for (AttackName name : {AttackName::Tap, AttackName::Tap_Weapon_Club, AttackName::Tap_Weapon_Axe,
                            AttackName::Tap_Weapon_Pipe})
        EXPECT_NE(dynamic_cast<const CombatAttackStance*>(enemy->GetCombatStance(name).get()), nullptr)
            << "enemy " << AttackNameToString(name);
}

TEST_F(CombatDataTest, EveryReactionAnAttackAsksForExistsArmedAndUnarmedInTheVictimsHolder) {
    // Each attacker is paired with the other side's holder, because a reaction is played by the
    // victim and has to be found in the victim's data.
    const struct {
        const char* attacker;
        const CombatStanceHolder* attacks;
        const CombatStanceHolder* victim;
    } rows[] = {{"player on enemy", player.get(), enemy.get()}, {"enemy on player", enemy.get(), player.get()}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.attacker);
        for (const auto* attack : Attacks(*row.attacks))
            for (const auto& set : attack->attackSet)
                for (const auto& step : set.animations) {
                    const AttackName reaction = step.opponentReaction;
                    const auto armed = GetArmedVariant(reaction);
                    // A step whose reaction is None, or is already an armed form, stops the test
                    // here, as neither has an armed variant. The check also guards the dereference
                    // in the loop below. At run time a missing variant would only give a warning
                    // and the unarmed reaction.
                    ASSERT_TRUE(armed.has_value()) << AttackNameToString(reaction);
                    for (AttackName r : {reaction, *armed})
                        EXPECT_NE(dynamic_cast<const CombatReactStance*>(row.victim->GetCombatStance(r).get()), nullptr)
                            << AttackNameToString(attack->stanceName) << " asks for " << AttackNameToString(r);
                }
    }
}

// Each attack step opens a hit window and closes it before its end point, so the hit can
// land before a combo moves on; unarmed attacks strike with limbs, armed ones with the weapon.
TEST_F(CombatDataTest, EveryAttackStepOpensAndClosesAHitWindowInTime) {
    // The full vocabulary of hub events a clip may send. A misspelt event in the data fails the
    // lookup below by name, so a new event has to be added here as well.
    static const std::set<std::string> known = {"attack_start", "attack_end", "damage_recovery",
                                                "left_arm_hitbox_start", "right_arm_hitbox_start",
                                                "left_leg_hitbox_start", "right_leg_hitbox_start",
                                                "weapon_hitbox_start", "left_arm_hitbox_end",
                                                "right_arm_hitbox_end", "left_leg_hitbox_end",
                                                "right_leg_hitbox_end", "weapon_hitbox_end"};
    for (const auto& holder : {player, enemy})
        for (const auto* attack : Attacks(*holder)) {
            const std::string stance = AttackNameToString(attack->stanceName);
            // The search is case-sensitive and relies on attack names spelling it with a capital,
            // as in Tap_Weapon_Club or Skill_1_Weapon. A name ending in _weapon would count as
            // unarmed.
            const bool armed = stance.find("Weapon") != std::string::npos;
            for (const auto& set : attack->attackSet)
                for (size_t i = 0; i < set.animations.size(); ++i) {
                    const auto& step = set.animations[i];
                    SCOPED_TRACE(stance + " " + step.animationClip->name);
                    // A negative time means not seen yet. Without a start event the check after
                    // the loop fails; without an end event closed stays below opened and fails
                    // too.
                    float opened = -1.f, closed = -1.f;
                    for (const auto& e : step.animationClip->events) {
                        // Clips may call other functions; their parameters aren't hub events and
                        // would wrongly fail the vocabulary check.
                        if (e.functionName != "TriggerAnimationEvent") continue;
                        ASSERT_TRUE(known.count(e.stringParameter)) << e.stringParameter;
                        if (e.stringParameter.ends_with("_hitbox_start")) {
                            // A later start overwrites an earlier one, and the same goes for the
                            // end, so with several windows in a clip the last start is compared
                            // with the last end.
                            opened = e.time;
                            // Works in both directions: an armed stance may not open a limb
                            // window, and an unarmed one may not open the weapon window.
                            EXPECT_EQ(e.stringParameter.starts_with("weapon"), armed);
                        }
                        if (e.stringParameter.ends_with("_hitbox_end")) closed = e.time;
                    }
                    ASSERT_GE(opened, 0.f);
                    EXPECT_GT(closed, opened);
                    // Only a step that hands over to another is bound by its end point. In a
                    // chained set of three steps, the first two are checked and the third is
                    // exempt. If a window closes at 0.5, the end point must lie above 0.5 and at
                    // most at 1.
                    const bool chains = attack->IsComboStreak || attack->IsAnimationQueue;
                    const bool last = i + 1 == set.animations.size();
                    if (chains && !last) {
                        EXPECT_GT(step.normalizedEndTime, closed);
                        EXPECT_LE(step.normalizedEndTime, 1.f);
                    }
                }
        }
}

TEST_F(CombatDataTest, TheFighterControllerMeetsTheStanceContract) {
    auto controller = engine::LoadAnimatorController("FighterController");
    ASSERT_NE(controller, nullptr);
    // Must hold before layer 0 is indexed below.
    ASSERT_FALSE(controller->layers.empty());
    EXPECT_EQ(controller->layers[0].name, "Body");
    const int state = controller->layers[0].FindState("AnimState");
    // A missing state shows up as a negative index, which would turn into a huge number in the
    // cast to size_t, so the test has to stop here.
    ASSERT_GE(state, 0);
    const auto& animState = controller->layers[0].states[static_cast<size_t>(state)];
    ASSERT_NE(animState.clip, nullptr);
    EXPECT_EQ(animState.clip->name, "AnimState");
    // Compares the whole list, so an extra behaviour on the state fails just as a missing one
    // does.
    EXPECT_EQ(animState.behaviours, std::vector<std::string>{"CombatAnimState"});
    const int exit = controller->FindParameter("ExitStance");
    ASSERT_GE(exit, 0);
    // Finding the parameter by name isn't enough; a bool called ExitStance would pass the lookup
    // but not this check.
    EXPECT_EQ(controller->parameters[static_cast<size_t>(exit)].type, engine::AnimatorParameterType::Trigger);
}

TEST_F(CombatDataTest, KnockdownsGroundTheVictimAndReactionsRecover) {
    // Both forms are tested because they are separate stances in the data, and the grounded flag
    // could be set on one and forgotten on the other.
    for (AttackName r : {AttackName::React4, AttackName::React4_weapon}) {
        auto* react = dynamic_cast<const CombatReactStance*>(player->GetCombatStance(r).get());
        ASSERT_NE(react, nullptr);
        EXPECT_TRUE(react->isGrounded) << AttackNameToString(r);
    }
    for (const auto& s : player->stances)
        if (auto* react = dynamic_cast<const CombatReactStance*>(s.get())) {
            bool recovers = false;
            // Only the first animation of a reaction is searched for the recovery event. Using
            // at() makes a reaction without animations throw, which fails the test, where plain
            // indexing would be undefined.
            for (const auto& e : react->animations.at(0).animationClip->events)
                recovers = recovers || e.stringParameter == "damage_recovery";
            EXPECT_TRUE(recovers) << AttackNameToString(react->stanceName);
        }
}

TEST_F(CombatDataTest, AFighterBuildsFromASceneFileByItsFieldNames) {
    // Several references name objects that appear later in the text, such as HeadTrail, which is
    // used on Model before Model's children are listed. They can therefore be resolved only once
    // the objects exist. Enum values and layers are written as names, vectors as arrays.
    const auto doc = engine::Json::parse(R"({"objects": [
      {"name": "Fighter", "layer": 8, "components": [
         {"type": "AudioSource"},
         {"type": "AttackableObject", "DamageReductionPercentageWhileBlock": 40, "StaminaReductionAdjuster": 2},
         {"type": "CombatStanceManager", "stanceHolder": "EnemyStanceHolder", "combatRetreatThresholdTimeInSecs": 4,
          "audioSource": {"ref": "Fighter"}},
         {"type": "CapsuleCollider"}],
       "children": [
         {"name": "Model", "components": [
            {"type": "Animator", "controller": "FighterController"},
            {"type": "CombatAnimEventSystem"},
            {"type": "RootMotionComponent"},
            {"type": "RagdollSystem"},
            {"type": "HitTrail", "HeadTrail": {"ref": "Fighter/Model/HeadTrail"}},
            {"type": "WeaponSlashEffect",
             "_WeaponSlash": [{"Variant": "Axe_Normal", "_Effects": [{"ref": "Fighter/Model/HeadTrail"}]}]},
            {"type": "kv_BodyPartManager", "pelvis": {"ref": "Fighter/Model/LeftElbow"},
             "HitBoxes": [{"Name": "Elbow", "Bone": 14, "DamageMultiplier": 1.5,
                           "collider": {"ref": "Fighter/Model/LeftElbow", "component": "SphereCollider"}}]}],
          "children": [
            {"name": "HeadTrail"},
            {"name": "RightHand", "components": [
               {"type": "CombatCollisionComponent", "eventToActive": "right_arm_hitbox_start", "radius": 0.3,
                "layerMask": ["Fighter"]}]},
            {"name": "LeftElbow", "components": [
               {"type": "Rigidbody"}, {"type": "SphereCollider"}, {"type": "BodyPartHandler", "bodyPart": "LeftElbow"}]},
            {"name": "Axe", "components": [
               {"type": "WeaponVariant", "_WeaponVariant": "Axe_Fire"},
               {"type": "WeaponCollision", "weaponLength": 1.4}]}]}]},
      {"name": "Damage", "components": [
         {"type": "MeleeDamagePopup", "destroyTimer": 2, "offset": [0, 4, 0], "RandomPos": [0.3, 0, 0]}]}]})");
    engine::Debug::ClearCapture();
    const auto errors = testsupport::BuildInActiveScene(doc, "CombatFighter.json");
    // Reports each build error as its own non-fatal failure, so one run shows all of them.
    for (const auto& e : errors) ADD_FAILURE() << e;

    engine::GameObject* fighter = engine::GameObject::Find("Fighter");
    ASSERT_NE(fighter, nullptr);
    auto* attackable = fighter->GetComponent<AttackableObject>();
    EXPECT_EQ(attackable->DamageReductionPercentageWhileBlock, 40);
    EXPECT_EQ(attackable->StaminaReductionAdjuster, 2.f);
    auto* manager = fighter->GetComponent<CombatStanceManager>();
    // Compares pointers, not contents: loading the same name twice must give the one shared holder
    // that the fixture already has.
    EXPECT_EQ(manager->stanceHolder, enemy);
    EXPECT_EQ(manager->combatRetreatThresholdTimeInSecs, 4.f);
    // A reference that gives only an object path is resolved by the type of the field. The same
    // form yields an AudioSource here, a GameObject for HeadTrail and a Transform for pelvis.
    EXPECT_EQ(manager->audioSource.get(), fighter->GetComponent<engine::AudioSource>());
    engine::Transform* model = fighter->transform()->Find("Model");
    auto* trail = model->gameObject()->GetComponent<HitTrail>();
    EXPECT_EQ(trail->HeadTrail.get(), model->Find("HeadTrail")->gameObject());
    auto* slash = model->gameObject()->GetComponent<WeaponSlashEffect>();
    ASSERT_EQ(slash->_WeaponSlash.size(), 1u);
    EXPECT_EQ(slash->_WeaponSlash[0].Variant, eWeaponVariant::Axe_Normal);
    auto* bodyParts = model->gameObject()->GetComponent<kv_BodyPartManager>();
    EXPECT_EQ(bodyParts->pelvis.get(), model->Find("LeftElbow"));
    ASSERT_EQ(bodyParts->HitBoxes.size(), 1u);
    EXPECT_EQ(bodyParts->HitBoxes[0].DamageMultiplier, 1.5f);
    // This reference names its component, since the elbow object carries several; null would mean
    // the lookup had failed.
    EXPECT_NE(bodyParts->HitBoxes[0].collider.get(), nullptr);
    auto* window = model->Find("RightHand")->gameObject()->GetComponent<CombatCollisionComponent>();
    EXPECT_EQ(window->eventToActive, "right_arm_hitbox_start");
    // Exact comparison is fine although 0.3 has no exact binary form, because the stored value is
    // expected to be the same nearest float as the literal.
    EXPECT_EQ(window->radius, 0.3f);
    // The file lists layer names and the field holds bits, so the one name Fighter must become the
    // single bit for kFighterLayer. This depends on SetUp having registered that name.
    EXPECT_EQ(static_cast<int>(window->layerMask), 1 << kFighterLayer);
    EXPECT_EQ(model->Find("LeftElbow")->gameObject()->GetComponent<BodyPartHandler>()->bodyPart,
              RagdollSystem::eBodyPart::LeftElbow);
    engine::GameObject* axe = model->Find("Axe")->gameObject();
    EXPECT_EQ(axe->GetComponent<WeaponVariant>()->_WeaponVariant, eWeaponVariant::Axe_Fire);
    EXPECT_EQ(axe->GetComponent<WeaponCollision>()->weaponLength, 1.4f);
    auto* popup = engine::GameObject::Find("Damage")->GetComponent<MeleeDamagePopup>();
    EXPECT_EQ(popup->destroyTimer, 2.f);
    EXPECT_EQ(popup->offset, glm::vec3(0.f, 4.f, 0.f));
}

} // namespace
