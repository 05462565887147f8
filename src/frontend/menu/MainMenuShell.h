#pragma once
// The small pieces that hold the main menu together: the terms-of-use popup of a first
// launch, the support mail form, the parallax drift of menu art, the scene switch of the
// play button, and the component that keeps a control selected.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace engine {
class RectTransform;
}

class TermsConditionsPopup : public engine::Component {
public:
    static constexpr const char* TermsConditions_PlayerPrefs_Key = "terms_conditions";
    static constexpr const char* kToSKey = "ToS_URL";
    static constexpr const char* kPrivacyPolicyKey = "PrivacyPolicy_URL";

    void Awake() override;
    void OnEnable() override;
    void OnToS();
    void OnPP();
    // Stores the acceptance and lets the lobby's start-up go on.
    void OnAccept();

private:
    static void OpenGameTextAddress(const char* key);
};

class ZUISupportScreen : public engine::Component {
public:
    // The support address: designer data, "" until a build sets it.
    std::string email_string;
    std::string body_string;

    void Awake() override;
    void Start() override;
    // Opens the mail handler on a mail to the support address; nothing without an address.
    void SendEMailToSingleRecipient(const std::string& subject);
    // URL escaping with spaces written "%20".
    static std::string EscapeURLFunction(const std::string& text);
    // The body: a prompt, three blank lines and the device's facts, CR LF between lines.
    static std::string BuildBody();
};

class UI_ParallaxObject : public engine::Component {
public:
    engine::Ref<engine::GameObject> mainMenu; // the drift pauses while it is inactive
    glm::vec2 origin{0.f};
    engine::Ref<engine::RectTransform> rt;
    bool isMobile = false;
    bool tweenBack = false;
    glm::vec2 touchStartPos{0.f};
    float depthFactor = 1.f;

    void Start() override;
    void Update() override;

private:
    glm::vec2 position() const;
    void SetPosition(glm::vec2 p);
};

// Puts the last selected control back when a click on empty space cleared the selection.
class kv_PreventDeselectionGroup : public engine::Component {
public:
    engine::Ref<engine::GameObject> sel;

    void Update() override;
};

// The kit's options menu marker: carries nothing and does nothing.
class kv_OptionsMenu : public engine::Component {};

// The kit's localisation ids on a label; nothing reads them.
class kv_LocalizationUI : public engine::Component {
public:
    std::string StringID;
    std::string ExtraString;
    std::vector<std::string> StringIDs;
    int m_UIType = 0;
    int StringCase = 0;
    bool Plural = false;
    bool Extra = false;
    std::string FormatedText;
    bool ManuallyAssignId = false;
    int _arrayID = 0;
};

class MainMenuManager : public engine::Component {
public:
    void Awake() override;
    // Loads the scene of that name at once.
    void PlayButtonMoveScene(const std::string& level);
};
