// Small shooter pieces: the third-person weapon's definition, the arms' team textures and
// the phone's auto fire.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "framework/settings/kv_GameData.h"
#include "engine/physics/Rigidbody.h"
#include "framework/match/kv_RoomBehaviour.h"
#include "player/kv_AutoWeaponFire.h"
#include "player/kv_Bullet.h"
#include "player/kv_ShooterParts.h"

namespace playertest {
namespace {

using ShooterParts = PlayerWorld;

TEST_F(ShooterParts, TheThirdPersonWeaponKnowsItsLocalWeaponsDefinition) {
    auto& e = engine::Engine::Get();
    auto* lonely = e.CreateGameObject("TpvRifle")->AddComponent<kv_NetworkGun>();
    // Without a LocalGun, Info() falls back to the definition of weapon 0 and logs the object's
    // name. This call has to come before the log check, since it is what produces the message.
    EXPECT_EQ(lonely->Info().Name, kv_GameData::Instance()->GetWeapon(0)->Name);
    EXPECT_TRUE(engine::Debug::CapturedContains("This tpv weapon: TpvRifle has not been defined!"));
    EXPECT_FALSE(lonely->HasLocalWeapon());

    auto* view = e.CreateGameObject("TpvClub")->AddComponent<kv_NetworkGun>();
    view->LocalGun = guns->GetGunOnListById(Club);
    EXPECT_TRUE(view->HasLocalWeapon());
    EXPECT_EQ(view->Info().Name, "Club");
    // Info() keeps the definition from its first call, so changing LocalGun afterwards has no
    // effect on it. Code that sets up such a weapon must assign LocalGun before anything asks for
    // Info().
    view->LocalGun = guns->GetGunOnListById(Axe);
    EXPECT_EQ(view->Info().Name, "Club") << "looked up once";
}

TEST(ArmsMaterial, EachMaterialShowsItsTeamsTexture) {
    kv_FPArmsMaterial arms;
    // The fields are the material, the texture for Team1, the texture for the other choice and the
    // texture now showing. The second entry starts with "Plain" showing, so that an unwanted
    // change would be noticed.
    arms.ArmsMaterials = {{"Arms", "Blue", "Red", ""}, {"", "Blue", "Red", "Plain"}};
    arms.SelectTeamMaterial(Team::Team1);
    EXPECT_EQ(arms.ArmsMaterials[0].mainTexture, "Blue");
    EXPECT_EQ(arms.ArmsMaterials[1].mainTexture, "Plain") << "an entry without a material is left alone";
    // Team::All takes the same texture as a team other than Team1 would be expected to show, so
    // the choice has a result for players without a side.
    arms.SelectTeamMaterial(Team::All);
    EXPECT_EQ(arms.ArmsMaterials[0].mainTexture, "Red");
    const kv_FPArmsMaterial::MaterialColor none;
    EXPECT_TRUE(none.material.empty());
}

class AutoFire : public PlayerWorld {
protected:
    void SetUp() override {
        // The base set-up has to run first, because it builds the world into which the objects
        // below are created.
        PlayerWorld::SetUp();
        auto& e = engine::Engine::Get();
        enemy = e.CreateGameObject("Enemy");
        enemy->tag = "AI";
        enemy->transform()->SetPosition({0, 0, 5});
        // The box is 1 deep and centred at z = 5, so a ray from the camera at the origin meets it
        // at 4.5. That lies beyond the 3 m of the knife case.
        enemy->AddComponent<engine::BoxCollider>()->size = {1, 2, 1};
        camera = e.CreateGameObject("Camera")->transform();
        bar = e.CreateGameObject("Bar");
        fire = e.CreateGameObject("AutoFire")->AddComponent<kv_AutoWeaponFire>();
        fire->PlayerCamera = camera;
        fire->BarUI = bar;
        fire->BarImage = bar->AddComponent<engine::Image>();
        fire->ActualGun.Type = GunType::Machinegun;
        // A few frames pass so that the component can start up, hide its bar and switch itself off
        // before a test looks at it.
        Run(0.1f);
    }
    // Calls Fire every frame for `seconds`; whether it fired on the last one.
    bool Hold(float seconds) {
        bool fired = false;
        // The small margin absorbs rounding in the summed steps: 0.5 s gives 25 frames of 0.02 s
        // and not 26. Time is stepped before Fire() is called, so each call sees a new frame.
        for (float t = 0.f; t < seconds - 1e-4f; t += 0.02f) {
            engine::Engine::Get().Step(0.02f);
            fired = fire->Fire();
        }
        return fired;
    }
    // A quarter turn about the vertical points the camera along x, while the enemy stands on z, so
    // the ray misses it.
    void AimAway() { camera->SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0))); }

    engine::GameObject* enemy = nullptr;
    engine::GameObject* bar = nullptr;
    engine::Transform* camera = nullptr;
    kv_AutoWeaponFire* fire = nullptr;
};

TEST_F(AutoFire, FiresOnceTheAimRestedOnAnEnemyAndKeepsTheBarBriefly) {
    EXPECT_FALSE(fire->enabled()) << "off with the setting off; its bar starts hidden";
    EXPECT_FALSE(bar->activeSelf());
    // The component is disabled here, yet Fire() still does its work when called directly. Half a
    // second fills the bar to 0.5, so a full wait is about one second.
    EXPECT_FALSE(Hold(0.5f));
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_NEAR(fire->BarImage->fillAmount, 0.5f, 0.03f);
    // The wait carries on from the previous hold: 0.5 s and 0.6 s make 1.1 s, just past the full
    // second. Firing also hides the bar.
    EXPECT_TRUE(Hold(0.6f));
    EXPECT_FALSE(bar->activeSelf());
    AimAway();
    EXPECT_FALSE(Hold(0.1f));
    EXPECT_TRUE(fire->HitSome) << "within 0.22 s of the last full bar";
    EXPECT_FLOAT_EQ(fire->waitTime, fire->WaitToFireTime);
    // Together with the 0.1 s before it, this makes 0.3 s since the aim left, past the 0.22 s of
    // grace, so the target flag, the wait and the bar all go back to zero.
    Hold(0.2f);
    EXPECT_FALSE(fire->HitSome);
    EXPECT_FLOAT_EQ(fire->waitTime, 0.f);
    EXPECT_FLOAT_EQ(fire->BarImage->fillAmount, 0.f);
}

TEST_F(AutoFire, RangeAndKindsThatNeverFire) {
    fire->ActualGun.Type = GunType::Knife; // 3 m: the enemy 5 m away is out of reach
    // 1.5 s is longer than the full wait of about one second, so a false result here comes from
    // the range and not from too short a hold.
    EXPECT_FALSE(Hold(1.5f));
    EXPECT_FALSE(fire->HitSome);
    fire->ActualGun.Type = GunType::Grenade;
    EXPECT_FALSE(Hold(1.5f));
    EXPECT_FALSE(fire->HitSome);
    enemy->tag = "Untagged";
    fire->ActualGun.Type = GunType::Sniper;
    EXPECT_FALSE(Hold(1.5f)) << "not an enemy's collider";
    // An unset camera must make Fire() return false, since there is nothing to cast the ray from.
    fire->PlayerCamera.reset();
    EXPECT_FALSE(fire->Fire());
}

} // namespace
} // namespace playertest

namespace playertest {
namespace {

using Velqo::Framework::Combat::BulletData;

class Shots : public PlayerWorld {
protected:
    engine::GameObject* Wall(const std::string& tag, glm::vec3 at) {
        auto* go = engine::Engine::Get().CreateGameObject("Wall");
        go->tag = tag;
        go->transform()->SetPosition(at);
        // At 0.5 deep, the near face lies 0.25 in front of the centre: a wall placed at z = 10 is
        // hit at 9.75.
        go->AddComponent<engine::BoxCollider>()->size = {4, 4, 0.5f};
        return go;
    }
    kv_Bullet* Bullet(float speed, float lifeTime) {
        auto* go = engine::Engine::Get().CreateGameObject("Bullet");
        auto* bullet = go->AddComponent<kv_Bullet>();
        BulletData data;
        data.Speed = speed;
        data.LifeTime = lifeTime;
        data.Damage = 20.f;
        // SetUp starts the bullet's five seconds, so a test has to count its time from the
        // creation of the bullet.
        bullet->SetUp(data);
        return bullet;
    }
};

TEST_F(Shots, ABulletDisablesItselfFiveSecondsAfterItsSetUpWhateverItsLifeTime) {
    kv_Bullet* bullet = Bullet(1.f, 100.f);
    EXPECT_TRUE(bullet->AIFrom.empty());
    EXPECT_EQ(bullet->AITeam, Team::All);
    // At speed 1 the bullet is near z = 4.9 by now. The next 0.2 s carries it to 5.1 s, over the
    // limit, even though its LifeTime says 100.
    Run(4.9f);
    EXPECT_TRUE(bullet->gameObject()->activeSelf());
    EXPECT_GT(bullet->transform()->position().z, 4.5f) << "it travels along its forward";
    Run(0.2f);
    EXPECT_FALSE(bullet->gameObject()->activeSelf());
    bullet->AISetUp("BOT Wren", 12, Team::Team2);
    EXPECT_EQ(bullet->AIFrom, "BOT Wren");
    EXPECT_EQ(bullet->ActorViewID, 12);
    EXPECT_EQ(bullet->AITeam, Team::Team2);
}

TEST_F(Shots, ABulletStopsAtWhatItHits) {
    Wall("Wood", {0, 0, 10});
    Run(0.1f);
    // At 100 units a second the bullet covers 2 units in 0.02 s, four times the wall's depth.
    // Stopping at the face therefore needs a check along the whole path, not just at the position
    // reached.
    kv_Bullet* bullet = Bullet(100.f, 1.f);
    Run(0.3f);
    EXPECT_FALSE(bullet->gameObject()->activeSelf());
    EXPECT_EQ(bullet->hitCount, 1);
    EXPECT_NEAR(bullet->transform()->position().z, 9.75f, 0.05f) << "at the wall's face";
    Wall("AI", {0, 0, 20});
    Run(0.1f);
    kv_Bullet* second = Bullet(100.f, 1.f);
    second->transform()->SetPosition({0, 0, 15});
    // The bullet keeps its next position in newPos apart from its transform, so both have to be
    // moved. With the transform alone, its flight would still be worked out from the old place, in
    // front of the first wall.
    second->newPos = {0, 0, 15};
    Run(0.2f);
    EXPECT_TRUE(engine::Debug::CapturedContains("ORVO actor has not been assigned"));
}

TEST_F(Shots, AProjectileBurstsOnItsTimerOrOnContact) {
    auto& e = engine::Engine::Get();
    auto* timed = e.CreateGameObject("Grenade")->AddComponent<kv_Projectile>();
    // The fuse time has to be in place before SetUp starts the projectile. This one has no
    // collider or body, so the timer is the one thing that can burst it.
    timed->TimeToExploit = 3;
    timed->explosion = "PointerPrefab";
    BulletData data;
    data.Damage = 50.f;
    data.WeaponID = 4;
    data.Speed = 0.f;
    timed->SetUp(data);
    timed->AISetUp(33, Team::Team1, "BOT Cato");
    // The projectile is destroyed when it bursts. A Ref turns false at that point, whereas the raw
    // pointer would be left dangling.
    engine::Ref<kv_Projectile> timedRef = timed;
    Run(2.9f);
    EXPECT_TRUE(timedRef);
    Run(0.2f);
    EXPECT_FALSE(timedRef) << "burst after 3 s";
    auto bursts = engine::FindObjectsOfType<kv_ProjectileBurst>();
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_FLOAT_EQ(bursts[0]->damage, 50.f);
    EXPECT_EQ(bursts[0]->WeaponID, 4);
    // The burst takes damage, weapon and thrower over from the projectile, because the projectile
    // is gone by the time the burst deals its damage.
    EXPECT_EQ(bursts[0]->ViewID, 33);
    EXPECT_EQ(bursts[0]->Owner, "BOT Cato");

    auto* ground = e.CreateGameObject("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    // One unit thick and centred at -0.5, so its upper face lies exactly at y = 0, two units below
    // the falling projectile.
    ground->AddComponent<engine::BoxCollider>()->size = {20, 1, 20};
    auto* go = e.CreateGameObject("Molotov");
    go->transform()->SetPosition({0, 2, 0});
    go->AddComponent<engine::SphereCollider>();
    // Contact needs both a collider and a body. The shared data has speed 0, so gravity alone
    // brings it down, which takes well under the two seconds allowed.
    go->AddComponent<engine::Rigidbody>();
    auto* fire = go->AddComponent<kv_Projectile>();
    fire->OnHit = true;
    fire->m_Type = ProjectileType::Molotov;
    fire->explosion = "PointerPrefab";
    fire->SetUp(data);
    engine::Ref<kv_Projectile> fireRef = fire;
    Run(2.f);
    EXPECT_FALSE(fireRef) << "burst on contact with the ground";
    bursts = engine::FindObjectsOfType<kv_ProjectileBurst>();
    ASSERT_EQ(bursts.size(), 2u);
    // The first burst is still in the scene, so the new one is the second found. Its type makes it
    // an area burst, and as AISetUp was not called, the local player is its owner.
    EXPECT_TRUE(bursts[1]->damageArea);
    EXPECT_EQ(bursts[1]->Owner, kv_RoomBehaviour::LocalName());
}

} // namespace
} // namespace playertest
