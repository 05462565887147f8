// The enemy's weapon holder and the weapon a killed enemy drops.
#include <gtest/gtest.h>

#include <set>

#include <glm/geometric.hpp>

#include "ai/AiWeaponDrop.h"
#include "ai/kv_AIWeapon.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSources.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/kv_GameData.h"
#include "player/PlayerTypes.h"
#include "player/kv_GunPickUp.h"

namespace {

// Each test builds a small scene, makes an enemy from a list of weapon ids and reads back what its
// holder chose and what its drop component left behind. MakeEnemy fills the list while the object
// is inactive, activates it and steps one frame, so the tests meet a choice already made. The drop
// tests then fire a kill event carrying the enemy's name and look at the drop component and the
// pickups in the scene. The fixture's pointers follow the latest enemy made.
constexpr int kClub = 8, kAxe = 9, kPipe = 10, kHands = 5;

class EnemyWeapons : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::RegisterPhysicsTypes();
        engine::RegisterNavigationTypes();
        RegisterPlayerTypes();
        engine::Engine::Get().CreateScene("Weapons", 0);
        data = kv_GameData::Instance();
        ASSERT_NE(data, nullptr);
        // The list is edited on the shared settings instance, so TearDown unloads it to keep one
        // test's list from leaking into the next.
        data->AiDroppableWeaponsOnDeath = {GunType::Danda, GunType::Axe, GunType::Pipe};
    }
    void TearDown() override {
        kv_GameData::Unload();
        engine::Engine::Reset();
    }

    // An enemy whose holder lists the given weapons, each with a model unless its id is bare hands.
    kv_AIShooterWeapon* MakeEnemy(const std::vector<int>& ids, glm::vec3 at = {}) {
        enemy = engine::Engine::Get().CreateGameObject("Enemy_1");
        enemy->transform()->SetPosition(at);
        models.clear();
        std::vector<kv_AIShooterWeapon::AIWeapon> list;
        for (int id : ids) {
            kv_AIShooterWeapon::AIWeapon w;
            w.GunID = id;
            // Every id must exist in the game data, as the lookup is dereferenced unchecked.
            w.Name = data->GetWeapon(id)->Name;
            // Bare hands add nothing to models, so its indices can lag behind the holder's: for
            // {kHands, kClub} the club is entry 1 of the list but models[0].
            if (id != kHands) {
                auto* model = engine::Engine::Get().CreateGameObject(w.Name);
                model->transform()->SetParent(enemy->transform());
                w.WeaponObject = model;
                models.push_back(model);
            }
            list.push_back(w);
        }
        // Fields first, then the component starts, as a template would have it.
        enemy->SetActive(false);
        auto* holder = enemy->AddComponent<kv_AIShooterWeapon>();
        holder->m_AIWeapons = list;
        drop = enemy->AddComponent<AiWeaponDrop>();
        enemy->SetActive(true);
        engine::Engine::Get().Step(1.f / 60.f);
        return holder;
    }

    kv_GameData* data = nullptr;
    engine::GameObject* enemy = nullptr;
    AiWeaponDrop* drop = nullptr;
    std::vector<engine::GameObject*> models;
};

TEST_F(EnemyWeapons, CarriesOneOfItsWeaponsAndShowsOnlyThatModel) {
    const GunType kinds[] = {GunType::Danda, GunType::Axe, GunType::Pipe};
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // The seed must be set before MakeEnemy, because the weapon is picked while the enemy
        // starts. Fixed seeds 1 to 12 make the picks repeatable.
        engine::Random::InitState(seed);
        kv_AIShooterWeapon* holder = MakeEnemy({kClub, kAxe, kPipe});
        // The range is asserted first because WeaponID indexes both kinds and models below.
        ASSERT_GE(holder->WeaponID, 0);
        ASSERT_LT(holder->WeaponID, 3);
        seen.insert(holder->WeaponID);
        EXPECT_EQ(holder->CurrentWeaponType(), kinds[holder->WeaponID]);
        EXPECT_EQ(holder->CurrentWeaponObject(), models[static_cast<size_t>(holder->WeaponID)]);
        for (size_t i = 0; i < models.size(); ++i)
            EXPECT_EQ(models[i]->activeSelf(), static_cast<int>(i) == holder->WeaponID);
        EXPECT_EQ(holder->bullets, 30);
        engine::Engine::Get().DestroyImmediate(enemy);
    }
    EXPECT_EQ(seen.size(), 3u) << "every weapon of the list comes up";
}

TEST_F(EnemyWeapons, BareHandsEntryWithoutModelAndAnEmptyList) {
    kv_AIShooterWeapon* holder = MakeEnemy({kHands});
    EXPECT_EQ(holder->WeaponID, 0);
    ASSERT_NE(holder->CurrentWeapon(), nullptr);
    EXPECT_EQ(holder->CurrentWeaponType(), GunType::Knife);
    EXPECT_EQ(holder->CurrentWeaponObject(), nullptr);
    engine::Engine::Get().DestroyImmediate(enemy);

    holder = MakeEnemy({});
    // Bare hands and an empty list both report Knife, so the type can't tell them apart; the index
    // (0 against -1) and a null CurrentWeapon can.
    EXPECT_EQ(holder->WeaponID, -1);
    EXPECT_EQ(holder->CurrentWeapon(), nullptr);
    EXPECT_EQ(holder->CurrentWeaponType(), GunType::Knife);
}

TEST_F(EnemyWeapons, EntryWithoutModelDoesNotStopTheOthersBeingHidden) {
    kv_AIShooterWeapon* holder = MakeEnemy({kHands, kClub});
    holder->SyncAIWeapon(0);
    EXPECT_FALSE(models[0]->activeSelf()) << "the club is hidden past the model-less entry";
    holder->SyncAIWeapon(1);
    EXPECT_TRUE(models[0]->activeSelf());
    EXPECT_EQ(holder->CurrentWeaponType(), GunType::Danda);
}

TEST_F(EnemyWeapons, KilledEnemyDropsItsClubOnTheNearestWalkablePoint) {
    auto* floor = engine::Engine::Get().CreateGameObject("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    // A box 1 m high centred at y = -0.5 has its top at y = 0, which is the height the pickup is
    // measured from.
    floor->AddComponent<engine::NavMeshSourceBox>()->size = {20, 1, 20};
    // The mesh is rebuilt after the floor is added, so that the floor is part of it when the drop
    // looks for a walkable point.
    engine::NavMesh::Rebuild();
    kv_AIShooterWeapon* holder = MakeEnemy({kClub}, {3, 2.5f, 4}); // the body lies above the floor
    // The second name is the victim's and has to match the enemy's object name for the drop to
    // happen.
    kv_EventHandler::FireLocalKillEvent(KillInfo{"Player", "Enemy_1", "Arms", false});
    ASSERT_TRUE(drop->_weaponDropped);
    kv_GunPickUp* pickUp = drop->droppedPickUp.get();
    ASSERT_NE(pickUp, nullptr);
    const glm::vec3 p = pickUp->transform()->position();
    EXPECT_NEAR(p.x, 3.f, 0.3f);
    EXPECT_NEAR(p.z, 4.f, 0.3f);
    EXPECT_NEAR(p.y, 1.f, 0.3f) << "1 m above the floor, not above the body";
    EXPECT_EQ(pickUp->Info.currentDurability, data->GetWeapon(kClub)->Durability);
    EXPECT_EQ(pickUp->Info.Bullets, 0);
    EXPECT_EQ(pickUp->gameObject()->name, "WeaponPickup_Club");
    EXPECT_FALSE(holder->CurrentWeaponObject()->activeSelf());

    drop->DropWeapon();
    EXPECT_EQ(engine::FindObjectsOfType<kv_GunPickUp>().size(), 1u) << "never dropped twice";
}

TEST_F(EnemyWeapons, KindsNotListedAndOtherKillsDropNothing) {
    data->AiDroppableWeaponsOnDeath = {GunType::Axe};
    MakeEnemy({kClub});
    // The first event names another victim; the second names this enemy, whose club isn't in the
    // list set above. Each must leave the scene without a pickup.
    kv_EventHandler::FireLocalKillEvent(KillInfo{"Player", "Enemy_2", "Arms", false});
    kv_EventHandler::FireLocalKillEvent(KillInfo{"Player", "Enemy_1", "Arms", false});
    EXPECT_FALSE(drop->_weaponDropped);
    EXPECT_TRUE(engine::FindObjectsOfType<kv_GunPickUp>().empty());
}

} // namespace
