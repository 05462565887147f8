// The developer tools in the shipped scenes, run through the game session as the main job
// runs them and reached through their debug buttons: the menu's cheat window and what the
// next level does with it, the persistent debug panel, and the level's health and stamina
// panel.
#include "MenuSession.h"

#include "ai/BotSpawnManager.h"
#include "ai/kv_AIMananger.h"
#include "ai/kv_AIShooterAgent.h"
#include "ai/kv_AIShooterHealth.h"
#include "ai/EnemyHooks.h"
#include "campaign/BrawlerGameProgressController.h"
#include "engine/Application.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "frontend/devtools/DebugControl.h"
#include "frontend/devtools/DebugHealthStaminaManager.h"
#include "player/kv_PlayerHealthManager.h"
#include "frontend/devtools/DebugWeaponSkins.h"
#include "frontend/inventory/Inventory.h"
#include "frontend/store/Arsenal.h"
#include "platform/ads/MediationClient.h"
#include "player/SkinComponent.h"
#include "player/kv_Gun.h"
#include "player/kv_GunManager.h"
#include "player/kv_StaminaManager.h"
#include "services/PlatformServices.h"

namespace {

namespace PS = Velqo::Framework::PlatformServices;
using DevTools = apptest::MenuSession;
using Velqo::Framework::AI::BotSpawnManager;

// ---------------------------------------------------------------- the cheat window

TEST_F(DevTools, TheCheatWindowOpensFromItsButtonAndSetsTheRecord) {
    // The reference is taken once and read throughout the test, so each check sees what the window
    // has written to the shared record by then, without fetching it again.
    const CheatManager& cheats = CheatManager::GetInstance();
    ASSERT_FALSE(ui.Find("MenuCanvas/cheat_window")->activeSelf());
    ASSERT_TRUE(ui.Click("MenuCanvas/room list/DebugButton"));
    ASSERT_TRUE(ui.Find("MenuCanvas/cheat_window")->activeSelf());
    EXPECT_EQ(ui.ReadValue("MenuCanvas/cheat_window/SingleEnemy"), "off");
    EXPECT_EQ(ui.ReadValue("MenuCanvas/cheat_window/HonorValue"), "25") << "the record's value";
    ASSERT_TRUE(ui.Click("MenuCanvas/cheat_window/SingleEnemy"));
    ASSERT_TRUE(ui.Click("MenuCanvas/cheat_window/IgnoreProgress"));
    ASSERT_TRUE(ui.Click("MenuCanvas/cheat_window/HonorCheat"));
    EXPECT_TRUE(cheats.loadWithSingleEnemy && cheats.loadIgnoringMapProgressData && cheats.honorValueCheat)
        << "each toggle writes at once";
    EXPECT_TRUE(BotSpawnManager::loadWithSingleEnemy) << "the spawner reads the same switch";

    struct Case {
        const char* typed;
        int value;
        bool warned;
    };
    // Blanks around a number are accepted, so " -7 " gives -7. Text that is no number gives 0 and
    // a warning, and so does 99999999999, which is beyond the 2147483647 a 32-bit int can hold: it
    // must become 0, not a wrapped or clamped value.
    for (const Case& c : {Case{"40", 40, false}, Case{" -7 ", -7, false}, Case{"abc", 0, true}, Case{"99999999999", 0, true}}) {
        // Each row is judged on the lines of its own round, so the log captured so far is dropped
        // first.
        engine::Debug::ClearCapture();
        // The first row finds the window still open from the toggles above. Every row ends by
        // closing it, so the later ones have to open it again before they can type.
        if (!ui.Find("MenuCanvas/cheat_window")->activeSelf()) {
            ASSERT_TRUE(ui.Click("MenuCanvas/room list/DebugButton"));
        }
        SetField("MenuCanvas/cheat_window/HonorValue", c.typed);
        ASSERT_TRUE(ui.Click("MenuCanvas/cheat_window/Close"));
        // The value is read after the window has closed, unlike the toggles above, which are
        // checked while it is still open.
        EXPECT_EQ(cheats.GetCheatedHonorValue(), c.value) << c.typed;
        EXPECT_EQ(Logged(std::string("Can't parse this string: ") + c.typed), c.warned) << c.typed;
    }
    // Reopened, it shows the record.
    ASSERT_TRUE(ui.Click("MenuCanvas/room list/DebugButton"));
    EXPECT_EQ(ui.ReadValue("MenuCanvas/cheat_window/SingleEnemy"), "on");
    // The last row, 99999999999, left 0 in the record, so the field shows 0 and neither the
    // rejected text nor the 25 it began with.
    EXPECT_EQ(ui.ReadValue("MenuCanvas/cheat_window/HonorValue"), "0");
}

// The order matters here: the switches are set in the menu and the saved progress is in place
// before the level loads, because the level's spawner and progress controller act on them while it
// starts.
TEST_F(DevTools, TheNextLevelSpawnsTheSingleEnemyHolderAndIgnoresSavedProgress) {
    ASSERT_TRUE(ui.Click("MenuCanvas/room list/DebugButton"));
    ASSERT_TRUE(ui.Click("MenuCanvas/cheat_window/SingleEnemy"));
    ASSERT_TRUE(ui.Click("MenuCanvas/cheat_window/IgnoreProgress"));
    ASSERT_TRUE(ui.Click("MenuCanvas/cheat_window/Close"));
    // Progress saved at a checkpoint, as a run before left it.
    platform::PlayerPrefs::SetString("Level_08", R"({"checkPoint":2})");
    LoadLevel();
    const auto* spawner = engine::FindObjectOfType<BotSpawnManager>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(spawner->GetBotHolderObject(), nullptr);
    // The holder's name is built around the scene's name, so this level, Level_08, needs a
    // single-enemy holder of its own.
    EXPECT_EQ(spawner->botHolderName, "SingleEnemyCheat_Level_08_Bots");
    const kv_AIMananger* roster = kv_AIMananger::Instance();
    ASSERT_NE(roster, nullptr);
    // Exactly one agent is required in each camp from 1 to 10: an empty camp fails as surely as
    // one with its usual crowd.
    for (int camp = 1; camp <= 10; ++camp) EXPECT_EQ(roster->GetAIsBelongsToCamp(camp).size(), 1u) << camp;
    EXPECT_TRUE(Logged("Map Progress Reset"));
    // The save written above says checkpoint 2, so a 0 here can only mean that it was passed over.
    EXPECT_EQ(BrawlerGameProgressController::Instance()->GetPlayerLastCheckPoint(), 0);
}

// ---------------------------------------------------------------- the persistent debug panel

TEST_F(DevTools, TheDebugPanelShowsDetailsAndTheLogConsole) {
    ASSERT_NE(DebugControl::Instance(), nullptr) << "the boot scene's panel lives on";
    ASSERT_FALSE(ui.Find("DebugControl/Panel")->activeSelf());
    ASSERT_TRUE(ui.Click("DebugControl/DebugButton"));
    // One frame runs between opening the panel and reading its texts, which gives the panel an
    // update in which to fill them.
    Frames(1);
    EXPECT_EQ(ui.ReadText("DebugControl/Panel/LevelDetails"), "-:Level Details:-") << "no campsite in the menu";
    const std::string app = ui.ReadText("DebugControl/Panel/AppDetails");
    // The text is checked in three parts: it starts with the version, holds the minimum version on
    // a line of its own, and ends with the player's name. The minimum version's value is left
    // open.
    EXPECT_TRUE(app.starts_with("App Version - " + engine::Application::version())) << app;
    EXPECT_NE(app.find("\nMin App Version - "), std::string::npos) << app;
    EXPECT_TRUE(app.ends_with("\nPlayer Name - Tester")) << app;

    // The line is logged before the console is opened, so the console has to show what was written
    // while it was hidden.
    engine::Debug::Log("a line for the console");
    ASSERT_TRUE(ui.Click("DebugControl/Panel/Log"));
    Frames(1);
    EXPECT_TRUE(ui.Find("DebugControl/LogConsole/Window")->activeSelf());
    EXPECT_TRUE(ui.Find("DebugControl/Blocker")->activeSelf()) << "the panel is blocked while the console shows";
    EXPECT_NE(ui.ReadText("DebugControl/LogConsole/Window/Lines").find("a line for the console"), std::string::npos);
    // Click reports failure when something covers the target, so a false result is the pass here,
    // and the store is not reset by this step.
    EXPECT_FALSE(ui.Click("DebugControl/Panel/ResetStore")) << "covered by the blocker";
    ASSERT_TRUE(ui.Click("DebugControl/LogConsole/Window/Close"));
    // The blocker is looked at a frame after the console closes, as it was a frame after the
    // console opened.
    Frames(1);
    EXPECT_FALSE(ui.Find("DebugControl/Blocker")->activeSelf());
    // Closing the panel closes an open console too.
    ASSERT_TRUE(ui.Click("DebugControl/Panel/Log"));
    ASSERT_TRUE(ui.Click("DebugControl/DebugButton"));
    EXPECT_FALSE(ui.Find("DebugControl/Panel")->activeSelf());
    EXPECT_FALSE(ui.Find("DebugControl/LogConsole/Window")->activeSelf());
}

TEST_F(DevTools, TheMoneyButtonsGrantAndDeductTheTypedAmount) {
    auto* facade = PS::PlatformServices::Instance();
    ASSERT_NE(facade, nullptr);
    // The player's balances as a currency service reads them; the panel's calls change them.
    auto currency = facade->CreateCurrencyService();
    ASSERT_NE(currency, nullptr);
    // A currency missing from the list gives -1, which keeps "not loaded yet" apart from a real
    // balance of 0. The wait below relies on this.
    auto balance = [&](const std::string& type) {
        for (const PS::Currency& c : currency->GetCurrentCurrencies())
            if (c.Type == type) return c.Value;
        return -1;
    };
    ASSERT_TRUE(StepUntil([&] { return balance("CO") >= 0 && balance("DI") >= 0; }, 2.f));
    ASSERT_TRUE(ui.Click("DebugControl/DebugButton"));
    struct Case {
        const char* field;
        const char* button;
        const char* typed;
        const char* type;
        int change;        // of the balance
        std::string event; // "" for none
    };
    // The rows run in order on the same balances, so each one states a change and not a total:
    // after the first two rows the coins stand 30 higher, 50 added and 20 taken. Unreadable,
    // empty, negative and excessive amounts must leave both the balance and the money events
    // alone.
    const std::vector<Case> cases{
        {"CoinField", "AddCoins", "50", "CO", 50, "c_gold_in"},
        {"CoinField", "DeductCoins", "20", "CO", -20, "c_gold_out"},
        {"DiamondField", "AddDiamonds", "7", "DI", 7, "c_silver_in"},
        {"DiamondField", "DeductDiamonds", "3", "DI", -3, "c_silver_out"},
        {"CoinField", "AddCoins", "lots", "CO", 0, ""},
        {"DiamondField", "DeductDiamonds", "", "DI", 0, ""},
        {"CoinField", "AddCoins", "-5", "CO", 0, ""},
        {"CoinField", "DeductCoins", "999999", "CO", 0, ""}, // more than the balance: refused
    };
    auto& events = platform::analytics::AnalyticsClient::Get().events;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.typed);
        SetField(std::string("DebugControl/Panel/") + c.field, c.typed);
        const int before = balance(c.type);
        // The number of events is kept, not an iterator, because the click may add events and make
        // the list move its storage. Searching from this position also leaves out the events of
        // earlier rows.
        const size_t eventsBefore = events.size();
        ASSERT_TRUE(ui.Click(std::string("DebugControl/Panel/") + c.button));
        // The balance is changed through a service whose answer need not come within the click, so
        // some frames run before it is read.
        Frames(10);
        EXPECT_EQ(balance(c.type), before + c.change);
        // Other events may be logged in the same frames, so only the four money events count. For
        // a refused row this means that none of the four was sent, not that the journal stood
        // still.
        const auto isMoneyEvent = [](const platform::analytics::JournalEvent& e) {
            return e.name == "c_gold_in" || e.name == "c_gold_out" || e.name == "c_silver_in" || e.name == "c_silver_out";
        };
        const auto sent = std::find_if(events.begin() + static_cast<long>(eventsBefore), events.end(), isMoneyEvent);
        if (c.event.empty()) {
            EXPECT_EQ(sent, events.end());
            continue;
        }
        ASSERT_NE(sent, events.end());
        EXPECT_EQ(sent->name, c.event);
        // The event carries the amount without its sign: deducting 20 coins is a change of -20,
        // yet the parameter reads "20", and the event's name tells the direction.
        const std::string amount = std::to_string(c.change < 0 ? -c.change : c.change);
        // The parameters are searched by value alone, so their names and order may change without
        // breaking the test.
        EXPECT_TRUE(std::any_of(sent->parameters.begin(), sent->parameters.end(), [](const auto& p) { return p.value == "Debug"; }));
        EXPECT_TRUE(std::any_of(sent->parameters.begin(), sent->parameters.end(), [&](const auto& p) { return p.value == amount; }));
    }
}

TEST_F(DevTools, TheAdButtonPlaysTheRewardedVideoOfItsPlacement) {
    // The wait goes by real time, not by frames stepped, and any recorded call is taken as the
    // sign that the client is there.
    ASSERT_TRUE(StepUntilReal([] { return platform::ads::MediationClient::Get().calls.size() > 0; }, 10.0))
        << "the ad manager set up its client after the login";
    Frames(30);
    ASSERT_TRUE(ui.Click("DebugControl/DebugButton"));
    ASSERT_TRUE(ui.Click("DebugControl/Panel/ShowAd"));
    const auto& calls = platform::ads::MediationClient::Get().calls;
    // The whole list is searched because the set-up calls come before this one. The placement is
    // part of the recorded text, so a video for another placement would not match.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ShowRewardedVideo(MAIN_MENU_STORE)"), calls.end());
}

TEST_F(DevTools, UnlockAllBuysEveryArsenalItemGrantingTheCoinsItLacks) {
    auto* facade = PS::PlatformServices::Instance();
    ASSERT_NE(facade, nullptr);
    Arsenal* arsenal = facade->gameObject()->GetComponent<Arsenal>();
    ASSERT_NE(arsenal, nullptr);
    ASSERT_TRUE(StepUntilReal([&] { return arsenal->IsArsenalLoaded; }, 10.0));
    ASSERT_FALSE(arsenal->ArsenalItems.empty());
    // The count is taken afresh at each call, so the same lambda serves the starting check, the
    // refusal and the wait.
    auto purchased = [&] {
        return std::count_if(arsenal->ArsenalItems.begin(), arsenal->ArsenalItems.end(),
                             [](const ArsenalItem& i) { return i.IsPurchased; });
    };
    // The partner's deep-link item is not for sale and stays as it is.
    ASSERT_EQ(purchased(), 0);
    ASSERT_TRUE(ui.Click("DebugControl/DebugButton"));
    // Another currency is refused: nothing is bought.
    DebugControl::Instance()->UnlockAllWeapons("DI");
    // The frames give a purchase that should have been refused time to show up before the count is
    // checked.
    Frames(30);
    EXPECT_EQ(purchased(), 0);
    ASSERT_TRUE(ui.Click("DebugControl/Panel/UnlockAllWeapons"));
    const auto count = std::count_if(arsenal->ArsenalItems.begin(), arsenal->ArsenalItems.end(),
                                     [](const ArsenalItem& i) { return i.ItemType != InventoryItemType::DEEPLINK; });
    // With no item for sale the wait below would be met at once and prove nothing.
    ASSERT_GT(count, 0);
    // One item after another, each grant given a second of real time.
    ASSERT_TRUE(StepUntil([&] { return purchased() == count; }, 2.f * static_cast<float>(count) + 5.f))
        << purchased() << " of " << count;
    // Reaching the right count is not enough: a purchase that logged an error on the way fails the
    // test too.
    for (const auto& entry : engine::Debug::Captured()) EXPECT_NE(entry.type, engine::LogType::Error) << entry.message;
}

TEST_F(DevTools, ResetProgressEmptiesEachScenesSavedProgress) {
    auto* facade = PS::PlatformServices::Instance();
    ASSERT_NE(facade, nullptr);
    // Both records are written from the menu, with neither level loaded, so the reset has to reach
    // scenes other than the active one.
    facade->SetUserData("Level_08", R"({"checkPoint":2})");
    facade->SetUserData("Level_Tutorial", R"({"checkPoint":1})");
    // The writes get some frames to land before the button is pressed, so that the reset acts on
    // stored progress.
    Frames(10);
    ASSERT_TRUE(ui.Click("DebugControl/DebugButton"));
    ASSERT_TRUE(ui.Click("DebugControl/Panel/ResetProgress"));
    Frames(10);
    // The key must survive with an empty text. An optional without a value, as for a key that was
    // removed, would not compare equal.
    EXPECT_EQ(facade->GetUserData("Level_08"), std::optional<std::string>(""));
    EXPECT_EQ(facade->GetUserData("Level_Tutorial"), std::optional<std::string>(""));
}

TEST_F(DevTools, InALevelThePanelFollowsTheCampsitesClearsCampsAndJumpsToCheckpoints) {
    LoadLevel();
    DebugControl& tools = *DebugControl::Instance();
    // The event is raised directly, so the player need not walk into the camp. The panel is still
    // closed at this point and has to follow the number all the same.
    CampSiteEvents::PlayerEntersCampSite.Invoke(2);
    EXPECT_EQ(tools.currentCampsiteNumber, 2);
    ASSERT_TRUE(ui.Click("DebugControl/DebugButton"));
    Frames(1);
    EXPECT_EQ(ui.ReadText("DebugControl/Panel/LevelDetails"), "-:Level Details:-\nCurrent Campsite - 2");

    const kv_AIMananger& roster = *kv_AIMananger::Instance();
    // Agents are counted by their health and not by the roster's size, so one that is still listed
    // with no health left counts as dead. An agent without a health component is not counted
    // either.
    auto alive = [&](int camp) {
        int n = 0;
        for (const kv_AIShooterAgent* agent : roster.GetAIsBelongsToCamp(camp))
            if (agent->AIHealth && agent->AIHealth->Health > 0) ++n;
        return n;
    };
    const int camp2 = alive(2);
    ASSERT_GT(camp2, 0);
    ASSERT_TRUE(ui.Click("DebugControl/Panel/ClearCampsite"));
    // Read straight after the click, the count is still whole, which shows that the camp is not
    // cleared in one stroke.
    EXPECT_EQ(alive(2), camp2) << "one every quarter second of real time";
    // A quarter second for each enemy and half a second to spare: a camp of four must be empty
    // within 1.5 seconds.
    ASSERT_TRUE(StepUntil([&] { return alive(2) == 0; }, 0.25f * static_cast<float>(camp2) + 0.5f));
    EXPECT_GT(alive(3), 0) << "other camps are left alone";

    engine::GameObject* player = kv_GameManager::Instance()->LocalPlayer.get();
    const glm::vec3 before = player->transform()->position();
    for (const char* typed : {"99", "abc", ""}) {
        SetField("DebugControl/Panel/CheckpointField", typed);
        ASSERT_TRUE(ui.Click("DebugControl/Panel/GoToCheckpoint"));
        Frames(2);
        // The comparison is exact, so it relies on the player standing still while the frames run.
        // Any jump, however small, would fail it.
        EXPECT_EQ(player->transform()->position(), before) << typed;
        EXPECT_EQ(tools.currentCampsiteNumber, 2) << typed;
    }
    const BrawlerGameProgressController& progress = *BrawlerGameProgressController::Instance();
    const ProgressCheckPointData& first = progress.progressCheckPoints.front();
    // A camp number of at least 1 makes sure that the loop at the end has a camp to look at; with
    // 0 it would pass without checking any.
    ASSERT_GT(first.checkpointAfterCampId, 0);
    SetField("DebugControl/Panel/CheckpointField", std::to_string(first.checkpointId));
    ASSERT_TRUE(ui.Click("DebugControl/Panel/GoToCheckpoint"));
    // The player is put half a unit above the spawn point, so a point at height 1 gives 1.5. No
    // frame runs after the click, so the jump must be done by the time the click returns.
    const glm::vec3 target = first.checkpointSpawnPoint->position() + glm::vec3(0.f, 0.5f, 0.f);
    EXPECT_LT(glm::distance(player->transform()->position(), target), 1e-3f);
    EXPECT_EQ(tools.currentCampsiteNumber, first.checkpointAfterCampId);
    ASSERT_TRUE(StepUntil(
        [&] {
            // Every camp up to and including the checkpoint's own must be emptied: if the
            // checkpoint follows camp 3, these are camps 1, 2 and 3.
            for (int camp = 1; camp <= first.checkpointAfterCampId; ++camp)
                if (alive(camp) > 0) return false;
            return true;
        },
        5.f));
}

// ---------------------------------------------------------------- the level's weapon-skin tester

TEST_F(DevTools, TheSkinTesterListsOwnedWeaponSkinsAndPutsThePressedOneOn) {
    LoadLevel();
    // What the player owns, as the services object's inventory holds it: two weapon skins, a
    // character skin, a weapon without a look, a look that names no template, and a record
    // that is not JSON.
    Inventory* inventory = engine::FindObjectOfType<Inventory>(true);
    ASSERT_NE(inventory, nullptr);
    auto& owned = inventory->InventoryItems;
    auto item = [](const char* name, const std::string& json) {
        InventoryItem i;
        i.Name = name;
        i.JsonData = json;
        return i;
    };
    // CustomData comes in two shapes: the club's is a string that itself holds JSON, the axe's a
    // nested object. Both have to be understood for the two rows to appear.
    owned = {item("Tiger Club", R"({"ItemClass": "Weapon_Club", "CustomData": "{\"EquipGameObject\": \"PlayerWeaponSkin_ClubTiger\"}"})"),
             item("Fire Axe", R"({"ItemClass": "Weapon_Axe", "CustomData": {"EquipGameObject": "PlayerWeaponSkin_AxeFire"}})"),
             item("Raider", R"({"ItemClass": "CharacterSkin", "CustomData": {"EquipGameObject": "Player"}})"),
             item("Bare Pipe", R"({"ItemClass": "Weapon_Pipe", "CustomData": {}})"),
             item("Lost Pipe", R"({"ItemClass": "Weapon_Pipe", "CustomData": {"EquipGameObject": "../scenes/Boot"}})"),
             item("Broken", "not json")};
    ASSERT_FALSE(ui.Find("LevelDebugTools/WeaponSkins")->activeSelf());
    ASSERT_TRUE(ui.Click("LevelDebugTools/SkinsButton"));
    ASSERT_TRUE(ui.Find("LevelDebugTools/WeaponSkins")->activeSelf());
    const auto& tester = *engine::FindObjectOfType<DebugWeaponSkins>();
    // The rows keep the inventory's order, and the four other records are skipped without stopping
    // the listing.
    EXPECT_EQ(tester.RowNames(), (std::vector<std::string>{"Tiger Club", "Fire Axe"}));

    engine::GameObject* player = kv_GameManager::Instance()->LocalPlayer.get();
    auto& skins = *player->GetComponentInChildren<SkinComponent>(true);
    auto& weapons = *player->GetComponentInChildren<kv_GunManager>(true);
    // Kept only to compare addresses. The old club may be gone once the skin is put on, so this
    // pointer must not be followed after the click.
    const engine::GameObject* oldClub = skins.ClubGameObject.get();
    {
        const engine::UiResult clicked = ui.Click("LevelDebugTools/WeaponSkins/List/Content/Tiger Club");
        ASSERT_TRUE(clicked) << clicked.reason;
    }
    ASSERT_NE(skins.ClubGameObject.get(), nullptr);
    EXPECT_NE(skins.ClubGameObject.get(), oldClub);
    const kv_Gun* club = skins.ClubGameObject->GetComponent<kv_Gun>();
    ASSERT_NE(club, nullptr);
    EXPECT_EQ(club->GunID, 8);
    const auto held = std::find_if(weapons.PlayerEquip.begin(), weapons.PlayerEquip.end(),
                                   [&](const auto& gun) { return gun.get() == club; });
    ASSERT_NE(held, weapons.PlayerEquip.end()) << "the weapons manager took the new club";
    EXPECT_EQ(club->GetCurrentDurability(), DebugWeaponSkins::SkinDurability);

    ASSERT_TRUE(ui.Click("LevelDebugTools/WeaponSkins/Back"));
    EXPECT_FALSE(ui.Find("LevelDebugTools/WeaponSkins")->activeSelf());
    // The window is hidden by the click itself, while the rows and the inventory reference are
    // checked a frame later.
    Frames(1);
    EXPECT_TRUE(tester.RowNames().empty()) << "closing forgets the list";
    EXPECT_EQ(tester.inventory.get(), nullptr);
}

// ---------------------------------------------------------------- the level's health and stamina panel

TEST_F(DevTools, TheHealthAndStaminaPanelReadsAndWritesThePlayer) {
    LoadLevel();
    ASSERT_FALSE(ui.Find("LevelDebugTools/ContentHolder")->activeSelf());
    engine::GameObject* player = kv_GameManager::Instance()->LocalPlayer.get();
    auto& health = *player->GetComponentInChildren<kv_PlayerHealthManager>(true);
    auto& stamina = *player->GetComponentInChildren<kv_StaminaManager>(true);
    // Set before the panel opens, to a value below the maximum, so that the slider's 60 can only
    // come from the player.
    health.health = 60.f;
    ASSERT_TRUE(ui.Click("LevelDebugTools/DebugButton"));
    ASSERT_TRUE(ui.Find("LevelDebugTools/ContentHolder")->activeSelf());
    // The slider is looked up by name at each use, so no pointer to it is held while the panel
    // opens and closes.
    auto slider = [&](const char* name) { return ui.Get<engine::Slider>(std::string("LevelDebugTools/ContentHolder/") + name); };
    EXPECT_FLOAT_EQ(slider("HealthSlider")->maxValue, health.maxHealth);
    EXPECT_FLOAT_EQ(slider("HealthSlider")->value(), 60.f);
    EXPECT_FLOAT_EQ(slider("HealthRegenRateSlider")->value(), 100.f) << "god mode";
    EXPECT_FLOAT_EQ(slider("StaminaSlider")->minValue, stamina.minimumPossibleStamina);
    EXPECT_FLOAT_EQ(slider("StaminaSlider")->maxValue, stamina.maximumPossibleStamina);
    EXPECT_FLOAT_EQ(slider("StaminaSlider")->value(), stamina.Stamina());
    EXPECT_FLOAT_EQ(slider("StaminaHoldWeaponActionSlider")->value(), stamina.staminaCostForHoldWeaponAction);

    // God mode pins health, stamina and their regeneration; the costs follow their sliders.
    slider("HealthSlider")->SetValue(30.f);
    slider("StaminaSlider")->SetValue(10.f);
    slider("HealthRegenRateSlider")->SetValue(5.f);
    slider("StaminaRegenRateSlider")->SetValue(5.f);
    slider("StaminaTapActionSlider")->SetValue(12.f);
    slider("StaminaSkill2WeaponActionSlider")->SetValue(33.f);
    // Pinning overrides the slider and the player's own value alike: health was 60, the slider
    // asked for 30, and the result is 100. No frame runs in between, so the sliders' handlers must
    // act within SetValue.
    EXPECT_FLOAT_EQ(health.health, 100.f);
    EXPECT_FLOAT_EQ(stamina.Stamina(), 100.f);
    EXPECT_FLOAT_EQ(health.RegenerationSpeed, 100.f);
    EXPECT_FLOAT_EQ(stamina.staminaIncreaseRateWhenIdlePerSecond, 100.f);
    EXPECT_FLOAT_EQ(stamina.staminaCostForTapAction, 12.f);
    EXPECT_FLOAT_EQ(stamina.staminaCostForSpecialWeaponAction_2, 33.f);

    // The flag takes effect at the next slider move, without reopening the panel: 45 and 7 now
    // reach the player as they are.
    engine::FindObjectOfType<DebugHealthStaminaManager>()->GodMode = false;
    slider("HealthSlider")->SetValue(45.f);
    slider("HealthRegenRateSlider")->SetValue(7.f);
    EXPECT_FLOAT_EQ(health.health, 45.f);
    EXPECT_FLOAT_EQ(health.RegenerationSpeed, 7.f);
    ASSERT_TRUE(ui.Click("LevelDebugTools/ContentHolder/Close"));
    EXPECT_FALSE(ui.Find("LevelDebugTools/ContentHolder")->activeSelf());
}

} // namespace
