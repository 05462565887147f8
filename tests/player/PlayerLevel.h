#pragma once
// A level for the player's body: offline room, game manager, match timer and room menu, a
// floor, a pick-up manager and stand-ins for the pieces above the player; the game manager spawns the
// shipped "Player" template on it. Input comes from a script, with the cursor locked.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"
#include "engine/GameObject.h"
#include "engine/input/ScriptedInputSource.h"
#include "framework/match/IGameMode.h"
#include "player/PlayerHooks.h"

class kv_FirstPersonController;
class kv_PlayerHealthManager;
class kv_StaminaComponent;
class kv_StaminaManager;

namespace playertest {

// The HUD as the body draws it.
class TestPlayerHud : public engine::Component, public IPlayerHud {
public:
    std::string healthText, staminaText;
    float healthValue = -1.f, staminaValue = -1.f;
    bool lowHealth = false, lowStamina = false, crouched = false, ladderPanel = false;
    std::vector<std::string> notifications;
    std::vector<int> protection;

    void SetHealth(float value, float, const std::string& text, const engine::Color&) override {
        healthValue = value;
        healthText = text;
    }
    void SetLowHealth(bool low) override { lowHealth = low; }
    void SetStamina(float value, float, const std::string& text, const engine::Color&) override {
        staminaValue = value;
        staminaText = text;
    }
    void SetLowStamina(bool low) override { lowStamina = low; }
    void SetCrouched(bool c) override { crouched = c; }
    void ShowLadderPanel(bool show) override { ladderPanel = show; }
    void ShowNotification(const std::string& text) override { notifications.push_back(text); }
    void ShowSpawnProtection(int secondsLeft) override { protection.push_back(secondsLeft); }
    std::vector<bool> killCams;
    void OnKillCam(bool show, const std::string&, int) override { killCams.push_back(show); }
};

// A camera director that only keeps its state and what it was told.
class TestDirector : public engine::Component, public ICameraDirector {
public:
    CameraDirectorState state = CameraDirectorState::ActionCamera;
    engine::Transform* player = nullptr;
    int shakes = 0;
    std::vector<bool> zooms;

    CameraDirectorState DirectorState() const override { return state; }
    void ChangeCameraState(CameraDirectorState s) override { state = s; }
    void OnPlayerReady(engine::Transform* p) override { player = p; }
    void SetEnemyTarget(engine::Transform*) override {}
    void SetCameraSpeedToRunning() override {}
    void SetCameraSpeedToDefault() override {}
    void TriggerZoomWhileRunning(bool enable) override { zooms.push_back(enable); }
    void Shake(CameraShakeKind kind) override { shakes += kind == CameraShakeKind::SprintingFootStep ? 1 : 0; }
};

// The phone's movement stick.
class TestStick : public engine::Component, public IMovementStick {
public:
    float horizontal = 0.f, vertical = 0.f;
    float Horizontal() const override { return horizontal; }
    float Vertical() const override { return vertical; }
    bool IsFloatingJoystick() const override { return true; }
};

// The campaign's game-mode logic, registered as the level's one logic.
class TestMode : public engine::Component, public IGameMode {
public:
    void Awake() override;
    void Initialize() override {}
    void OnFinishTime(bool) override {}
    void OnLocalPoint(int, Team) override {}
    void OnLocalPlayerKill() override {}
    void OnLocalPlayerDeath() override {}
    void OnOtherPlayerEnter(platform::NetPlayer*) override {}
    void OnOtherPlayerLeave(platform::NetPlayer*) override {}
    void OnRoomPropertiesUpdate(const platform::PropertyTable&) override {}
    bool isLocalPlayerWinner() const override { return false; }
};

class PlayerLevel : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Builds the level (with `extraObjects`, scene-file objects) and runs until the player is spawned.
    // `beforeSpawn` runs once the stand-ins exist, before the player is made.
    void Spawn(const std::string& extraObjects = "", const std::function<void(PlayerLevel&)>& beforeSpawn = {});
    void Frames(int count);
    void RunSeconds(float seconds);
    // Past the spawn protection.
    void WaitOutProtection() { RunSeconds(5.2f); }
    // Puts the character at a height above the floor's surface (y = 0), standing height included.
    void PlaceAt(const glm::vec3& feet);
    // Picks up a weapon of `gunId` carrying `durability` (0: never used) and lets the pick-up sequence end.
    void Take(int gunId, int durability = 0);
    float FeetHeight() const;
    std::vector<int> SlotIds() const;
    int Property(const char* key) const;
    // Errors and warnings logged so far.
    static std::vector<std::string> Problems();

    std::shared_ptr<engine::ScriptedInputSource> input;
    engine::GameObject* stand = nullptr; // holder of the stand-ins
    TestProgress* progress = nullptr;
    TestPlayerHud* hud = nullptr;
    TestStick* stick = nullptr;
    TestDirector* director = nullptr; // only with `withDirector`
    bool withDirector = false;
    bool withStick = true;

    engine::Ref<engine::GameObject> player;
    kv_FirstPersonController* controller = nullptr;
    kv_PlayerHealthManager* health = nullptr;
    kv_StaminaManager* stamina = nullptr;
    kv_StaminaComponent* staminaValue = nullptr;
    kv_GunManager* guns = nullptr;
};

} // namespace playertest
