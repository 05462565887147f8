// The touch hub and the combat HUD: button events by handler name, the evade cool-down, the
// control sets and mode icons, the skill cool-downs on real time, the rest button and the
// weapon slots.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"
#include "TouchTestSupport.h"
#include "engine/Time.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "framework/match/MatchHooks.h"
#include "framework/match/kv_EventHandler.h"
#include "framework/settings/kv_GameData.h"
#include "platform/network/NetworkClient.h"
#include "player/TouchButtons.h"
#include "player/TouchWeaponSwitcher.h"
#include "player/kv_TouchHelperExtended.h"
#include "player/kv_TouchHelperHooks.h"

namespace touchtest {
namespace {

using Callback = Velqo::Framework::Events::Callback<>;

// ---------------------------------------------------------------- hub alone

class TouchHub : public TouchFixture {
protected:
    // The hub's references are set between BeginBuild and EndBuild, and one Step follows before a
    // test looks at it. Two tests depend on this order: the HUD is expected to be off after that
    // first frame, and the push-to-talk button to have taken its state from the settings. SetUp
    // can be called again inside a test, because TouchFixture::SetUp resets the engine first.
    void SetUp() override {
        TouchFixture::SetUp();
        platform::NetworkClient::SetOfflineMode(true);
        auto& e = engine::Engine::Get();
        e.BeginBuild();
        fist = MakeRect("FistControls", canvas, {0, 0}, {10, 10});
        melee = MakeRect("MeleeControls", canvas, {0, 0}, {10, 10});
        push = MakeRect("PushToTalk", canvas, {0, 0}, {10, 10});
        chat = MakeRect("Chat", canvas, {0, 0}, {10, 10});
        // Chat starts switched off so that finding it active after OnChat proves that the handler
        // opened it.
        chat->SetActive(false);
        hub = MakeHub();
        hub->fistModeUI = engine::Ref<engine::GameObject>(fist);
        hub->meleeModeUI = engine::Ref<engine::GameObject>(melee);
        hub->PushToTalkButton = engine::Ref<engine::GameObject>(push);
        hub->Chat = engine::Ref<engine::GameObject>(chat);
        e.EndBuild();
        Step();
    }
    // These are plain pointers into the engine's scene. Each SetUp builds new objects and assigns
    // them again, so a copy kept in a test from before a repeated SetUp must not be used.
    engine::GameObject *fist = nullptr, *melee = nullptr, *push = nullptr, *chat = nullptr;
    kv_TouchHelper* hub = nullptr;
};

// One listener is added to each event, counting under that event's address. After a handler runs,
// the map must equal a single entry with the count 1, so a handler that raises the wrong event,
// raises two events or raises its own event twice fails. The evade handler has a cool-down but is
// called just once here, so it is not held back.
TEST_F(TouchHub, EachHandlerRaisesItsOwnButtonEvent) {
    using H = kv_TouchHelper;
    const std::vector<std::pair<std::string, H::ButtonEvent*>> table = {
        {"OnAttackClicked", &H::OnAttack},         {"OnTapAndHoldEnabled", &H::OnTapAndHoldEnable},
        {"OnTapAndHoldDisabled", &H::OnTapAndHoldDisable}, {"OnBlockEnabled", &H::OnBlockEnable},
        {"OnBlockDisabled", &H::OnBlockDisable},   {"OnAbility1Clicked", &H::OnAbility1},
        {"OnAbility2Clicked", &H::OnAbility2},     {"OnEvadeClicked", &H::OnEvade},
        {"OnRestButtonClicked", &H::OnRest},       {"OnJumpClicked", &H::OnJump},
        {"OnCrouchClicked", &H::OnCrouch},         {"OnFireClicked", &H::OnFireClick},
        {"OnReloadClicked", &H::OnReload},         {"OnKitClicked", &H::OnKit},
    };
    std::map<H::ButtonEvent*, int> heard;
    for (const auto& [name, event] : table) {
        // The pointer is copied into a plain local because a lambda cannot capture a structured
        // binding before C++20.
        H::ButtonEvent* e = event;
        e->Add(Callback(hub, [&heard, e] { ++heard[e]; }));
    }
    for (const auto& [name, event] : table) {
        // Without this the counts of earlier handlers would stay in the map and the comparison
        // with a single entry would fail from the second row on.
        heard.clear();
        ASSERT_TRUE(hub->CallMethod(name)) << name;
        EXPECT_EQ(heard, (std::map<H::ButtonEvent*, int>{{event, 1}})) << name;
    }
    // The addresses are compared, not the contents: both names must be the same event object, so
    // that a listener added through PlayerTouchEvents hears a jump raised by the hub.
    EXPECT_EQ(&kv_TouchHelper::OnJump, &PlayerTouchEvents::OnJump) << "the character controller listens there";
}

// The presses come at 0 s, 5 s and 10.1 s against a cool-down of 10 s, and the first and third
// count. The refused press at 5 s must not restart the wait: if it did, the button would stay
// locked until 15 s and the third press would be lost too.
TEST_F(TouchHub, ASecondEvadeWithinTheCoolDownRaisesNothing) {
    int evades = 0;
    kv_TouchHelper::OnEvade.Add(Callback(hub, [&] { ++evades; }));
    // The fixture does not assign this reference, so finding it set shows that the hub provides
    // its own cool-down.
    ASSERT_TRUE(hub->coolDown_EvadeBtn);
    EXPECT_FLOAT_EQ(hub->coolDown_EvadeBtn->coolDownTime, 10.f);
    hub->OnEvadeClicked();
    Run(5.f);
    hub->OnEvadeClicked();
    EXPECT_EQ(evades, 1);
    Run(5.1f);
    hub->OnEvadeClicked();
    EXPECT_EQ(evades, 2);
}

// The microphone handler is called once by name with an argument and once directly, and both calls
// must pass their value on through OnTransmit, in order.
TEST_F(TouchHub, MicrophoneAimChatAndPushToTalk) {
    std::vector<bool> transmits;
    kv_TouchHelper::OnTransmit.Add(Velqo::Framework::Events::Callback<bool>(hub, [&](bool on) { transmits.push_back(on); }));
    hub->CallMethod("EnableMicro", {true});
    hub->EnableMicro(false);
    EXPECT_EQ(transmits, std::vector<bool>({true, false}));
    hub->SetAim();
    EXPECT_TRUE(hub->isAim);
    hub->OnChat();
    EXPECT_TRUE(chat->activeSelf());
    hub->OnPushToTalkChange(false);
    EXPECT_FALSE(push->activeSelf());
}

TEST_F(TouchHub, TheHudStaysOffUntilThePlayerSpawnsInBareHands) {
    engine::Canvas* hud = canvas->GetComponent<engine::Canvas>();
    EXPECT_FALSE(hud->enabled());
    // The state is deliberately set opposite to what the spawn should leave: aiming, melee
    // controls shown, fist controls hidden. Otherwise the checks below could pass on the starting
    // values without the spawn resetting anything.
    hub->isAim = true;
    melee->SetActive(true);
    fist->SetActive(false);
    kv_EventHandler::PlayerLocalSpawnEvent();
    EXPECT_TRUE(hud->enabled());
    EXPECT_FALSE(hub->isAim);
    EXPECT_TRUE(fist->activeSelf());
    EXPECT_FALSE(melee->activeSelf());

    // The canvas is switched off by hand so that a listener left behind by the hub would show
    // itself by switching it on again. The canvas is the hub's parent, so it outlives the hub and
    // can still be read.
    hud->SetEnabled(false);
    engine::Engine::Get().DestroyImmediate(hub->gameObject());
    kv_EventHandler::PlayerLocalSpawnEvent();
    EXPECT_FALSE(hud->enabled()) << "a destroyed hub hears no spawn";
}

TEST_F(TouchHub, PushToTalkFollowsTheVoiceChatSetting) {
    kv_GameData* data = kv_GameData::Instance();
    ASSERT_NE(data, nullptr);
    // The settings object is shared and is still used after SetUp has reset the engine, so the
    // value changed here would reach later tests. It is saved first and put back at the end.
    const bool saved = data->UseVoiceChat;
    for (const bool voice : {true, false}) {
        data->UseVoiceChat = voice;
        // The whole scene is built again after the setting changes, because the test checks what a
        // new hub makes of it, not how a running hub reacts. `push` points to the new button
        // afterwards.
        SetUp();
        EXPECT_EQ(push->activeSelf(), voice);
    }
    data->UseVoiceChat = saved;
}

// This fixture creates no weapons manager, so the press must end in a logged error and leave
// OnGameModeChange unraised. Listeners are then not told of a mode that no weapon code has
// entered.
TEST_F(TouchHub, TheFightModeButtonNeedsAWeaponsManager) {
    int changes = 0;
    kv_TouchHelper::OnGameModeChange.Add(Velqo::Framework::Events::Callback<bool>(hub, [&](bool) { ++changes; }));
    hub->CallMethod("OnFightModeButtonClicked");
    EXPECT_TRUE(engine::Debug::CapturedContains("Gun Manager not found!!!", engine::LogType::Error, false));
    EXPECT_EQ(changes, 0);
}

TEST(TouchHelperMath, TheCountDownShowsRoundedWholeSecondsAndNothingForZero) {
    struct Case {
        float seconds;
        const char* shown;
    };
    // The value is rounded first and the result is then tested for zero: 0.4 rounds to 0 and gives
    // an empty text, not "0". The case 2.5 fixes the direction of halves, since rounding to the
    // even number would give 2 instead of 3.
    for (const Case c : {Case{3.4f, "3"}, Case{2.5f, "3"}, Case{9.99f, "10"}, Case{0.4f, ""}, Case{0.f, ""}})
        EXPECT_EQ(kv_TouchHelperExtended::FormatRemaining(c.seconds), c.shown) << c.seconds;
}

// ---------------------------------------------------------------- combat HUD with a player

class IconProbe : public engine::Component, public IWeaponCombatIcon {
public:
    // Every update is kept in order. Tests read the last entry, because they care about the icon
    // that remains and not about how many updates led to it.
    std::vector<GunType> kinds;
    void UpdateIcon(GunType gunType) override { kinds.push_back(gunType); }
};

class RestingStub : public engine::Component, public IRestingSystemState {
public:
    // The default means that rest is still needed, so a test that wants the "already full" case
    // has to clear it. A test can change it at any moment, and the HUD learns of that only by
    // asking NeedMoreRest again.
    bool needMoreRest = true;
    bool NeedMoreRest() const override { return needMoreRest; }
};

class NotificationStub : public engine::Component, public IHudNotificationBar {
public:
    // The messages are collected so that tests can check their number as well as their text. The
    // second argument of PushNotification is ignored.
    std::vector<std::string> pushed;
    void PushNotification(const std::string& message, bool) override { pushed.push_back(message); }
};

// The parts of one skill button as built by CombatHud::Skill. The fill is a child of the circle
// and disappears with it, while the timer hangs directly under the button, so hiding the circle
// does not hide the timer. That is why the cool-down test checks both.
struct SkillWidgets {
    engine::Button* button = nullptr;
    engine::GameObject* circle = nullptr;
    engine::Image* fill = nullptr;
    engine::Text* timer = nullptr;
};

class CombatHud : public playertest::PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        // This fixture does not derive from TouchFixture, so the screen size and the static look
        // finger have to be prepared here. Otherwise they would keep whatever an earlier test
        // left.
        PrepareScreen();
        auto& e = engine::Engine::Get();
        e.BeginBuild();
        engine::GameObject* canvas = MakeCanvas();
        fist = MakeRect("FistControls", canvas, {0, 0}, {10, 10});
        melee = MakeRect("MeleeControls", canvas, {0, 0}, {10, 10});
        attackIcon = MakeRect("AttackButton", melee, {0, 0}, {10, 10})->AddComponent<IconProbe>();
        // The second probe sits below an inactive object. An icon update that searched active
        // objects only would miss it and leave its list empty.
        engine::GameObject* hidden = MakeRect("Hidden", melee, {0, 0}, {10, 10});
        hidden->SetActive(false);
        hiddenIcon = MakeRect("SkillButton", hidden, {0, 0}, {10, 10})->AddComponent<IconProbe>();
        hub = MakeRect("Hub", canvas, {0, 0}, {1, 1})->AddComponent<kv_TouchHelper>();
        hub->fistModeUI = engine::Ref<engine::GameObject>(fist);
        hub->meleeModeUI = engine::Ref<engine::GameObject>(melee);

        hud = MakeRect("CombatHud", canvas, {0, 0}, {1, 1})->AddComponent<kv_TouchHelperExtended>();
        auto object = [&](const char* name) {
            engine::GameObject* go = MakeImage(name, canvas, {0, 0}, {10, 10});
            return engine::Ref<engine::GameObject>(go);
        };
        hud->WeaponInventory = object("WeaponInventory");
        hud->HandIcon = object("HandIcon");
        hud->MeleeIcon = object("MeleeIcon");
        hud->MeleeIcon->AddComponent<engine::Button>();
        hud->RestButton = object("RestButton");
        hud->RestButton->AddComponent<engine::Button>();
        // The rest button starts hidden, so a visible one later on was shown by entering a resting
        // area.
        hud->RestButton->SetActive(false);
        hud->RestButtonFill = object("RestButtonFill");
        hud->MoveControls = object("MoveControls");
        hud->CombatControls = object("CombatControls");
        hud->JoystickControls = object("JoystickControls");
        // The four cool-downs all differ, so a HUD that took the time of another skill would show
        // the wrong count-down or unlock at the wrong moment.
        skill1 = Skill("Skill1", canvas, 4.f);
        skill2 = Skill("Skill2", canvas, 6.f);
        skill1Weapon = Skill("Skill1Weapon", canvas, 5.f);
        skill2Weapon = Skill("Skill2Weapon", canvas, 8.f);
        hud->Skill_1_Btn = engine::Ref<engine::Button>(skill1.button);
        hud->Skill_1_Fill = engine::Ref<engine::Image>(skill1.fill);
        hud->Skill_2_Btn = engine::Ref<engine::Button>(skill2.button);
        hud->Skill_2_Fill = engine::Ref<engine::Image>(skill2.fill);
        hud->Skill_1_Weapon_Btn = engine::Ref<engine::Button>(skill1Weapon.button);
        hud->Skill_1_Weapon_Fill = engine::Ref<engine::Image>(skill1Weapon.fill);
        hud->Skill_2_Weapon_Btn = engine::Ref<engine::Button>(skill2Weapon.button);
        hud->Skill_2_Weapon_Fill = engine::Ref<engine::Image>(skill2Weapon.fill);

        switcher = MakeRect("Slots", canvas, {0, 0}, {1, 1})->AddComponent<kv_WeaponSwitcherWidgetScript>();
        // Each pass fills a fresh holder and then adds it to the switcher. The icon, toggle and
        // bar are children of the slot's panel, and the hold button and slot image sit on the
        // panel itself, so hiding the panel hides the whole slot.
        for (int i = 0; i < 2; ++i) {
            WeaponHolder h;
            engine::GameObject* panel = MakeRect("Slot" + std::to_string(i + 1), canvas, {0, 0}, {10, 10});
            h.panel = engine::Ref<engine::GameObject>(panel);
            h.weaponIcon = engine::Ref<engine::Image>(MakeImage("Icon", panel, {0, 0}, {5, 5})->GetComponent<engine::Image>());
            h.holdButton = engine::Ref<kv_holdButton>(panel->AddComponent<kv_holdButton>());
            h.toggleButton = engine::Ref<engine::Toggle>(MakeImage("Toggle", panel, {0, 0}, {5, 5})->AddComponent<engine::Toggle>());
            // The toggle starts off, so one that is found on later was turned on by the switcher.
            h.toggleButton->SetIsOnWithoutNotify(false);
            h.durabalitySlider = engine::Ref<engine::Slider>(MakeImage("Bar", panel, {0, 0}, {5, 5})->AddComponent<engine::Slider>());
            h.fillImage = engine::Ref<engine::Image>(MakeImage("BarFill", panel, {0, 0}, {5, 5})->GetComponent<engine::Image>());
            h.SlotImage = engine::Ref<engine::Image>(panel->AddComponent<engine::Image>());
            h.selected = "slot_selected";
            h.unselected = "slot_plain";
            switcher->weaponHolders.push_back(h);
        }
        // The gradient runs from red at 0 to green at 1. A weapon with half its durability left
        // therefore gives {0.5, 0.5, 0, 1}, which the slot test relies on.
        switcher->ColorGradient.colorKeys = {{engine::Color{1, 0, 0, 1}, 0.f}, {engine::Color{0, 1, 0, 1}, 1.f}};
        e.EndBuild();
        Run(0.1f);
    }
    SkillWidgets Skill(const std::string& name, engine::GameObject* canvas, float coolDown) {
        SkillWidgets w;
        engine::GameObject* go = MakeImage(name, canvas, {0, 0}, {10, 10});
        w.button = go->AddComponent<engine::Button>();
        go->AddComponent<kv_TouchCoolDown>()->coolDownTime = coolDown;
        // The circle is left active here although it should not be seen before a skill is used.
        // Hiding it is the HUD's job, and the cool-down test checks for that before the first
        // activation.
        w.circle = MakeRect("Circle", go, {0, 0}, {10, 10});
        w.fill = MakeImage("Fill", w.circle, {0, 0}, {10, 10})->GetComponent<engine::Image>();
        w.timer = MakeRect("Timer", go, {0, 0}, {10, 10})->AddComponent<engine::Text>();
        return w;
    }
    // The seconds are real ones: at a time scale of 0.2, RealRun(2) moves game time on by 0.4 s.
    // The cool-down tests need this difference.
    void RealRun(float seconds) { engine::Engine::Get().Run(seconds, 1.f / 60.f); }
    // An empty reference counts as not active. The object's own switch is read, so a hidden parent
    // makes no difference to the result.
    static bool Active(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }
    bool RestInteractable() const { return hud->RestButton->GetComponent<engine::Button>()->interactable; }

public: // the skill table names the widgets by member
    engine::GameObject *fist = nullptr, *melee = nullptr;
    IconProbe *attackIcon = nullptr, *hiddenIcon = nullptr;
    kv_TouchHelper* hub = nullptr;
    kv_TouchHelperExtended* hud = nullptr;
    kv_WeaponSwitcherWidgetScript* switcher = nullptr;
    SkillWidgets skill1, skill2, skill1Weapon, skill2Weapon;
};

TEST_F(CombatHud, TheFightModeButtonSwitchesControlSetsAndTellsTheHud) {
    std::vector<bool> modes;
    kv_TouchHelper::OnGameModeChange.Add(Velqo::Framework::Events::Callback<bool>(hub, [&](bool hands) { modes.push_back(hands); }));
    Take(playertest::Club);
    EXPECT_FALSE(fist->activeSelf());
    EXPECT_TRUE(melee->activeSelf());
    EXPECT_EQ(attackIcon->kinds.back(), GunType::Danda);
    EXPECT_EQ(hiddenIcon->kinds.back(), GunType::Danda) << "inactive buttons too";

    struct Press {
        bool hands;
    };
    // The club is in hand at the start, so the first press goes to the hands, the second back to
    // the weapon and the third to the hands again. The event and the control sets must change
    // within the call itself, while the weapon change is given 1.5 s before IsHandCombat is
    // checked and the next press follows.
    for (const Press p : {Press{true}, Press{false}, Press{true}}) {
        modes.clear();
        hub->OnFightModeButtonClicked();
        ASSERT_FALSE(modes.empty());
        // The first value is the one checked, so further mode events raised by the same press do
        // not matter.
        EXPECT_EQ(modes.front(), p.hands);
        EXPECT_EQ(fist->activeSelf(), p.hands);
        EXPECT_EQ(melee->activeSelf(), !p.hands);
        Run(1.5f);
        EXPECT_EQ(guns->IsHandCombat(), p.hands);
    }
}

// Three states are walked through. Without a weapon the melee icon is visible but locked; with the
// club in hand the inventory and the hand icon take its place; back in bare hands the melee icon
// returns, now usable because there is a weapon to go back to.
TEST_F(CombatHud, TheModeIconsOfferTheWeaponsOnlyWhenOneIsHeld) {
    EXPECT_TRUE(Active(hud->MeleeIcon));
    EXPECT_FALSE(hud->MeleeIcon->GetComponent<engine::Button>()->interactable) << "no weapon yet";
    EXPECT_FALSE(Active(hud->WeaponInventory));
    EXPECT_FALSE(Active(hud->HandIcon));

    Take(playertest::Club);
    EXPECT_FALSE(Active(hud->MeleeIcon));
    EXPECT_TRUE(Active(hud->WeaponInventory));
    EXPECT_TRUE(Active(hud->HandIcon));

    hub->OnFightModeButtonClicked();
    EXPECT_TRUE(Active(hud->MeleeIcon));
    EXPECT_TRUE(hud->MeleeIcon->GetComponent<engine::Button>()->interactable);
    EXPECT_FALSE(Active(hud->WeaponInventory));
}

TEST_F(CombatHud, ASkillButtonStaysLockedForItsWholeCoolDownEvenInSlowMotion) {
    struct Row {
        Velqo::Framework::Events::Multicast<>* activation;
        // The widgets are named by a pointer to member, not by address, because SetUp replaces
        // them in each round. The row is applied to the fixture only after the rebuild.
        SkillWidgets CombatHud::*widgets;
        float coolDown;
        const char* halfway;
    };
    for (const Row r : {Row{&SkillActivationEvents::Skill1Activated, &CombatHud::skill1, 4.f, "2"},
                        Row{&SkillActivationEvents::Skill2WeaponActivated, &CombatHud::skill2Weapon, 8.f, "4"}}) {
        SetUp();
        const SkillWidgets& w = this->*r.widgets;
        EXPECT_FALSE(w.circle->activeSelf()) << "hidden when made";
        // In slow motion a count-down on game time would lag far behind. After 2 real seconds of
        // the 4 s skill only 0.4 s of game time has passed, so it would still show "4" where "2"
        // is expected.
        engine::Time::SetTimeScale(0.2f);
        r.activation->Invoke();
        EXPECT_FALSE(w.button->interactable);
        EXPECT_TRUE(w.circle->activeSelf());
        EXPECT_TRUE(w.timer->enabled());
        const SkillWidgets& other = r.widgets == &CombatHud::skill1 ? skill2 : skill1;
        EXPECT_TRUE(other.button->interactable) << "other buttons stay usable";

        RealRun(r.coolDown / 2.f);
        EXPECT_FALSE(w.button->interactable);
        EXPECT_EQ(w.timer->text, r.halfway);
        // The tolerance of 0.02 is 0.08 s of a 4 s cool-down, which leaves room for a few frames
        // of 1/60 s.
        EXPECT_NEAR(w.fill->fillAmount, 0.5f, 0.02f);
        r.activation->Invoke(); // ignored while it runs
        // This is 0.1 s past the end of the first activation. Had the second activation restarted
        // the 4 s skill, 1.9 s would still be left and the button would be locked.
        RealRun(r.coolDown / 2.f + 0.1f);
        EXPECT_TRUE(w.button->interactable);
        EXPECT_FALSE(w.timer->enabled());
        EXPECT_FALSE(w.circle->activeSelf());
        // The time scale is shared by the whole engine, so it is put back before the next row and
        // before later tests.
        engine::Time::SetTimeScale(1.f);
    }
}

// The HUD is switched off after 1 s of a 4 s cool-down. The lock and the circle must go at once,
// since the button would otherwise remain unusable. The activation after switching on again must
// be accepted, which also proves that the interrupted run no longer counts as running, because
// activations during a run are ignored.
TEST_F(CombatHud, SwitchingTheHudOffMidCoolDownLeavesTheButtonUsable) {
    SkillActivationEvents::Skill1Activated.Invoke();
    RealRun(1.f);
    hud->SetEnabled(false);
    EXPECT_TRUE(skill1.button->interactable);
    EXPECT_FALSE(skill1.circle->activeSelf());
    hud->SetEnabled(true);
    SkillActivationEvents::Skill1Activated.Invoke();
    EXPECT_FALSE(skill1.button->interactable) << "a new cool-down can start";
}

TEST_F(CombatHud, WithHealthAndStaminaFullTheRestButtonIsOffAndSaysSoOncePerVisit) {
    auto* stand = engine::Engine::Get().CreateGameObject("RestingSystem");
    auto* resting = stand->AddComponent<RestingStub>();
    auto* bar = stand->AddComponent<NotificationStub>();
    resting->needMoreRest = false;
    RestingAreaEvents::OnAreaEnter.Invoke();
    EXPECT_TRUE(Active(hud->RestButton));
    EXPECT_FALSE(Active(hud->CombatControls));
    // The resting state raises no event, so the HUD has to ask for it repeatedly. The short runs
    // in this test give it time to do so before the button is checked.
    Run(0.3f);
    EXPECT_FALSE(RestInteractable());
    Run(1.f);
    EXPECT_EQ(bar->pushed, std::vector<std::string>({"HEALTH IS ALREADY FULL"}));

    // Rest is needed and then not needed again within one visit. The button follows both changes,
    // but the count of messages stays at one: only leaving and entering the area again allows a
    // second.
    resting->needMoreRest = true;
    Run(0.2f);
    EXPECT_TRUE(RestInteractable());
    resting->needMoreRest = false;
    Run(0.2f);
    EXPECT_FALSE(RestInteractable());
    EXPECT_EQ(bar->pushed.size(), 1u);

    RestingAreaEvents::OnAreaExit.Invoke();
    EXPECT_FALSE(Active(hud->RestButton));
    EXPECT_TRUE(Active(hud->CombatControls));
    RestingAreaEvents::OnAreaEnter.Invoke();
    Run(0.3f);
    EXPECT_EQ(bar->pushed.size(), 2u) << "once more for the new visit";
}

TEST_F(CombatHud, WithoutARestingSystemTheRestButtonIsUsable) {
    // The button is locked by hand first, so that finding it usable shows the HUD unlocked it and
    // did not just leave the starting value alone.
    hud->RestButton->GetComponent<engine::Button>()->interactable = false;
    RestingAreaEvents::OnAreaEnter.Invoke();
    Run(0.1f);
    EXPECT_TRUE(RestInteractable());
}

TEST_F(CombatHud, LeavingTheCampAreaWhileRestingKeepsTheRestControls) {
    Take(playertest::Club);
    engine::Engine::Get().CreateGameObject("RestingSystem")->AddComponent<RestingStub>();
    RestingAreaEvents::OnAreaEnter.Invoke();
    RestingEvents::OnRestingStarted.Invoke();
    for (const auto& hidden : {hud->MoveControls, hud->WeaponInventory, hud->JoystickControls}) EXPECT_FALSE(Active(hidden));
    const float before = hud->RestButtonFill->transform()->eulerAngles().z;
    Run(0.1f);
    // DeltaAngle gives the signed shortest way round, so an angle that wraps from 0 to 310 still
    // counts as -50. A turn of 50 degrees in 0.1 s is 500 degrees a second; a frame of 1/60 s
    // makes 8.3 degrees, so the tolerance of 3 does not admit one frame more or less.
    const float turned = engine::DeltaAngle(before, hud->RestButtonFill->transform()->eulerAngles().z);
    EXPECT_NEAR(turned, -50.f, 3.f);

    // Leaving the area normally hides the rest button and brings the combat controls back. While
    // the player is resting it must not, or the controls would return in the middle of the rest.
    RestingAreaEvents::OnAreaExit.Invoke();
    EXPECT_TRUE(Active(hud->RestButton));
    EXPECT_FALSE(Active(hud->CombatControls));

    RestingEvents::OnRestingCompleted.Invoke();
    EXPECT_FALSE(hud->IsResting);
    // The resting flag falls at once, but the controls come back about 2 s later: still hidden
    // after 1.9 s, visible after 2.1 s.
    Run(1.9f);
    EXPECT_FALSE(Active(hud->MoveControls));
    Run(0.2f);
    EXPECT_TRUE(Active(hud->MoveControls));
    EXPECT_TRUE(Active(hud->JoystickControls));
    EXPECT_TRUE(Active(hud->WeaponInventory)) << "the player holds a weapon";
}

// ---------------------------------------------------------------- weapon slots

TEST_F(CombatHud, WithOnlyTheHandsNoSlotIsShownOrSelected) {
    // With no weapon besides the hands the current index is -1, meaning that no slot is selected.
    // The slots must be locked as well as hidden, and they show the unselected sprite given to
    // them in SetUp.
    switcher->UpdateLoadout();
    EXPECT_EQ(switcher->currentWeaponIndex, -1);
    for (const WeaponHolder& h : switcher->weaponHolders) {
        EXPECT_FALSE(h.panel->activeSelf());
        EXPECT_FALSE(h.toggleButton->interactable);
        EXPECT_FALSE(h.holdButton->interactable);
        EXPECT_EQ(h.SlotImage->sprite, "slot_plain");
    }
}

TEST_F(CombatHud, EachSlotShowsItsWeaponAndDurability) {
    kv_GameData* data = kv_GameData::Instance();
    // The weapon table belongs to the shared settings, so the icon name is saved here and restored
    // below for later tests.
    const std::string savedIcon = data->AllWeapons[playertest::Club].GunIcon;
    data->AllWeapons[playertest::Club].GunIcon = "club_icon";
    Take(playertest::Club);
    Take(playertest::Axe, 10);
    const WeaponHolder& club = switcher->weaponHolders[0];
    const WeaponHolder& axe = switcher->weaponHolders[1];
    // Index 0 of the loadout is the hands, so weapon index 2 belongs to the second holder: the
    // holder at position i shows the weapon at i + 1.
    EXPECT_EQ(switcher->currentWeaponIndex, 2);
    EXPECT_TRUE(club.panel->activeSelf());
    EXPECT_TRUE(axe.panel->activeSelf());
    EXPECT_EQ(club.gunId, playertest::Club);
    EXPECT_EQ(axe.gunId, playertest::Axe);
    EXPECT_EQ(club.weaponIcon->sprite, "club_icon");
    EXPECT_FLOAT_EQ(club.durabalitySlider->maxValue, 25.f);
    EXPECT_FLOAT_EQ(club.durabalitySlider->value(), 25.f);
    EXPECT_FLOAT_EQ(axe.durabalitySlider->maxValue, 20.f);
    EXPECT_FLOAT_EQ(axe.durabalitySlider->value(), 10.f);
    EXPECT_EQ(club.fillImage->color, (engine::Color{0, 1, 0, 1}));
    // The axe has 10 of 20 durability left, a share of 0.5, which lies midway between red and
    // green. The club has 25 of 25 and gets the full green.
    EXPECT_EQ(axe.fillImage->color, (engine::Color{0.5f, 0.5f, 0, 1}));
    EXPECT_EQ(axe.SlotImage->sprite, "slot_selected");
    EXPECT_TRUE(axe.toggleButton->isOn());
    EXPECT_EQ(club.SlotImage->sprite, "slot_plain");
    data->AllWeapons[playertest::Club].GunIcon = savedIcon;

    // Only the axe in hand loses durability, 10 - 4 = 6. The test does not call UpdateLoadout
    // itself, so the slider has to be refreshed by the loss.
    guns->ReduceDurabilityOfCurrentGun(4);
    EXPECT_FLOAT_EQ(axe.durabalitySlider->value(), 6.f) << "refreshed on the durability event";
}

TEST_F(CombatHud, ATapSwitchesToTheSlotAndALongPressDropsItsWeapon) {
    Take(playertest::Club);
    Take(playertest::Axe);
    // The argument is an index into the loadout, where the hands are 0, so 1 selects the club in
    // the first holder.
    switcher->CallMethod("ChangeWeapon", {1});
    EXPECT_EQ(guns->GetCurrentWeaponIndex(), 1);
    EXPECT_EQ(switcher->weaponHolders[0].SlotImage->sprite, "slot_selected");
    EXPECT_EQ(switcher->weaponHolders[1].SlotImage->sprite, "slot_plain");
    // The switch gets time to finish before the long press acts on the weapon.
    Run(1.5f);

    switcher->CallMethod("WeaponLongPress", {1});
    Run(3.f);
    // Dropping the club closes the gap in the loadout: the axe moves from index 2 to 1. The first
    // holder must therefore show the axe now, and the second has nothing left to show.
    EXPECT_EQ(SlotIds(), std::vector<int>({playertest::Hands, playertest::Axe}));
    EXPECT_TRUE(switcher->weaponHolders[0].panel->activeSelf());
    EXPECT_EQ(switcher->weaponHolders[0].gunId, playertest::Axe);
    EXPECT_FALSE(switcher->weaponHolders[1].panel->activeSelf());
}

} // namespace
} // namespace touchtest
