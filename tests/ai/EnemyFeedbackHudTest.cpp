// What the enemy's health shows and sounds when it is hit and killed: the floating damage
// number, the damage and death grunts, the crosshair's hit marker and the kill-feed entry;
// and that a level without those pieces takes the same hits without them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIRegistration.h"
#include "ai/EnemyHooks.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/media/Audio.h"
#include "engine/ui/Graphic.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/match/kv_GameManager.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "framework/settings/PropertiesKeys.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetPlayer.h"
#include "platform/network/NetRoom.h"
#include "platform/network/NetworkClient.h"
#include "player/GruntSoundLib.h"

namespace fs = std::filesystem;

namespace {

constexpr float kStep = 1.f / 64.f;
constexpr int kLocalView = 0; // the game manager's LocalPlayerViewID in these scenes
// No object in these scenes carries this id, so a hit from it stands for an attacker who cannot be
// looked up.
constexpr int kOtherView = 77;

// Records kill messages and the icon names asked for, so a test can check both the message and how
// its weapon number was found.
class TestKillFeed : public engine::Component, public IEnemyKillFeed {
public:
    struct Entry {
        std::string killer, killed;
        int gunId = 0;
        Team team = Team::None;
        bool headShot = false;
    };
    std::vector<Entry> entries;
    std::vector<std::string> iconQueries;
    int GetCustomIconIndex(const std::string& name) const override {
        // The interface declares the query const, yet the test needs a record of it. The cast is
        // well defined because the component itself is not a const object.
        const_cast<TestKillFeed*>(this)->iconQueries.push_back(name);
        // Two different indices let the tests see which name was asked for: "Fall" ends up as gun
        // id -4, other names as -2.
        return name == "Fall" ? 4 : 2;
    }
    void SendKillMessage(const std::string& killer, const std::string& killed, int gunId, Team team, bool headShot) override {
        entries.push_back({killer, killed, gunId, team, headShot});
    }
};

class TestHitMarker : public engine::Component, public ICrosshair {
public:
    int hits = 0;
    void OnHit() override { ++hits; }
};

class EnemyFeedbackHud : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        RegisterAITypes();
        engine::Random::InitState(5);
        kv_GameData::Unload();
        ASSERT_TRUE(kv_GameData::Instance()); // loaded from the repository's data before the root moves
        engine::Engine::Get().CreateScene("FeedbackHud", 0);
        platform::NetworkClient::SetOfflineMode(true);
        ASSERT_TRUE(platform::NetworkClient::CreateRoom("Offline Room"));
        platform::NetworkClient::CurrentRoom()->SetCustomProperties({{PropertiesKeys::GameModeKey, std::string("BRAWLER")}});
        platform::NetworkClient::LocalPlayer()->SetCustomProperties({{PropertiesKeys::TeamKey, std::string("Team1")}});
        kv_GameManager::LocalPlayerViewID = kLocalView;
        // A data root of this test's own for the damage number's template.
        static int serial = 0;
        // The process id keeps test processes running side by side apart, and the serial keeps the
        // tests of one process apart; the first folder ends in "-1".
        root_ = fs::temp_directory_path() /
                ("brawler-ai-hud-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(root_ / "templates");
        // The text sits on a child and not on the root, so the code that fills in the number has
        // to search below the template's root.
        std::ofstream(root_ / "templates" / "DamageNumber_Test.json") << R"({
          "name": "DamageNumber_Test",
          "children": [{"name": "Label", "components": [{"type": "Text"}]}]
        })";
        engine::Resources::SetDataRoot(root_.string());
        engine::Engine::Get().CreateGameObject("AIManager")->AddComponent<kv_AIMananger>();
    }
    void TearDown() override {
        // The scene goes first, while its data folder still exists. Then the default root returns
        // for later tests, and the unload drops changes made to the shared game data, such as the
        // weapon one test adds.
        engine::Engine::Reset();
        engine::Resources::SetDataRoot(engine::Resources::DefaultDataRoot());
        // With an error code, remove_all reports a failed deletion instead of throwing, so a
        // leftover folder does not fail the test.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        kv_GameData::Unload();
    }

    // An enemy with its health and agent, as the roster knows it.
    kv_AIShooterHealth* Enemy(int health = 100, glm::vec3 at = {2.f, 0.f, 3.f}) {
        auto* go = engine::Engine::Get().CreateGameObject("Enemy");
        go->transform()->SetPosition(at);
        auto* h = go->AddComponent<kv_AIShooterHealth>();
        auto* agent = go->AddComponent<kv_AIShooterAgent>();
        agent->SetAIName("Bot_" + std::to_string(count_++));
        // There is no template to link the two, so each gets its reference to the other by hand.
        // The death path needs the agent, and the kill feed takes the victim's name from it.
        agent->AIHealth = h;
        h->Agent = agent;
        h->OverrideHealthInitially(health);
        if (kv_AIMananger* roster = kv_AIMananger::Instance()) roster->Register(agent);
        return h;
    }
    // Takes the path of a player's hit: the flag after the attacker is false, while a bot's hit
    // passes true there. The default attacker is the local player.
    static void Hit(kv_AIShooterHealth* h, int damage, const std::string& weapon = "Arms", int attacker = kLocalView) {
        h->DoDamage(damage, weapon, glm::vec3(0.f), attacker, false, Team::Team1, false, 0, AttackName::None);
    }
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Step(kStep);
    }
    // Sounds played at a point (their sources' objects), oldest first.
    static std::vector<engine::AudioSource*> PointSounds() {
        std::vector<engine::AudioSource*> out;
        // One-shot sounds are told apart from other audio sources by their object's name.
        for (auto* s : engine::FindObjectsOfType<engine::AudioSource>())
            if (s->gameObject()->name == "One shot audio") out.push_back(s);
        return out;
    }

    fs::path root_;
    int count_ = 0;
};

// ------------------------------------------------------------------ damage number

TEST_F(EnemyFeedbackHud, TheDamageNumberIsColouredByTheHitAndFacesTheCamera) {
    auto* camera = engine::Engine::Get().CreateGameObject("Camera");
    camera->tag = "MainCamera";
    // The camera is turned on two axes, so a number left unrotated would fail the rotation check.
    camera->transform()->SetRotation(engine::EulerToQuat({10.f, 30.f, 0.f}));
    kv_AIShooterHealth* h = Enemy();
    h->DamagePopUp = "DamageNumber_Test";
    auto* target = engine::Engine::Get().CreateGameObject("DamageTarget");
    target->transform()->SetParent(h->transform(), false);
    target->transform()->localPosition = {0.f, 2.f, 0.f};
    h->DamageTarget = target->transform();
    // The values sit round the band edges: 13 is just below the yellow band, 15 inside it, and 18
    // just above it. Together they take 46 of the 100 health, so the enemy lives through the loop.
    const struct {
        int damage;
        engine::Color colour;
    } cases[] = {{15, kv_AIShooterHealth::DamageColor(14)}, {18, {1.f, 0.f, 0.f, 1.f}}, {13, engine::Color::white()}};
    EXPECT_EQ(kv_AIShooterHealth::DamageColor(17), kv_AIShooterHealth::DamageColor(14)) << "yellow from 14 to 17";
    EXPECT_NE(kv_AIShooterHealth::DamageColor(14), engine::Color::white());
    EXPECT_NE(kv_AIShooterHealth::DamageColor(14), kv_AIShooterHealth::DamageColor(18));
    for (const auto& c : cases) {
        // Counted anew for each hit because the damage target is a child as well and earlier
        // numbers are still there: no frame runs inside the loop.
        const size_t before = h->transform()->children().size();
        Hit(h, c.damage);
        ASSERT_EQ(h->transform()->children().size(), before + 1) << c.damage << ": a child of the health's object";
        engine::Transform* popUp = h->transform()->children().back();
        EXPECT_EQ(popUp->gameObject()->name, "DamageNumber_Test(Clone)");
        EXPECT_NEAR(glm::distance(popUp->position(), target->transform()->position()), 0.f, 1e-4f);
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(popUp->rotation(), camera->transform()->rotation())), 1.f, 1e-4f);
        auto* text = popUp->gameObject()->GetComponentInChildren<engine::Text>(true);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, std::to_string(c.damage));
        EXPECT_EQ(text->color, c.colour) << c.damage;
    }
}

TEST_F(EnemyFeedbackHud, WithoutATemplateOrATargetTheHitStillLands) {
    kv_AIShooterHealth* h = Enemy();
    Hit(h, 10);
    EXPECT_TRUE(h->transform()->children().empty()) << "no template: no number";
    h->DamagePopUp = "DamageNumber_Test"; // no target, no camera: at the enemy, unrotated
    Hit(h, 10);
    ASSERT_EQ(h->transform()->children().size(), 1u);
    EXPECT_NEAR(glm::distance(h->transform()->children()[0]->position(), h->transform()->position()), 0.f, 1e-4f);
    h->DamagePopUp = "NoSuchTemplate_Test";
    Hit(h, 10);
    // Three hits of 10 leave 70 of 100: a template name that cannot be found costs the number and
    // not the damage.
    EXPECT_EQ(h->Health, 70);
}

// ------------------------------------------------------------------ grunts

TEST_F(EnemyFeedbackHud, AHitGruntsAndTheKillingBlowPlaysOnlyTheDeathGrunt) {
    auto lib = std::make_shared<GruntSoundLib>();
    // The two clips have different names, so the test can tell which list a sound was taken from.
    // Both are over within the 1.2 s run at the end.
    lib->TakeDamageGrunts = {{"ugh", 0.5f}};
    lib->PlayerDeathGrunts = {{"aargh", 1.f}};
    // Three hits of 10 bring 30 health to exactly 0, so the third is the killing blow.
    kv_AIShooterHealth* h = Enemy(30);
    h->gruntSoundLib = lib;
    Hit(h, 10);
    auto sounds = PointSounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]->clip.name, "ugh");
    EXPECT_TRUE(sounds[0]->isPlaying());
    EXPECT_FLOAT_EQ(sounds[0]->volume, 1.f);
    EXPECT_EQ(sounds[0]->transform()->position(), h->transform()->position());
    Hit(h, 10, "Arms", kOtherView); // an attacker nobody knows still makes it grunt
    EXPECT_EQ(PointSounds().size(), 2u);

    // The count rises by one, from 2 to 3, and the newest clip is the death grunt: the blow that
    // kills adds no damage grunt.
    Hit(h, 10);
    sounds = PointSounds();
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[2]->clip.name, "aargh");
    EXPECT_TRUE(h->Agent->death);
    engine::Engine::Get().Run(1.2f, kStep);
    EXPECT_TRUE(PointSounds().empty()) << "each sound's object goes when its clip ends";
}

TEST_F(EnemyFeedbackHud, WithoutAGruntLibraryOrClipsNothingSounds) {
    // This enemy has no library at all, the next one a library with empty lists. Two hits of 10 on
    // 20 health take each through both the damage and the death case.
    kv_AIShooterHealth* silent = Enemy(20);
    Hit(silent, 10);
    Hit(silent, 10);
    kv_AIShooterHealth* empty = Enemy(20);
    empty->gruntSoundLib = std::make_shared<GruntSoundLib>();
    Hit(empty, 10);
    Hit(empty, 10);
    EXPECT_TRUE(PointSounds().empty());
    EXPECT_TRUE(silent->Agent->death && empty->Agent->death);
}

// ------------------------------------------------------------------ hit marker and kill feed

TEST_F(EnemyFeedbackHud, OnlyThePlayersOwnHitsShowTheHitMarker) {
    auto* marker = engine::Engine::Get().CreateGameObject("Crosshair")->AddComponent<TestHitMarker>();
    // The two hits of 10 leave 30, so the hit of 100 kills and the last one meets a dead enemy.
    kv_AIShooterHealth* h = Enemy(50);
    Hit(h, 10);
    EXPECT_EQ(marker->hits, 1);
    Hit(h, 10, "Arms", kOtherView);
    EXPECT_EQ(marker->hits, 1);
    Hit(h, 100); // the killing blow is a hit too
    EXPECT_EQ(marker->hits, 2);
    Hit(h, 10);
    EXPECT_EQ(marker->hits, 2) << "nothing for a body";
}

TEST_F(EnemyFeedbackHud, TheKillFeedNamesKillerVictimWeaponAndTeam) {
    kv_GameData* data = kv_GameData::Instance();
    kv_GunInfo club;
    club.Name = "TestClub";
    // The weapon is added to the loaded game data so that its name resolves to an id; the other
    // two names in the table are not looked up as weapons but as icons.
    data->AllWeapons.push_back(club);
    const int clubId = data->GetWeaponID("TestClub");
    auto* feed = engine::Engine::Get().CreateGameObject("KillFeed")->AddComponent<TestKillFeed>();
    // A known weapon sends its own id and asks for no icon. Other names send the icon index
    // negated: "cmd:Fall" drops its prefix, asks for "Fall", gets 4 and sends -4.
    const struct {
        const char* weapon;
        int gunId;
        const char* icon; // custom icon asked for, "" for none
    } cases[] = {{"TestClub", clubId, ""}, {"cmd:Fall", -4, "Fall"}, {"Arms", -2, "Arms"}};
    for (const auto& c : cases) {
        feed->iconQueries.clear();
        kv_AIShooterHealth* h = Enemy(10);
        Hit(h, 10, c.weapon);
        ASSERT_FALSE(feed->entries.empty()) << c.weapon;
        const auto& e = feed->entries.back();
        EXPECT_EQ(e.killer, kv_RoomBehaviour::LocalName());
        EXPECT_EQ(e.killed, h->Agent->AIName());
        EXPECT_EQ(e.gunId, c.gunId) << c.weapon;
        EXPECT_EQ(e.team, Team::Team1);
        EXPECT_FALSE(e.headShot);
        EXPECT_EQ(feed->iconQueries, std::string(c.icon).empty() ? std::vector<std::string>{}
                                                                 : std::vector<std::string>{c.icon});
    }
    // Three kills gave three entries, so each kill sent one message; inside the loop only the last
    // entry was looked at.
    EXPECT_EQ(feed->entries.size(), 3u);
    kv_AIShooterHealth* h = Enemy(10);
    Hit(h, 10, "Arms", kOtherView);
    EXPECT_EQ(feed->entries.size(), 3u) << "not the local player's kill";
    h = Enemy(10);
    // The true after the attacker marks the hit as a bot's, although the view id is the local
    // player's. The id alone does not produce a feed entry.
    h->DoDamage(10, "Arms", glm::vec3(0.f), kLocalView, true, Team::Team1, false, 0, AttackName::None);
    EXPECT_EQ(feed->entries.size(), 3u) << "a bot's kill is the kit's other branch";
}

TEST_F(EnemyFeedbackHud, ALevelWithoutHudPiecesTakesTheKillTheSame) {
    std::vector<KillInfo> kills;
    // The event is static and outlives the test, while the callback captures a local vector by
    // reference. It has to be removed before the test returns, or a later kill would write to a
    // dead vector.
    Velqo::Framework::Events::Callback<const KillInfo&> onKill{[&](const KillInfo& k) { kills.push_back(k); }};
    kv_EventHandler::onLocalKill.Add(onKill);
    kv_AIShooterHealth* h = Enemy(10);
    // 25 damage on 10 health still gives one kill, not more.
    Hit(h, 25, "cmd:Fall");
    kv_EventHandler::onLocalKill.Remove(onKill);
    EXPECT_TRUE(h->Agent->death);
    ASSERT_EQ(kills.size(), 1u);
    // The kill event keeps the "cmd:" prefix, which the kill feed's icon query strips.
    EXPECT_EQ(kills[0].KillMethod, "cmd:Fall");
}

} // namespace
