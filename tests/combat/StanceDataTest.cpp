/*
 * Checks the data side of combat in growing pieces: force and tilt vectors, dice totals, the
 * choice of an attack set at each start, lookup in a holder, and finally stances read from JSON.
 * The small types are built in memory and compared with tables of expected values. The rotation
 * tests show that a stance can be shared unchanged, because a separate runtime object per fighter
 * remembers which set was chosen. The loading tests write asset files into a data root made for
 * the test, load a holder by name and inspect the resulting objects or the captured error log.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "combat/AttackForce.h"
#include "combat/CombatStance.h"
#include "combat/CombatTestSupport.h"
#include "combat/CombatTypes.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/Resources.h"

namespace {

using namespace combattest;
using FD = AttackForce::ForceDirection;
using TD = AttackForce::TiltDirection;

// Diagonals stay unnormalised: forward (0, 0, 1) plus right (1, 0, 0) gives (1, 0, 1), which is
// about 1.41 long. The value 42 matches none of the eight directions and falls back to (0, 0, -1).
// All components are small whole numbers, so exact float comparison works.
TEST(AttackForceTest, DirectionsAreSumsOfUnitAxesAndUndefinedPushesBackward) {
    const struct {
        FD direction;
        glm::vec3 vector;
    } rows[] = {
        {FD::Forward, {0, 0, 1}},        {FD::Forward_Right, {1, 0, 1}}, {FD::Right, {1, 0, 0}},
        {FD::Backward_Right, {1, 0, -1}}, {FD::Backward, {0, 0, -1}},     {FD::Backward_Left, {-1, 0, -1}},
        {FD::Left, {-1, 0, 0}},          {FD::Forward_Left, {-1, 0, 1}}, {static_cast<FD>(42), {0, 0, -1}},
    };
    for (const auto& row : rows) {
        AttackForce force;
        force.forceDirection = row.direction;
        EXPECT_EQ(force.forceDirec(), row.vector) << static_cast<int>(row.direction);
    }
    EXPECT_EQ(AttackForce().magnitude, 40.f);
}

// An unknown tilt such as 9 adds nothing, unlike an unknown direction, which still pushes
// backward.
TEST(AttackForceTest, Tilts) {
    const struct {
        TD tilt;
        glm::vec3 vector;
    } rows[] = {{TD::None, {0, 0, 0}}, {TD::Upward, {0, 1, 0}}, {TD::Downward, {0, -1, 0}}, {static_cast<TD>(9), {0, 0, 0}}};
    for (const auto& row : rows) {
        AttackForce force;
        force.tiltDirection = row.tilt;
        EXPECT_EQ(force.tiltDirec(), row.vector) << static_cast<int>(row.tilt);
    }
}

// The lowest total is rolls * minRange and the highest is rolls * (maxRange - 1): three rolls over
// [4, 7) give 3 * 4 = 12 up to 3 * 6 = 18. A roll count of zero or below gives 0 whatever the
// range.
TEST(DamageDiceTest, RollsTheSumOfDrawsWithTheTopExcluded) {
    // A fixed seed makes the random draws the same on each run.
    engine::Random::InitState(11);
    const struct {
        int rolls, minRange, maxRange;
        int lowest, highest;
    } rows[] = {
        {4, 1, 2, 4, 4},   // every draw is 1
        {3, 4, 7, 12, 18}, // 4..6 three times
        {1, 3, 4, 3, 3},
        {0, 4, 7, 0, 0},
        {-2, 4, 7, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.rolls) + " x [" + std::to_string(row.minRange) + ", " +
                     std::to_string(row.maxRange) + ")");
        AttackDamageDice dice;
        dice.maxDiceRoll = row.rolls;
        dice.minRange = row.minRange;
        dice.maxRange = row.maxRange;
        std::set<int> seen;
        // The rarest total, 12 or 18 from three dice, has a chance of 1 in 27 per call, so 2000
        // calls practically cannot miss it.
        for (int i = 0; i < 2000; ++i) seen.insert(dice.GetCalculateDamage());
        // The set is ordered, so its first element is the smallest total and its last the largest.
        EXPECT_EQ(*seen.begin(), row.lowest);
        EXPECT_EQ(*seen.rbegin(), row.highest);
        EXPECT_EQ(seen.size(), static_cast<size_t>(row.highest - row.lowest + 1)); // every total occurs
    }
    EXPECT_EQ(AttackDamageDice().GetDefaultDamage(), 5);
}

// Plays step 0 `starts` times and returns the index of the set chosen each time.
std::vector<size_t> SetsChosen(const CombatAttackStance& stance, CombatStanceRuntime& runtime, int starts) {
    // Asking for step 0 is what makes the stance choose a set and store it in the runtime, so the
    // returned step can be ignored. The runtime carries over between calls, which lets a test
    // continue a rotation.
    std::vector<size_t> out;
    for (int i = 0; i < starts; ++i) {
        stance.GetAnimation(0, runtime);
        // currentSet points into the stance's own vector, so the distance from its first element
        // is the set's index. This needs a stance with at least one set.
        out.push_back(static_cast<size_t>(runtime.currentSet - stance.attackSet.data()));
    }
    return out;
}

// Set s holds a single one-second step whose clip is named "S" plus s, so a clip name tells which
// set a step came from.
std::shared_ptr<CombatAttackStance> StanceWithSets(int sets) {
    std::vector<std::vector<AttackAnimationData>> steps(static_cast<size_t>(sets));
    for (int s = 0; s < sets; ++s) steps[static_cast<size_t>(s)].push_back(AttackStep(MakeClip("S" + std::to_string(s), 1.f)));
    return MakeAttack(AttackName::Tap, steps);
}

TEST(AttackSetRotation, OneSetRepeatsTwoAlternateMoreNeverRepeatTwiceInARow) {
    engine::Random::InitState(3);
    {
        auto stance = StanceWithSets(1);
        auto runtime = stance->NewRuntime();
        EXPECT_EQ(SetsChosen(*stance, runtime, 5), (std::vector<size_t>{0, 0, 0, 0, 0}));
    }
    {
        auto stance = StanceWithSets(2);
        auto runtime = stance->NewRuntime();
        // The designer's first set is not played on the first start.
        EXPECT_EQ(SetsChosen(*stance, runtime, 5), (std::vector<size_t>{1, 0, 1, 0, 1}));
    }
    // From three sets on the order is random, so only its properties are checked: the first start
    // avoids set 0, no set follows itself, and each set turns up within 200 starts.
    for (int sets : {3, 4}) {
        auto stance = StanceWithSets(sets);
        auto runtime = stance->NewRuntime();
        const auto chosen = SetsChosen(*stance, runtime, 200);
        EXPECT_NE(chosen.front(), 0u);
        std::set<size_t> distinct(chosen.begin(), chosen.end());
        EXPECT_EQ(distinct.size(), static_cast<size_t>(sets));
        for (size_t i = 1; i < chosen.size(); ++i) ASSERT_NE(chosen[i], chosen[i - 1]) << "start " << i;
    }
}

// The first fighter stops on set 1 after three starts. If the position were kept in the stance,
// the second fighter would begin with 0 instead of 1.
TEST(AttackSetRotation, EachFighterRotatesItsOwnOrder) {
    // The stance asset is shared; one fighter's starts must not make another repeat a set.
    auto stance = StanceWithSets(2);
    auto first = stance->NewRuntime();
    auto second = stance->NewRuntime();
    EXPECT_EQ(SetsChosen(*stance, first, 3), (std::vector<size_t>{1, 0, 1}));
    EXPECT_EQ(SetsChosen(*stance, second, 2), (std::vector<size_t>{1, 0}));
    // The first fighter goes on from its own last set, 1, so 0 comes next despite the two starts
    // made by the second.
    EXPECT_EQ(SetsChosen(*stance, first, 1), (std::vector<size_t>{0}));
    EXPECT_EQ(stance->attackSet[0].animations[0].animationClip->name, "S0"); // the asset itself is untouched
}

TEST(AttackSetRotation, StepsBeyondTheChosenSetAndStancesWithoutSetsGiveNothing) {
    // With no sets there is nothing to choose from, and the caller gets a null step and a length
    // of 0.
    auto empty = MakeAttack(AttackName::Tap, {});
    auto runtime = empty->NewRuntime();
    EXPECT_EQ(empty->GetAnimation(0, runtime), nullptr);
    EXPECT_EQ(empty->Length(runtime), 0);

    auto stance = StanceWithSets(1);
    auto own = stance->NewRuntime();
    // Step 0 has to be asked for first, because that call chooses the set that the two lookups
    // below read from.
    EXPECT_NE(stance->GetAnimation(0, own), nullptr);
    EXPECT_EQ(stance->GetAnimation(1, own), nullptr);
    EXPECT_EQ(stance->GetReaction(0, own), AttackName::React1);
}

TEST(StanceHolderTest, FindsTheFirstStanceOfAName) {
    auto tap = MakeAttack(AttackName::Tap, {});
    auto secondTap = MakeAttack(AttackName::Tap, {});
    auto react = MakeReaction(AttackName::React1, {});
    auto holder = MakeHolder({tap, react, secondTap});
    // Shared pointers compare by address, so this tells the first Tap from the second although
    // both carry the same name.
    EXPECT_EQ(holder->GetCombatStance(AttackName::Tap), tap);
    EXPECT_EQ(holder->GetCombatStance(AttackName::React1), react);
    EXPECT_EQ(holder->GetCombatStance(AttackName::Skill_1), nullptr);
}

// Gives each test an empty error log, the registered combat types and a data root that already
// holds a clip "Good" and dice "D". Tests add their own stances and holders on top.
class StanceLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::ClearCapture();
        Velqo::Framework::Combat::RegisterCombatTypes();
        root = std::make_unique<DataRoot>();
        root->Write("animation/clips/Good.json", R"({"length": 0.5})");
        // One roll over [2, 3) can only give 2.
        root->Write("dice/D.json", R"({"maxDiceRoll": 1, "minRange": 2, "maxRange": 3})");
    }
    void TearDown() override { root.reset(); }

    // Keeps errors only, so warnings and plain log lines do not affect the checks.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& e : engine::Debug::Captured())
            if (e.type == engine::LogType::Error) out.push_back(e.message);
        return out;
    }
    // Matches a part of the message, so a test need not spell out the whole text.
    bool Reported(const std::string& fragment) const {
        for (const auto& e : Errors())
            if (e.find(fragment) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<DataRoot> root;
};

// Assets refer to each other by bare name: "A" in a holder is stances/A.json, "Good" is
// animation/clips/Good.json and "D" is dice/D.json. One attack and one reaction pass through the
// whole chain, and the fields are then read back.
TEST_F(StanceLoadingTest, AGoodHolderLoadsItsStancesSharedAndWithoutErrors) {
    root->Write("stances/A.json", R"({"type": "CombatAttackStance", "stanceName": "Skill_1", "IsAnimationQueue": true,
        "staminaCost": 4, "damageDice": "D", "damage": 3,
        "attackSet": [{"animations": [{"animationClip": "Good", "opponentReaction": "React2", "normalizedEndTime": 0.5,
                                       "attackForce": {"forceDirection": "Left", "magnitude": 12}}]}]})");
    root->Write("stances/R.json", R"({"type": "CombatReactStance", "stanceName": "React2", "isGrounded": true,
        "animations": [{"animationClip": "Good", "applyRootMotion": true}]})");
    root->Write("H1.json", R"({"stances": ["A", "R"]})");
    root->Write("H2.json", R"({"stances": ["R"]})");

    auto h1 = engine::Resources::Load<CombatStanceHolder>("H1");
    auto h2 = engine::Resources::Load<CombatStanceHolder>("H2");
    ASSERT_TRUE(h1 && h2);
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    ASSERT_EQ(h1->stances.size(), 2u);
    // The holder returns the common stance interface, so the cast also proves that "type" in the
    // JSON picked the right class. The raw pointer stays valid while h1 holds the stance.
    auto* attack = dynamic_cast<const CombatAttackStance*>(h1->GetCombatStance(AttackName::Skill_1).get());
    ASSERT_NE(attack, nullptr);
    EXPECT_TRUE(attack->IsAnimationQueue);
    EXPECT_EQ(attack->staminaCost, 4.f);
    EXPECT_EQ(attack->damage, 3);
    ASSERT_NE(attack->damageDice, nullptr);
    EXPECT_EQ(attack->damageDice->maxRange, 3);
    const auto& step = attack->attackSet.at(0).animations.at(0);
    EXPECT_EQ(step.opponentReaction, AttackName::React2);
    EXPECT_EQ(step.attackForce.forceDirection, AttackForce::ForceDirection::Left);
    EXPECT_EQ(step.attackForce.magnitude, 12.f);
    ASSERT_NE(step.animationClip, nullptr);
    EXPECT_EQ(step.animationClip->length, 0.5f);
    // Every holder listing a stance asset shares the one object.
    EXPECT_EQ(h1->GetCombatStance(AttackName::React2), h2->GetCombatStance(AttackName::React2));
    auto* react = dynamic_cast<const CombatReactStance*>(h2->GetCombatStance(AttackName::React2).get());
    ASSERT_NE(react, nullptr);
    EXPECT_TRUE(react->isGrounded);
    EXPECT_TRUE(react->animations.at(0).applyRootMotion);
}

// Each row has a single defect and the part of the message that must name it. Set and step numbers
// in the messages count from 0.
TEST_F(StanceLoadingTest, BadDesignerDataIsReportedWhenTheHolderLoads) {
    const struct {
        const char* stance;
        const char* json;
        const char* report;
    } rows[] = {
        {"NoSets", R"({"type": "CombatAttackStance", "stanceName": "Tap", "damageDice": "D", "attackSet": []})",
         "stance 'NoSets' (Tap) has no attack set"},
        {"EmptySet", R"({"type": "CombatAttackStance", "stanceName": "Tap", "damageDice": "D",
                         "attackSet": [{"animations": []}]})",
         "stance 'EmptySet' (Tap) attack set 0 has no steps"},
        {"NoClip", R"({"type": "CombatAttackStance", "stanceName": "Tap", "damageDice": "D",
                       "attackSet": [{"animations": [{"opponentReaction": "React1"}]}]})",
         "stance 'NoClip' (Tap) attack set 0 step 0 has no clip"},
        {"NoVariant", R"({"type": "CombatAttackStance", "stanceName": "Tap", "damageDice": "D",
                          "attackSet": [{"animations": [{"animationClip": "Good", "opponentReaction": "Skill_1"}]}]})",
         "opponent reaction 'Skill_1' has no '_weapon' variant"},
        {"NoDice", R"({"type": "CombatAttackStance", "stanceName": "Tap",
                       "attackSet": [{"animations": [{"animationClip": "Good"}]}]})",
         "stance 'NoDice' (Tap) has no damage dice"},
        {"NoSteps", R"({"type": "CombatReactStance", "stanceName": "React1", "animations": []})",
         "stance 'NoSteps' (React1) has no steps"},
        {"Unknown", R"({"type": "Stance", "stanceName": "React1"})", "'type' must be"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stance);
        // Without this, an error from an earlier row could satisfy the checks of this one.
        engine::Debug::ClearCapture();
        root->Write(std::string("stances/") + row.stance + ".json", row.json);
        // Builds a holder listing just this stance, for example {"stances": ["NoSets"]}. Its file
        // name differs per row, so the file named in the error belongs to this row.
        root->Write(std::string("Holder_") + row.stance + ".json", std::string(R"({"stances": [")") + row.stance + "\"]}");
        auto holder = engine::Resources::Load<CombatStanceHolder>(std::string("Holder_") + row.stance);
        ASSERT_NE(holder, nullptr); // the asset still loads
        EXPECT_TRUE(Reported(row.report)) << (Errors().empty() ? "no error" : Errors().front());
        EXPECT_TRUE(Reported(std::string("Holder_") + row.stance + ".json")) << "names the holder's file";
    }
}

// The message names the clip's file and field, not the stance that uses it, and the holder still
// loads.
TEST_F(StanceLoadingTest, AClipOfLengthZeroIsReportedByTheClipLoader) {
    root->Write("animation/clips/Zero.json", R"({"length": 0})");
    root->Write("stances/Z.json", R"({"type": "CombatReactStance", "stanceName": "React1",
        "animations": [{"animationClip": "Zero"}]})");
    root->Write("HZ.json", R"({"stances": ["Z"]})");
    ASSERT_NE(engine::Resources::Load<CombatStanceHolder>("HZ"), nullptr);
    EXPECT_TRUE(Reported("Zero.json: field 'length': must be above 0 seconds"));
}

} // namespace
