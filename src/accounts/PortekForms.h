#pragma once
// The forms of the login screen's panels: each reads its fields, checks them in order,
// shows the first failure on the screen's message line and only then asks the screen to
// send. Lengths count characters.
#include <string>

#include "accounts/PortekProtocol.h"
#include "engine/Component.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"

class kv_Gatehold;

class kv_SignIn : public engine::Component {
public:
    engine::Ref<engine::InputField> UserNameInput, PasswordInput;
    engine::Ref<engine::Text> KillStatic, Deathstatic, ScoreStatic, PlayTimeStatic, CoinsText, ClanNameText;
    engine::Ref<engine::Toggle> RememberToggle;
    engine::Ref<kv_Gatehold> Login;

    void Awake() override;
    void OnDisable() override;
    void DoSignIn();
    bool SignIn();
    void OnLogin(const LoginUserInfo& info);
    bool RememberMe() const;
    void ResetFields();
    void SetCredentials(const std::string& user, const std::string& pass);
};

class kv_SignUp : public engine::Component {
public:
    int MaxNameLenght = 16;
    engine::Ref<engine::InputField> UserNameInput, NickNameInput, EmailInput, PasswordInput, RePasswordInput;
    engine::Ref<kv_Gatehold> Login;

    void Awake() override;
    void Update() override;
    void SignUp();
};

class kv_ResetPassword : public engine::Component {
public:
    engine::Ref<engine::InputField> UsernameInput, EmailInput, KeyInput, NewPassInput, ReNewPassInput;
    engine::Ref<kv_Gatehold> Login;
    std::string user;

    void Awake() override;
    void SendEmail();
    void ChangePassword();
};

class kv_ChangePassword : public engine::Component {
public:
    engine::Ref<engine::InputField> CurrentPassInput, NewPassInput, ReNewPassInput;
    engine::Ref<kv_Gatehold> Login;

    void Awake() override;
    void ResetPassword();
    void Open();
};

namespace ORVO::Portek {

class kv_PasswordField : public engine::Component {
public:
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::Image> iconImg;
    std::string HideIcon, VisibleIcon;

    void Awake() override;
    void Switch();
};

class kv_SubmitButton : public engine::Component {
public:
    engine::KeyCode submitKey = engine::KeyCode::Return;

    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Button> _button;
};

} // namespace ORVO::Portek

// Whole-text matches of the forms' patterns (RE2: linear time, no time-out needed).
namespace PortekPatterns {
bool IsEmail(const std::string& text);
bool IsLoginName(const std::string& text); // "^[a-zA-Z0-9_ ]+$"
// The login-name field's text without characters other than ASCII letters, digits and spaces.
std::string NameFieldFilter(const std::string& text);
} // namespace PortekPatterns
