/*
 * Five components that share no state and do not call each other. Those driven by buttons register
 * their handlers by name in Awake; the other two work in Update, one moving a rect from the
 * pointer or touch, the other watching the event system's selection. The support form builds its
 * body in Start and escapes it only when a mail is sent.
 */
#include "frontend/menu/MainMenuShell.h"

#include <cstdio>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/lobby/kv_Lobby.h"
#include "framework/lobby/kv_LobbyUI.h"
#include "framework/match/MatchHooks.h"
#include "platform/prefs/PlayerPrefs.h"

// ---------------------------------------------------------------- terms of use

void TermsConditionsPopup::Awake() {
    RegisterMethod("OnToS", std::function<void()>([this] { OnToS(); }));
    RegisterMethod("OnPP", std::function<void()>([this] { OnPP(); }));
    RegisterMethod("OnAccept", std::function<void()>([this] { OnAccept(); }));
}

void TermsConditionsPopup::OnEnable() {
    if (kv_LobbyUI* lobby = kv_LobbyUI::Instance()) lobby->SetEnableWindow("header", false);
}

void TermsConditionsPopup::OnToS() { OpenGameTextAddress(kToSKey); }
void TermsConditionsPopup::OnPP() { OpenGameTextAddress(kPrivacyPolicyKey); }

void TermsConditionsPopup::OpenGameTextAddress(const char* key) {
    // The hook can be unset; the address is then empty and is rejected below.
    const auto& text = MatchHooks::GameText();
    const std::string address = text ? text(key) : std::string();
    // Without a game-texts table the hook answers with the key itself.
    if (address.empty() || address == key || !(address.starts_with("https://") || address.starts_with("http://"))) {
        engine::Debug::LogError(std::string("TermsConditionsPopup: no web address under ") + key);
        return;
    }
    engine::Application::OpenURL(address);
}

void TermsConditionsPopup::OnAccept() {
    // A lobby takes over the acceptance, and the return keeps the preference from being written
    // here too. Without one, the 1 under the key is the record.
    if (kv_Lobby* lobby = kv_Lobby::Instance()) {
        lobby->AcceptTermsAndConditions();
        return;
    }
    platform::PlayerPrefs::SetInt(TermsConditions_PlayerPrefs_Key, 1);
}

// ---------------------------------------------------------------- support mail

void ZUISupportScreen::Awake() {
    RegisterMethod("SendEMailToSingleRecipient",
                   [this](const engine::MethodArgs& a) { SendEMailToSingleRecipient(engine::MethodArg<std::string>(a, 0)); });
}

void ZUISupportScreen::Start() { body_string = BuildBody(); }

std::string ZUISupportScreen::BuildBody() {
    const std::string nl = "\r\n";
    return "Type your message ... " + nl + " " + nl + " " + nl + " " + nl +
           "  Device ID : " + engine::SystemInfo::deviceUniqueIdentifier() + nl +
           "  Device Name :" + engine::SystemInfo::deviceName() + nl +
           "  Device Model : " + engine::SystemInfo::deviceModel() + nl +
           "  Device OS : " + engine::SystemInfo::operatingSystem() + nl +
           "  OS Version : " + engine::SystemInfo::operatingSystemFamily() + nl +
           "  App Version Name : v" + engine::Application::version();
}

void ZUISupportScreen::SendEMailToSingleRecipient(const std::string& subject) {
    if (email_string.empty()) {
        engine::Debug::LogError("ZUISupportScreen: no support address is set");
        return;
    }
    // Subject and body are escaped because a raw "&" or line break in them would end the field
    // early; the address goes in as it is.
    engine::Application::OpenURL("mailto:" + email_string + "?subject=" + EscapeURLFunction(subject) +
                                 "&body=" + EscapeURLFunction(body_string));
}

// Works byte by byte, so a UTF-8 character becomes one escape for each non-ASCII byte. "A b+c" is
// "A+b%2Bc" after the first loop and "A%20b%2Bc" after the second.
std::string ZUISupportScreen::EscapeURLFunction(const std::string& text) {
    std::string out;
    // Three characters is the longest a byte can become, as in "%0D".
    out.reserve(text.size() * 3);
    // Unsigned, so a byte above 127 prints as two hex digits and not as a sign-extended negative
    // number.
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '*';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    // The mail handlers read "+" as itself, not as a space.
    std::string spaced;
    spaced.reserve(out.size());
    // A literal plus has already become "%2B", so each "+" left here stands for a space.
    for (char c : out) spaced += c == '+' ? std::string("%20") : std::string(1, c);
    return spaced;
}

// ---------------------------------------------------------------- parallax

void UI_ParallaxObject::Start() {
    if (!rt) rt = GetComponent<engine::RectTransform>();
    // Read after rt is resolved, because position() answers zero without a rect.
    origin = position();
}

glm::vec2 UI_ParallaxObject::position() const {
    const engine::RectTransform* r = rt.get();
    return r ? r->anchoredPosition : glm::vec2(0.f);
}

void UI_ParallaxObject::SetPosition(glm::vec2 p) {
    if (engine::RectTransform* r = rt.get()) r->anchoredPosition = p;
}

void UI_ParallaxObject::Update() {
    // An unset mainMenu does not pause the drift.
    if (mainMenu && !mainMenu->activeInHierarchy()) return;
    const glm::vec2 screen(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()));
    // Turns pixels into a fraction of the screen; a screen without size gives zero instead of a
    // division by zero.
    auto viewport = [&](glm::vec2 pixels) { return screen.x > 0.f && screen.y > 0.f ? pixels / screen : glm::vec2(0.f); };
    if (!isMobile) {
        // Always measured from origin, so the offset cannot build up: on a screen 1920 wide, a
        // mouse at x 960 with depthFactor 20 puts the art 10 units from origin in x.
        SetPosition(origin + viewport(engine::Input::mousePosition()) * depthFactor);
        return;
    }
    if (tweenBack) {
        // Each frame covers a fifth of the distance left: 10 units become 8, then 6.4, until less
        // than 0.5 remains and the art snaps to origin. The step is per frame, not scaled by time.
        const glm::vec2 p = position() + (origin - position()) * 0.2f;
        if (glm::distance(p, origin) < 0.5f) {
            SetPosition(origin);
            tweenBack = false;
        } else {
            SetPosition(p);
        }
    }
    if (engine::Input::touchCount() < 1) return;
    const engine::Touch touch = engine::Input::GetTouch(0);
    const glm::vec2 at = viewport(touch.position);
    switch (touch.phase) {
    case engine::TouchPhase::Began:
        tweenBack = false;
        touchStartPos = at;
        break;
    case engine::TouchPhase::Moved:
        SetPosition(position() + (at - touchStartPos) * depthFactor);
        // The next move is measured from here; otherwise the whole drag so far would be added
        // again on each move.
        touchStartPos = at;
        break;
    case engine::TouchPhase::Ended: tweenBack = true; break;
    default: break;
    }
}

// ---------------------------------------------------------------- selection

void kv_PreventDeselectionGroup::Update() {
    auto& events = engine::EventSystem::current();
    engine::GameObject* selected = events.currentSelectedGameObject();
    // A new selection is remembered, and a cleared one is replaced by the remembered control. With
    // neither, nothing is set.
    if (selected && selected != sel.get())
        sel = selected;
    else if (!selected && sel)
        events.SetSelectedGameObject(sel.get());
}

// ---------------------------------------------------------------- scene switch

void MainMenuManager::Awake() {
    RegisterMethod("PlayButtonMoveScene",
                   [this](const engine::MethodArgs& a) { PlayButtonMoveScene(engine::MethodArg<std::string>(a, 0)); });
}

void MainMenuManager::PlayButtonMoveScene(const std::string& level) { engine::SceneManager::LoadScene(level); }
