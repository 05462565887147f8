/*
 * Visits the menu's store as a chain of stages: rewarded video, coin pack, arsenal item, loadout.
 * Each call of Step runs the current stage, which tries its click or looks for its result on
 * screen, then moves on with Next, tries again on a later call, or gives up with PassOver once its
 * time is out. Stages share the balance noted at a purchase and the bought item's id, name and
 * class. EquippedLookReport works apart from this, watching the local player in a level and
 * printing the looks of its melee weapons.
 */
#include "app/MenuStorePilot.h"

#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "combat/WeaponVariant.h"
#include "framework/match/kv_GameManager.h"
#include "framework/settings/kv_GameData.h"
#include "player/SkinComponent.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"
#include "frontend/menu/MainMenuAdsUIHandler.h"
#include "frontend/menu/ZUIArsenalTab.h"
#include "frontend/menu/ZUICurrency.h"
#include "frontend/menu/ZUIResourceTile.h"

namespace app {

namespace {
// These paths are built from one another, so their order matters: globals in one file are
// initialised from top to bottom, and a path moved above its prefix would start from an unbuilt
// string.
const std::string kHome = "MenuCanvas/room list";
const std::string kTabs = kHome + "/MenuTabs/";
const std::string kPages = kHome + "/MenuPages/";
const std::string kArsenal = kPages + "ArsenalPage/";
const std::string kResources = kPages + "ResourcesPage/";
const std::string kLoadout = kPages + "LoadoutPage/";

// A shown number ("1,200", "0.99"); none when the text holds no digit.
std::optional<double> ShownNumber(const std::string& text) {
    // Keeps digits and points only, so "1,200" becomes "1200" and reads as 1200, and "$0.99" reads
    // as 0.99. A minus sign is dropped too, which leaves callers free to use -1 for "no price".
    std::string digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '.') digits += c;
    if (digits.empty()) return std::nullopt;
    return std::strtod(digits.c_str(), nullptr);
}

bool Active(const engine::GameObject* go) { return go && go->activeInHierarchy(); }
} // namespace

bool MenuStorePilot::Click(const std::string& path) { return static_cast<bool>(ui_.Click(path)); }

// The clock starts at the first call in a stage, not when the stage is entered. With 10 seconds
// asked and a first call at 12.0, it answers true until the time reaches 22.0. All calls within
// one stage share this start.
bool MenuStorePilot::Waiting(float seconds) {
    if (stageStart_ < 0.f) stageStart_ = engine::Time::time();
    return engine::Time::time() - stageStart_ < seconds;
}

// Resetting the start to -1 gives the next stage its full waiting time; without it the new stage
// would inherit the time already used up.
void MenuStorePilot::Next(Stage stage) {
    step_ = stage;
    stageStart_ = -1.f;
}

// A refusal is no failure of the run: it is printed with the balances and the visit goes on at
// `next`, which may skip stages that depend on the missed one.
void MenuStorePilot::PassOver(const std::string& why, Stage next) {
    say_("autopilot: " + why + " (" + Balances() + ")");
    Next(next);
}

// The balance is whatever the bar shows. Text without a digit counts as 0, so until the bar is
// filled no item with a price above zero is affordable.
int MenuStorePilot::Coins() const { return static_cast<int>(ShownNumber(ui_.ReadText(kHome + "/CurrencyBar/Coins")).value_or(0)); }
int MenuStorePilot::Diamonds() const {
    return static_cast<int>(ShownNumber(ui_.ReadText(kHome + "/CurrencyBar/Diamonds")).value_or(0));
}
std::string MenuStorePilot::Balances() const {
    return "coins " + std::to_string(Coins()) + ", diamonds " + std::to_string(Diamonds());
}

// A refused click keeps the stage, so the tab is tried again on each call until 5 seconds have
// passed; then `otherwise` is taken.
void MenuStorePilot::OpenTab(const std::string& tab, const std::string& what, Stage next, Stage otherwise) {
    if (Click(kTabs + tab)) {
        say_("autopilot: opened " + what + " (" + Balances() + ")");
        Next(next);
    } else if (!Waiting(5.f)) {
        PassOver(what + " cannot be opened", otherwise);
    }
}

bool MenuStorePilot::Step() {
    switch (step_) {
    case Stage::OpenResources:
        // The balances are on the bar once the currency service answered.
        if (const auto* bar = ui_.Get<ZUICurrency>(kHome + "/CurrencyBar"); bar && bar->Currencies().empty() && Waiting(30.f))
            break;
        // This shares the stage's clock with the wait for the currencies. If that wait already
        // took more than 5 seconds, a refused click here passes over at once.
        OpenTab("Resources", "the coin packs", Stage::WatchVideo, Stage::OpenArsenal);
        break;
    case Stage::WatchVideo:
    case Stage::WaitReward: StepVideo(); break;
    case Stage::BuyPack:
    case Stage::WaitPack: StepPack(); break;
    case Stage::OpenArsenal:
        OpenTab("Arsenal", "the arsenal", Stage::BuyItem, Stage::Done);
        break;
    case Stage::BuyItem:
    case Stage::WaitItem: StepBuyItem(); break;
    case Stage::OpenLoadout:
    case Stage::Equip: StepEquip(); break;
    case Stage::Done: break;
    }
    // Read after the stage has run, so the call that reaches Done already returns true.
    return Done();
}

bool MenuStorePilot::StepVideo() {
    auto* tile = ui_.Get<MainMenuAdsUIHandler>(kResources + "AdTile");
    if (step_ == Stage::WatchVideo) {
        // The click is tried only on a tile that reports an offer, and the stage advances only if
        // the click is taken.
        if (tile && tile->IsOffered() && Click(kResources + "AdTile/PlayAd")) {
            balanceBefore_ = Coins();
            say_("autopilot: started the rewarded video for " + ui_.ReadText(kResources + "AdTile/CoinObj/RewardValue") +
                 " coins (" + Balances() + ")");
            Next(Stage::WaitReward);
        } else if (!Waiting(10.f)) {
            PassOver("no rewarded video is offered", Stage::BuyPack);
        }
        return true;
    }
    // The credit is recognised by the shown coins alone: any rise above the noted balance counts,
    // whatever its size. From 500, a shown 501 is enough.
    if (Coins() > balanceBefore_) {
        say_("autopilot: watched the rewarded video, reward credited (" + Balances() + ")");
        Next(Stage::BuyPack);
    } else if (!Waiting(60.f)) {
        PassOver("the rewarded video credited nothing", Stage::BuyPack);
    }
    return true;
}

bool MenuStorePilot::StepPack() {
    if (step_ == Stage::BuyPack) {
        // The smallest pack: the lowest price shown.
        std::string cheapest, price;
        double lowest = std::numeric_limits<double>::max();
        for (ZUIResourceTile* tile : engine::FindObjectsOfType<ZUIResourceTile>()) {
            const double shown = tile->BtnText ? ShownNumber(tile->BtnText->text).value_or(-1.0) : -1.0;
            // A tile without a readable price (-1) or without a buy button is skipped, and an
            // equal price keeps the tile found first. Prices of 4.99, 0.99 and 0.99 pick the
            // second tile.
            if (shown < 0.0 || shown >= lowest || !tile->BuyBtn) continue;
            lowest = shown;
            cheapest = engine::UiDriver::PathOf(tile->BuyBtn->gameObject());
            price = (tile->prefixText ? tile->prefixText->text + " " : std::string()) + tile->BtnText->text;
        }
        if (!cheapest.empty() && Click(cheapest)) {
            balanceBefore_ = Coins();
            // The pack's title is a sibling of the buy button, so its path is made from the
            // button's parent.
            say_("autopilot: bought the smallest coin pack, " + ui_.ReadText(engine::UiDriver::PathOf(ui_.Find(cheapest)->transform()->parent()->gameObject()) + "/TitleText") + ", for " + price + " (" + Balances() + ")");
            Next(Stage::WaitPack);
        } else if (!Waiting(10.f)) {
            PassOver("no coin pack is offered", Stage::OpenArsenal);
        }
        return true;
    }
    if (Coins() > balanceBefore_) {
        say_("autopilot: the coin pack's receipt was validated and its coins credited (" + Balances() + ")");
        // The popup is closed only while it shows, and the click's result is ignored: the pack is
        // already credited, so the visit goes on either way.
        if (Active(ui_.Find(kPages + "PurchasePopup"))) Click(kPages + "PurchasePopup/CloseBtn");
        Next(Stage::OpenArsenal);
    } else if (!Waiting(60.f)) {
        PassOver("the coin pack credited nothing", Stage::OpenArsenal);
    }
    return true;
}

bool MenuStorePilot::StepBuyItem() {
    auto* tab = ui_.Get<ZUIArsenalTab>(kArsenal + "ArsenalTab");
    if (step_ == Stage::BuyItem) {
        // The cheapest tile not owned yet that the balances cover, coins before diamonds.
        struct Choice {
            ZUIArsenalTile* tile = nullptr;
            double price = std::numeric_limits<double>::max();
            bool diamonds = false;
        } best;
        for (const auto& ref : tab ? tab->Tiles() : std::vector<engine::Ref<ZUIArsenalTile>>{}) {
            ZUIArsenalTile* tile = ref.get();
            if (!tile || Active(tile->OwnedCard.get())) continue;
            // -1: not priced in that currency.
            const double coins = Active(tile->GoldCard.get()) && tile->TileHardCurrency
                                     ? ShownNumber(tile->TileHardCurrency->text).value_or(-1.0) : -1.0;
            // The arsenal tile shows its diamond price in TileSoftCurrency and its coin price in
            // TileHardCurrency; a price counts only while its card is active.
            const double diamonds = Active(tile->SilverCard.get()) && tile->TileSoftCurrency
                                        ? ShownNumber(tile->TileSoftCurrency->text).value_or(-1.0) : -1.0;
            // A coin price replaces a dearer coin price or any diamond choice, since the two
            // numbers cannot be compared. With 500 coins, a tile for 5 diamonds gives way to one
            // for 300 coins, that one to 200 coins, and a tile for 600 is left out.
            if (coins >= 0.0 && coins <= Coins() && (coins < best.price || best.diamonds)) best = {tile, coins, false};
            else if (!best.tile && diamonds >= 0.0 && diamonds <= Diamonds()) best = {tile, diamonds, true};
        }
        // The tiles may not be filled yet, so an empty choice is looked for again for up to 10
        // seconds before the item is given up.
        if (!best.tile) {
            if (!Waiting(10.f)) PassOver("no arsenal item is affordable", Stage::Done);
            return true;
        }
        const std::string tilePath = engine::UiDriver::PathOf(best.tile->gameObject());
        if (!Click(tilePath + "/TileBtn")) {
            if (!Waiting(10.f)) PassOver("the arsenal tile takes no press", Stage::Done);
            return true;
        }
        const std::string popup = kArsenal + "ArsenalPopup/";
        const std::string buy = best.diamonds ? popup + "DiamondCurrencyGO/DiamondBuyBtn" : popup + "CoinCurrencyGO/CoinBuyBtn";
        // Kept beyond this stage: the class names the loadout category to open, the id names the
        // item's tile there, and the name goes into the messages.
        boughtId_ = best.tile->itemId;
        boughtName_ = ui_.ReadText(tilePath + "/TileName");
        boughtClass_ = ui_.ReadText(tilePath + "/ClassName");
        // Unlike the tile's press above, a refused buy press is not tried again and ends the
        // visit.
        if (!Click(buy)) {
            PassOver("the item popup takes no purchase", Stage::Done);
            return true;
        }
        boughtWithDiamonds_ = best.diamonds;
        balanceBefore_ = best.diamonds ? Diamonds() : Coins();
        say_("autopilot: bought " + boughtName_ + " for " + std::to_string(static_cast<int>(best.price)) +
             (best.diamonds ? " diamonds" : " coins") + " (" + Balances() + ")");
        Next(Stage::WaitItem);
        return true;
    }
    // Owned once the reveal shows, and paid once the balance shown has dropped.
    const bool paid = (boughtWithDiamonds_ ? Diamonds() : Coins()) < balanceBefore_;
    if (paid && Active(ui_.Find(kArsenal + "SkinRevealPopup"))) {
        // Read before the reveal is closed, so the message carries the balances that confirmed the
        // payment.
        const std::string owned = Balances();
        Click(kArsenal + "SkinRevealPopup/BackBtn");
        say_("autopilot: " + boughtName_ + " is owned, its reveal shown (" + owned + ")");
        Next(Stage::OpenLoadout);
    } else if (!Waiting(30.f)) {
        PassOver("the purchase of " + boughtName_ + " did not go through", Stage::Done);
    }
    return true;
}

bool MenuStorePilot::StepEquip() {
    if (step_ == Stage::OpenLoadout) {
        // Both clicks belong to one attempt. If the category is refused, the next call presses the
        // tab again before trying the category.
        if (Click(kTabs + "Loadout") && Click(kLoadout + "PrimaryContainer/Category " + boughtClass_ + "/TileBtn")) {
            Next(Stage::Equip);
        } else if (!Waiting(10.f)) {
            PassOver("the loadout has no " + boughtClass_ + " category", Stage::Done);
        }
        return true;
    }
    // The item is found by its id, not by its shown name: id 12 is looked for as "Item 12".
    if (Click(kLoadout + "SecondaryContainer/Item " + std::to_string(boughtId_) + "/TileBtn")) {
        say_("autopilot: equipped " + boughtName_ + " in the loadout (" + Balances() + ")");
        Next(Stage::Done);
    } else if (!Waiting(10.f)) {
        PassOver(boughtName_ + " is not listed in the loadout", Stage::Done);
    }
    return true;
}

// ---------------------------------------------------------------- the level

namespace {
// "none" covers no weapon, a weapon without a WeaponVariant, and a value that has no name in the
// enum.
std::string LookOf(const engine::GameObject* weapon) {
    const auto* variant = weapon ? weapon->GetComponent<Velqo::Framework::Combat::WeaponVariant>() : nullptr;
    if (!variant) return "none";
    for (const auto& [name, value] : engine::EnumNames<Velqo::Framework::Combat::eWeaponVariant>())
        if (value == variant->_WeaponVariant) return name;
    return "none";
}
} // namespace

void EquippedLookReport::Step() {
    kv_GameManager* game = kv_GameManager::Instance();
    engine::GameObject* player = game ? game->LocalPlayer.get() : nullptr;
    // Nothing is marked as reported before a player exists, so the spawn report waits for the
    // first frame that has one.
    if (!player) return;
    if (!spawnReported_) {
        spawnReported_ = true;
        const auto* skins = player->GetComponentInChildren<SkinComponent>(true);
        say_("look: the player spawned as " + player->name + ", club " + LookOf(skins ? skins->ClubGameObject.get() : nullptr) +
             ", axe " + LookOf(skins ? skins->AxeGameObject.get() : nullptr) + ", pipe " +
             LookOf(skins ? skins->PipeGameObject.get() : nullptr));
    }
    auto* guns = guns_.Get(player, [player] { return player->GetComponentInChildren<kv_GunManager>(true); });
    kv_Gun* gun = guns ? guns->CurrentGun.get() : nullptr;
    // The held object is compared with the last one, so the lookup below runs only on a change of
    // gun.
    if (!gun || gun->gameObject() == held_.get()) return;
    held_ = gun->gameObject();
    const kv_GameData* data = kv_GameData::Instance();
    const kv_GunInfo* info = data ? data->GetWeapon(gun->GunID) : nullptr;
    const char* kind = !info                           ? nullptr
                       : info->Type == GunType::Danda ? "club"
                       : info->Type == GunType::Axe   ? "axe"
                       : info->Type == GunType::Pipe  ? "pipe"
                                                      : nullptr;
    // Guns of other types have no kind and are left out before the set is touched. A failed insert
    // means that kind was reported before: a second axe prints nothing, even with another look.
    if (!kind || !kindsSeen_.insert(kind).second) return;
    say_(std::string("look: the player holds the ") + kind + " " + held_->name + ", look " + LookOf(held_.get()));
}

} // namespace app
