#pragma once
// The menu autopilot's visit of the store on a first run, through clicks on the shown
// screens only: it watches one rewarded video from its tile, buys the smallest coin pack,
// buys the cheapest arsenal item the balances cover and equips it in the loadout, printing
// each step with the balances. A step the menu cannot offer is reported and passed over.
#include <functional>
#include <set>
#include <string>

#include "engine/StructureCache.h"
#include "engine/ui/UiDriver.h"

class kv_GunManager;

namespace app {

class MenuStorePilot {
public:
    using Say = std::function<void(const std::string&)>;
    explicit MenuStorePilot(Say say) : say_(std::move(say)) {}

    // One action at most per call, while the menu's home window shows; true once every
    // step is done (or was passed over).
    bool Step();
    bool Done() const { return step_ == Stage::Done; }

private:
    enum class Stage { OpenResources, WatchVideo, WaitReward, BuyPack, WaitPack, OpenArsenal, BuyItem, WaitItem,
                       OpenLoadout, Equip, Done };
    bool Click(const std::string& path);
    // Waits at most `seconds` of game time in the current stage; false once it ran out.
    bool Waiting(float seconds);
    void Next(Stage stage);
    void PassOver(const std::string& why, Stage next);
    void OpenTab(const std::string& tab, const std::string& what, Stage next, Stage otherwise);
    std::string Balances() const;
    int Coins() const;
    int Diamonds() const;

    bool StepVideo();
    bool StepPack();
    bool StepBuyItem();
    bool StepEquip();

    engine::UiDriver ui_;
    Say say_;
    Stage step_ = Stage::OpenResources;
    float stageStart_ = -1.f;
    int balanceBefore_ = 0;
    int boughtId_ = 0;
    std::string boughtName_;
    std::string boughtClass_;
    bool boughtWithDiamonds_ = false;
    bool categoryOpened_ = false;
};

// What the store's purchase shows in a level: the model the player first spawned as with the
// looks of its club, axe and pipe, and the look of each melee weapon the first time the
// player holds one of its kind.
class EquippedLookReport {
public:
    explicit EquippedLookReport(MenuStorePilot::Say say) : say_(std::move(say)) {}
    // Looks at the local player after a frame.
    void Step();

private:
    MenuStorePilot::Say say_;
    bool spawnReported_ = false;
    engine::Ref<engine::GameObject> held_;
    std::set<std::string> kindsSeen_;
    // The player's gun manager, looked for again when the player or the scene's structure changes.
    engine::StructureCache<kv_GunManager> guns_;
};

} // namespace app
