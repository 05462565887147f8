// The menu's small pieces on their own: texts the screens write, the support mail's
// escaping, the result popup's forms, the currency bar's balances, the sound player, the
// parallax drift and the kept selection.
#include <gtest/gtest.h>

#include "MenuFixture.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "frontend/menu/ButtonClickManager.h"
#include "frontend/menu/MainMenuShell.h"
#include "frontend/menu/MenuSupport.h"
#include "frontend/menu/ZUICurrency.h"
#include "frontend/menu/ZUIPurchasePopup.h"

namespace {

namespace ps = Velqo::Framework::PlatformServices;

using MenuPieces = menutest::MenuWorld;

// A plain TEST, not the menu world: the three functions take literals and need no scene or
// preferences. Each table row is printed when its comparison fails, which tells the rows of one
// loop apart.
TEST(MenuTexts, NumbersPlayerNamesAndMailEscaping) {
    struct Number {
        float value;
        const char* text;
    };
    // Whole values come out without a decimal point and fractions with just the digits they need.
    // 0.1f is stored as roughly 0.100000001, so printing with full precision would fail that row,
    // while a fixed count of decimals would fail "100".
    for (const Number& n : {Number{100.f, "100"}, Number{12.5f, "12.5"}, Number{-1.f, "-1"}, Number{0.f, "0"}, Number{0.1f, "0.1"}})
        EXPECT_EQ(MenuSupport::NumberText(n.value), n.text) << n.text;
    struct Case {
        std::string in, out;
    };
    // Only "<" is wrapped in a noparse pair; ">" passes as it is. "<b>" becomes
    // "<noparse><</noparse>b>", which no longer opens a tag. The third row brings its own closing
    // noparse: its "<" is wrapped as well, so it cannot end the wrapping early and let the colour
    // tag through.
    for (const Case& c : std::vector<Case>{{"Ann", "Ann"},
                                           {"<b>Boss</b>", "<noparse><</noparse>b>Boss<noparse><</noparse>/b>"},
                                           {"a</noparse><color=red>", "a<noparse><</noparse>/noparse><noparse><</noparse>color=red>"}})
        EXPECT_EQ(MenuSupport::EscapeRichText(c.in), c.out) << c.in;
    // A space becomes %20 and not "+", and a literal "+" becomes %2B, so the two stay distinct.
    // Letters, "-", "_", "." and "*" pass unchanged. Escaping goes byte by byte with upper-case
    // hex digits: the accented letter is two bytes in UTF-8 and gives %C3%A9.
    for (const Case& c : std::vector<Case>{{"Support request", "Support%20request"},
                                           {"1+1 = 2", "1%2B1%20%3D%202"},
                                           {"line\r\nnext", "line%0D%0Anext"},
                                           {"A-Z_a.z*", "A-Z_a.z*"},
                                           {"x&y?z#/:", "x%26y%3Fz%23%2F%3A"},
                                           {"caf\xc3\xa9", "caf%C3%A9"},
                                           {"", ""}})
        EXPECT_EQ(ZUISupportScreen::EscapeURLFunction(c.in), c.out) << c.in;
}

// One popup goes through all its forms with no reset in between, so each setup call must also
// switch off what the previous form left on. A fresh popup for each form would not show such
// leftovers.
TEST_F(MenuPieces, ThePurchasePopupShowsOneFormAtATime) {
    auto* popup = Make<ZUIPurchasePopup>("Popup");
    engine::GameObject* root = popup->gameObject();
    auto text = [&](const std::string& name) { return Make<engine::Text>(name, root); };
    popup->HeaderText = text("Header");
    popup->AcknowledgementText = text("Ack");
    popup->RequiredCoinText = text("Coins");
    popup->RequiredDiamondText = text("Diamonds");
    popup->VantelText = text("Vantel");
    popup->ContextSuccess = Object("Success", root);
    popup->ContextNotEnough = Object("NotEnough", root);
    popup->GoldCoinObj = Object("Gold", root);
    popup->SilverCoinObj = Object("Silver", root);
    popup->GoldCoinImage = Make<engine::Image>("GoldImage", root);
    popup->SilverCoinImage = Make<engine::Image>("SilverImage", root);
    popup->VantelCloseBtn = Make<engine::Button>("VantelClose", root);
    // activeSelf is the object's own switch, whatever its parents' state. An empty reference
    // counts as off, so an EXPECT_FALSE would also pass for a field nobody filled; that is why the
    // pieces are wired up first.
    auto on = [](const auto& ref) { return ref.get() && ref->gameObject()->activeSelf(); };
    auto objectOn = [](const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); };

    // The flag picks the currency: true shows the gold coin and writes the price to
    // RequiredCoinText, false shows the silver coin and writes it to RequiredDiamondText.
    popup->SetupUnsuccessfulPurchase("35", true);
    EXPECT_EQ(popup->HeaderText->text, "NOT ENOUGH CURRENCY");
    EXPECT_TRUE(objectOn(popup->ContextNotEnough));
    EXPECT_FALSE(objectOn(popup->ContextSuccess));
    EXPECT_TRUE(objectOn(popup->GoldCoinObj));
    EXPECT_FALSE(objectOn(popup->SilverCoinObj));
    EXPECT_EQ(popup->RequiredCoinText->text, "35");
    EXPECT_FALSE(on(popup->VantelText));
    EXPECT_FALSE(on(popup->VantelCloseBtn));

    // Called while the gold form is still up, so it has to hide the gold object as well as show
    // the silver one.
    popup->SetupUnsuccessfulPurchase("4", false);
    EXPECT_FALSE(objectOn(popup->GoldCoinObj));
    EXPECT_TRUE(objectOn(popup->SilverCoinObj));
    EXPECT_TRUE(on(popup->SilverCoinImage));
    EXPECT_EQ(popup->RequiredDiamondText->text, "4");

    // Neither context object belongs to this form, so the NotEnough one left on by the call before
    // must go off.
    popup->ShowVantelPopup("Credited: 7");
    EXPECT_EQ(popup->HeaderText->text, "VANTEL");
    EXPECT_EQ(popup->VantelText->text, "Credited: 7");
    EXPECT_TRUE(on(popup->VantelText));
    EXPECT_TRUE(on(popup->VantelCloseBtn));
    EXPECT_FALSE(objectOn(popup->ContextSuccess));
    EXPECT_FALSE(objectOn(popup->ContextNotEnough));
    EXPECT_TRUE(engine::Debug::CapturedContains("Showing Vantel Popup"));

    // Without a facade the player has no name; the thanks still shows, the name escaped when there is one.
    popup->SetupSuccessfulPurchase();
    EXPECT_EQ(popup->HeaderText->text, "SUCCESS");
    EXPECT_TRUE(objectOn(popup->ContextSuccess));
    EXPECT_FALSE(objectOn(popup->ContextNotEnough));
    EXPECT_FALSE(on(popup->VantelText));
    // The two spaces in a row are expected: the name stands between "THANK YOU " and " FOR YOUR
    // PURCHASE", and an empty name leaves both of them.
    EXPECT_EQ(popup->AcknowledgementText->text, "THANK YOU  FOR YOUR PURCHASE. TOKENS ARE CREDITED TO YOUR ACCOUNT.");
    // The name carries an opening tag. Escaped, it is shown as typed and does not turn the rest of
    // the sentence italic.
    popup->UpdateTextWithPlayerName("<i>Zed");
    EXPECT_EQ(popup->AcknowledgementText->text,
              "THANK YOU <noparse><</noparse>i>Zed FOR YOUR PURCHASE. TOKENS ARE CREDITED TO YOUR ACCOUNT.");
}

// A currency service that answers when told to.
class ScriptedCurrency : public ps::ICurrencyService {
public:
    std::string ClassName() const override { return "ScriptedCurrency"; }
    // Does nothing, so no answer arrives by itself. The test dispatches the signal by hand and can
    // read the balances before, after a failure and after a success.
    void Initialize() override {}
    Velqo::Framework::Events::Signal<bool>& GetOnInitialisedCallback() override { return initialised; }
    Velqo::Framework::Events::Signal<>& GetOnCurrencyUpdatedCallback() override { return updated; }
    // Hands out the member itself, so a list the test assigns later is what the next caller gets
    // from the same service.
    std::vector<ps::Currency>& GetCurrentCurrencies() override { return currencies; }
    void GiveCurrencyToUser(const ps::Currency&) override {}
    Velqo::Framework::Events::Signal<bool> initialised;
    Velqo::Framework::Events::Signal<> updated;
    std::vector<ps::Currency> currencies;
};

// The order of steps matters here: balances are read before any answer, then after a failed one, a
// successful one and an update. The same bar takes the failure and then the success, so a failure
// must not be final.
TEST_F(MenuPieces, TheCurrencyBarReadsBalancesByTypeAndZeroUntilTheServiceAnswered) {
    auto* bar = Make<ZUICurrency>("Bar");
    bar->SoftCurrencyText = Make<engine::Text>("Coins", bar->gameObject());
    bar->HardCurrencyText = Make<engine::Text>("Diamonds", bar->gameObject());
    // A mark no balance would produce. Had the failed answer written a "0" into the text, the
    // check below would catch it.
    bar->SoftCurrencyText->text = "-";
    auto service = std::make_shared<ScriptedCurrency>();
    // The lookup goes by the type code. Reading by position would give 7 coins and 120 diamonds.
    service->currencies = {{"DI", 7}, {"CO", 120}}; // diamonds listed first
    bar->CurrencyService = service;
    // The test connects the first signal only. The texts' later reaction to the updated signal
    // depends on the bar connecting to that one itself.
    service->initialised.Connect(bar, &ZUICurrency::InitCurrencyServices);
    // The service already lists 120 coins at this point, yet the bar must read 0 until the answer
    // has come.
    EXPECT_EQ(bar->GetCoinAmount(), 0) << "not answered yet";
    EXPECT_EQ(bar->GetDiamondAmount(), 0);
    service->initialised.Dispatch(false);
    EXPECT_EQ(bar->GetCoinAmount(), 0) << "a failed service leaves the list empty";
    EXPECT_TRUE(bar->Currencies().empty());
    EXPECT_EQ(bar->SoftCurrencyText->text, "-") << "the texts keep their scene values";
    service->initialised.Dispatch(true);
    EXPECT_EQ(bar->GetCoinAmount(), 120);
    EXPECT_EQ(bar->GetDiamondAmount(), 7);
    EXPECT_EQ(bar->SoftCurrencyText->text, "120");
    EXPECT_EQ(bar->HardCurrencyText->text, "7");
    // The new list replaces the old one and has no "DI" entry, so the earlier 7 must not linger.
    // The bar learns of the change from the dispatch that follows.
    service->currencies = {{"CO", 95}};
    service->updated.Dispatch();
    EXPECT_EQ(bar->SoftCurrencyText->text, "95");
    EXPECT_EQ(bar->HardCurrencyText->text, "0") << "a currency the service does not list reads 0";
}

TEST_F(MenuPieces, EachSoundCutsTheOneBefore) {
    auto* sounds = Make<ButtonClickManager>("Sounds");
    auto* source = sounds->gameObject()->AddComponent<engine::AudioSource>();
    // Keeps the source from starting by itself, so the plays in the log come from the three calls
    // below.
    source->playOnAwake = false;
    sounds->audioSource = source;
    sounds->BtnClick = {"click", 0.2f};
    sounds->TabClick = {"tab", 0.2f};
    sounds->CharacterSkinReveal = {"reveal", 2.f};
    sounds->CharacterSkinReveal = {"reveal", 2.f};
    sounds->PlayCharacterSkinReveal();
    sounds->ButtonClick();
    sounds->PlayTabClick();
    std::vector<std::string> calls;
    for (const auto& c : source->calls())
        calls.push_back((c.kind == engine::AudioSource::CallKind::Play ? "play " : c.kind == engine::AudioSource::CallKind::Stop ? "stop " : "? ") + c.clip);
    // An assertion that ends the test, because with fewer than six calls the "end() - 6" below
    // would point before the start of the vector.
    ASSERT_GE(calls.size(), 6u);
    // Each sound makes two calls, a stop and then a play, so three sounds make six. A stop is
    // logged with the clip held at that moment, and the first has no name because no clip was set
    // yet. Comparing just the last six leaves earlier calls out of account.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 6, calls.end()),
              (std::vector<std::string>{"stop ", "play reveal", "stop reveal", "play click", "stop click", "play tab"}));
    EXPECT_EQ(source->clip.name, "tab");
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(MenuPieces, TheParallaxDriftsWithTheTouchAndTweensBack) {
    auto input = std::make_shared<engine::ScriptedInputSource>();
    engine::Input::SetSource(input);
    // Round sizes keep the arithmetic plain: 100 pixels across and 50 pixels up are each a tenth
    // of the screen.
    engine::Screen::width() = 1000;
    engine::Screen::height() = 500;
    engine::GameObject* menu = Object("Menu");
    auto* art = Make<UI_ParallaxObject>("Art", menu);
    auto* rt = art->gameObject()->AddComponent<engine::RectTransform>();
    rt->anchoredPosition = {10.f, 20.f};
    art->isMobile = true;
    art->depthFactor = 100.f;
    art->mainMenu = menu;
    // The first frame lets the art take its origin from the anchored position before a touch can
    // move it.
    engine::Engine::Get().Step(1.f / 30.f);
    EXPECT_EQ(art->origin, glm::vec2(10.f, 20.f));
    // The touch goes down in a frame of its own, so the following move has a starting point.
    input->At(0).TouchDown(0, {500.f, 250.f});
    engine::Engine::Get().Step(1.f / 30.f);
    input->At(0).TouchMove(0, {600.f, 300.f}); // a tenth of the width, a tenth of the height
    engine::Engine::Get().Step(1.f / 30.f);
    // The drift is the share of the screen moved times depthFactor, added to the origin: 10 +
    // 100/1000 * 100 = 20 across, and 20 + 50/500 * 100 = 30 up.
    EXPECT_NEAR(rt->anchoredPosition.x, 20.f, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition.y, 30.f, 1e-3f);
    // Paused while the menu is off.
    menu->SetActive(false);
    input->At(0).TouchMove(0, {900.f, 300.f});
    engine::Engine::Get().Step(1.f / 30.f);
    // The menu comes back on before the release, so the art is running again in the frame that
    // sees the finger lift and starts the way back.
    menu->SetActive(true);
    input->At(0).TouchUp(0);
    engine::Engine::Get().Step(1.f / 30.f);
    EXPECT_TRUE(art->tweenBack);
    // Forty frames of a thirtieth of a second are about 1.3 seconds, enough for the tween to end.
    for (int i = 0; i < 40; ++i) engine::Engine::Get().Step(1.f / 30.f);
    // Exact equality holds only if the tween finishes on the origin itself; an approach that
    // merely gets close would fail.
    EXPECT_EQ(rt->anchoredPosition, art->origin) << "snapped back";
    EXPECT_FALSE(art->tweenBack);
    // The source is set through a static call, so it is cleared to keep this test's script from
    // staying in place afterwards.
    engine::Input::SetSource(nullptr);
}

TEST_F(MenuPieces, ASelectionIsKeptWhenNothingIsSelected) {
    auto* keep = Make<kv_PreventDeselectionGroup>("Keep");
    engine::GameObject* button = Object("Button");
    auto& events = engine::EventSystem::current();
    events.SetSelectedGameObject(button);
    // The component picks up the selection during a frame, so one must pass before the selection
    // is cleared; otherwise it would have nothing to restore.
    engine::Engine::Get().Step(1.f / 30.f);
    EXPECT_EQ(keep->sel.get(), button);
    events.SetSelectedGameObject(nullptr);
    engine::Engine::Get().Step(1.f / 30.f);
    EXPECT_EQ(events.currentSelectedGameObject(), button);
}

} // namespace
