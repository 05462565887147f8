// Two fighters on the shipped stance data: one's attack lands on the other through the
// attack clip's events, the hit window, the stance manager and the victim's
// AttackableObject, and the victim plays its reaction.
#include <gtest/gtest.h>

#include "combat/CombatTestSupport.h"

namespace {

using namespace combattest;

// SetUp builds the same start for each test: both fighters loaded from their stance holders, each
// targeting the other, with a recorder on each hub. The recorders attach before the first step, so
// what the hubs raise from that step on is available to Saw and Count.
class TwoFighterSceneTest : public CombatScene {
protected:
    void SetUp() override {
        CombatScene::SetUp();
        player = &Spawn<TestPlayer>("Player", LoadHolder("PlayerStanceHolder"));
        // The enemy starts at z 0.9, turned by 180 degrees; the combo test later measures its
        // knockback against that 0.9.
        enemy = &Spawn<TestEnemy>("Enemy", LoadHolder("EnemyStanceHolder"), {0.f, 0.f, 0.9f}, 180.f);
        Target(*player, enemy);
        Target(*enemy, player);
        playerEvents.Attach(*player->hub);
        enemyEvents.Attach(*enemy->hub);
        Steps(1);
    }
    // Asks the manager for the damage of the step now playing. The tests rely on repeated calls
    // giving the same value within one step, so call it after Play and before the next step
    // begins. The cast is unchecked, so the name must belong to an attack stance, not a reaction.
    int Rolled(Fighter& f, AttackName stance) {
        return f.manager->GetAttackDamage(
            *std::static_pointer_cast<const CombatAttackStance>(f.manager->GetStanceHolder()->GetCombatStance(stance)));
    }

    Fighter* player = nullptr;
    Fighter* enemy = nullptr;
    HubRecorder playerEvents, enemyEvents;
};

TEST_F(TwoFighterSceneTest, APlayerTapLandsOnTheEnemyWhichReacts) {
    player->manager->Play(AttackName::Tap, false);
    const int rolled = Rolled(*player, AttackName::Tap);
    EXPECT_GE(rolled, 6); // Dice_Tap: two draws of 3..5
    EXPECT_LE(rolled, 10);
    Run(0.35f);

    ASSERT_EQ(player->controller->dealt.size(), 1u) << "the first step lands once";
    EXPECT_EQ(player->controller->dealt[0].victim, "Enemy");
    EXPECT_EQ(player->controller->dealt[0].damage, rolled);
    // Health starts at 100, so a roll of 8 leaves 92.
    EXPECT_EQ(enemy->controller->health, 100 - rolled);
    // The set played first is the designer's second: Cross_L, asking for React2.
    EXPECT_EQ(enemy->controller->reactions, std::vector<AttackName>{AttackName::React2});
    ASSERT_TRUE(enemy->manager->IsPlayingCombat());
    EXPECT_EQ(enemy->manager->CurrentCombatStance()->stanceName, AttackName::React2);
    EXPECT_TRUE(enemyEvents.Saw("started React2"));
}

TEST_F(TwoFighterSceneTest, AnArmedVictimPlaysTheArmedReaction) {
    // The attack is the same as in the test above; this flag alone turns React2 into
    // React2_weapon.
    enemy->controller->holdsMeleeWeapon = true;
    player->manager->Play(AttackName::Tap, false);
    Run(0.35f);
    ASSERT_TRUE(enemy->manager->IsPlayingCombat());
    EXPECT_EQ(enemy->manager->CurrentCombatStance()->stanceName, AttackName::React2_weapon);
}

TEST_F(TwoFighterSceneTest, AFullComboLandsOneHitPerStepEachWithItsOwnRoll) {
    player->controller->allowCombo = true;
    player->manager->Play(AttackName::Tap, false);
    std::vector<int> rolls{Rolled(*player, AttackName::Tap)};
    int steps = 1;
    // The 200 passes are only a ceiling, so a combo that never ends fails the checks below instead
    // of hanging.
    for (int i = 0; i < 200 && player->manager->IsPlayingCombat(); ++i) {
        Steps(1);
        // Play has already raised the first "step Tap", so the count starts level with steps at 1.
        // A count of 2 means the second step has begun, and its roll is read in that same frame,
        // before a later step can replace it.
        if (playerEvents.Count("step Tap") > steps) {
            ++steps;
            rolls.push_back(Rolled(*player, AttackName::Tap));
        }
    }
    // rolls grows together with steps, so these two size checks make the indexing below valid.
    ASSERT_EQ(steps, 3);
    ASSERT_EQ(player->controller->dealt.size(), 3u);
    int total = 0;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(player->controller->dealt[i].damage, rolls[i]) << "step " << i;
        total += rolls[i];
    }
    EXPECT_EQ(enemy->controller->health, 100 - total);
    EXPECT_EQ(enemy->controller->reactions,
              (std::vector<AttackName>{AttackName::React2, AttackName::React1, AttackName::React3}));
    EXPECT_TRUE(playerEvents.Saw("finished Tap"));
    // React3 staggers the enemy backward by its root motion.
    Run(0.5f);
    // Passing 0.95 from a start of 0.9 needs more than 0.05 of backward travel.
    EXPECT_GT(enemy->root->transform()->position().z, 0.95f);
}

TEST_F(TwoFighterSceneTest, AnEnemyAttackOnABlockingPlayerIsHalvedAndCostsStamina) {
    player->controller->blocking = true;
    enemy->manager->Play(AttackName::Tap, false);
    EXPECT_TRUE(enemyEvents.Saw("about Tap"));
    Run(0.7f);
    auto* blocker = player->As<TestPlayer>();
    ASSERT_EQ(enemy->controller->dealt.size(), 1u);
    const int rolled = enemy->controller->dealt[0].damage;
    // The attacker records the full roll while the blocker takes half, rounded up: a roll of 7
    // costs 4 health, and so does a roll of 8.
    const int taken = (rolled + 1) / 2;
    ASSERT_EQ(blocker->received.size(), 1u);
    EXPECT_EQ(blocker->received[0].Damage, taken);
    EXPECT_EQ(player->controller->health, 100 - taken);
    // Exactly one charge is expected, 3 plus the halved damage, so a roll of 7 charges 7. These
    // small whole numbers are exact as floats, so plain equality works.
    EXPECT_EQ(blocker->blockCharges, std::vector<float>{3.f + static_cast<float>(taken)});
    EXPECT_TRUE(player->manager->IsPlayingCombat()) << "the player reacts";
}

TEST_F(TwoFighterSceneTest, AHeavySkillKnocksTheEnemyDown) {
    player->manager->Play(AttackName::Skill_2, false);
    Run(0.7f);
    ASSERT_EQ(player->controller->dealt.size(), 1u);
    EXPECT_EQ(enemy->manager->CurrentCombatStance()->stanceName, AttackName::React4);
    // React4 must still be the current stance after the 0.7 seconds, with the enemy on the ground.
    EXPECT_TRUE(enemy->manager->IsGrounded());
}

} // namespace
