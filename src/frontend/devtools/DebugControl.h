#pragma once
// The developers' debug panel, kept across scene loads (the first instance stays, later
// copies destroy themselves) and opened only by its debug button: level and app details,
// the in-game log console, progress reset, currency grants and deductions, the ad test,
// clearing camps, jumping to a checkpoint and unlocking every arsenal item.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "frontend/devtools/DebugLogConsole.h"

class kv_AIShooterAgent;

class DebugControl : public engine::Component {
public:
    static constexpr const char* CoinsCurrency = "CO";
    static constexpr const char* AnalyticsSource = "Debug";
    // Real time between two enemies of a camp being killed.
    static constexpr float KillInterval = 0.25f;
    // Real time given to a grant before the purchase it pays for.
    static constexpr float GrantWait = 1.f;

    engine::Ref<engine::GameObject> debugPanel;
    engine::Ref<engine::GameObject> debugButton;
    engine::Ref<engine::InputField> coinCurrencyInputField;
    engine::Ref<engine::InputField> diamondCurrencyInputField;
    engine::Ref<engine::InputField> checkpointInputField; // the checkpoint button's field
    engine::Ref<engine::Text> levelDetails;
    engine::Ref<engine::Text> appDetails;
    engine::Ref<engine::GameObject> restrictInteraction; // blocks the panel while the console is open
    engine::Ref<DebugLogConsole> logConsole;             // found below it when not set
    int currentCampsiteNumber = 0;

    // The instance kept across scene loads; null without one.
    static DebugControl* Instance();

    DebugControl();
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    void ToggleDebugPanel();
    void ToggleDebugLog();
    // Empties the saved campaign progress of every scene in the build on the back end.
    void ResetProgress();
    void ResetStore() {}
    // The typed amount of coins ("CO") or diamonds (any other type) granted or taken.
    void AddMoney(const std::string& type);
    void DeductMoney(const std::string& type);
    // Plays a rewarded video of the placement when the ad manager exists.
    void ShowAd(const std::string& placement);
    // Buys every arsenal item for sale and not owned yet with coins ("CO"), first granting
    // what a price lacks; one item after another. Other currencies are refused.
    void UnlockAllWeapons(const std::string& currencyType);
    void ClearCurrentCampsite();
    void GoToCheckpoint(const engine::InputField* inputField);

private:
    void ChangeMoney(const std::string& type, bool add);
    void OnCampSiteEntered(int campId) { currentCampsiteNumber = campId; }
    void ClearCamp(int campId);
    engine::Routine UnlockAll();
    engine::Routine KillEnemies(std::vector<engine::Ref<kv_AIShooterAgent>> enemies);
    void ShowDetails();
};
