#pragma once
// The in-match touch hub. The HUD's widgets call its handlers (designer bindings by method
// name); each handler raises a static button event that gameplay components subscribe to,
// so HUD and character never reference each other. It also switches the HUD between the
// bare-hands and the weapon control sets, and keeps the fingers that widgets have claimed
// so the look-drag pad ignores them.
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/Component.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "framework/events/Multicast.h"
#include "player/PlayerHooks.h"

class kv_GunManager;
class kv_TouchCoolDown;

class kv_TouchHelper : public engine::Component {
public:
    using ButtonEvent = Velqo::Framework::Events::Multicast<>;
    using BoolEvent = Velqo::Framework::Events::Multicast<bool>;

    // designer references
    engine::Ref<engine::GameObject> PushToTalkButton;
    engine::Ref<engine::GameObject> fistModeUI;  // bare-hands control set
    engine::Ref<engine::GameObject> meleeModeUI; // weapon control set
    // Made on the hub's object when the scene gives none (10 s).
    engine::Ref<kv_TouchCoolDown> coolDown_EvadeBtn;

    // state
    bool FireDown = false;
    bool isAim = false;
    engine::Ref<engine::Canvas> m_Canvas;
    engine::Ref<engine::GameObject> Chat; // the room chat window
    // Finger ids claimed by widgets (the movement stick, touch blockers).
    std::vector<int> ActiveIgnoreTouches;

    static inline engine::Ref<kv_TouchHelper> m_Instance;
    static inline int m_Touch = -1; // the look finger
    static inline std::vector<int> m_Touches;

    // Static button events, raised by the handlers below.
    static inline ButtonEvent OnFireClick, OnReload, OnKit, OnPause;
    // The character controller's lists: it listens there.
    static inline ButtonEvent& OnCrouch = PlayerTouchEvents::OnCrouch;
    static inline ButtonEvent& OnJump = PlayerTouchEvents::OnJump;
    static inline ButtonEvent OnTapAndHoldEnable, OnTapAndHoldDisable, OnBlockEnable, OnBlockDisable;
    static inline ButtonEvent OnAttack, OnAbility1, OnAbility2, OnEvade, OnRest;
    static inline BoolEvent OnTransmit;
    // True: bare hands.
    static inline BoolEvent OnGameModeChange;

    kv_TouchHelper();
    // The scene's hub, searched on first use.
    static kv_TouchHelper* Instance();

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // handlers of the HUD's widgets
    void OnAttackClicked();
    void OnTapAndHoldEnabled();
    void OnTapAndHoldDisabled();
    void OnBlockEnabled();
    void OnBlockDisabled();
    void OnAbility1Clicked();
    void OnAbility2Clicked();
    // Only when the evade cool-down allows a click.
    void OnEvadeClicked();
    void OnRestButtonClicked();
    void OnJumpClicked();
    void OnCrouchClicked();
    void OnFireClicked();
    void OnReloadClicked();
    void OnKitClicked();
    void OnPauseClick();
    void EnableMicro(bool enable);
    void OnChat();
    void SetAim();
    void OnPushToTalkChange(bool active);

    // control sets
    void OnFightModeButtonClicked();
    void OnWeaponChanged(int GunID);
    void UpdateWeaponCombatIcons();

    // The local player's weapons manager: the game manager's local player, else a scene search.
    static kv_GunManager* LocalGunManager();

    // The look finger: the current one while it stays unclaimed, else the first unclaimed
    // finger; -1 when none.
    static int GetUsableTouch();
    static std::vector<int>& GetValuesFromTouches(const std::vector<engine::Touch>& touches);
    // Limits the pitch of a rotation to [minimumX, maximumX] degrees.
    static glm::quat ClampRotationAroundXAxis(glm::quat q, float minimumX, float maximumX);

private:
    void OnSpawn();
    void ShowControlSet(bool isHandCombat);
};
