/*
 * Tells the engine's component registry about five developer tool components, pairing each type
 * and its listed fields with a string name and a member pointer. The strings are independent of
 * the C++ identifiers, so renaming a member leaves its registered name unchanged unless the string
 * is edited too.
 */
#include "frontend/devtools/DevToolTypes.h"

#include "engine/ComponentRegistry.h"
#include "frontend/devtools/CheatWindow.h"
#include "frontend/devtools/DebugControl.h"
#include "frontend/devtools/DebugHealthStaminaManager.h"
#include "frontend/devtools/DebugLogConsole.h"
#include "frontend/devtools/DebugWeaponSkins.h"
#include "frontend/inventory/Inventory.h"
#include "player/SkinComponent.h"

void RegisterDevToolTypes() {
    auto& r = engine::ComponentRegistry::Get();
    r.Register<CheatWindow>("CheatWindow")
        .Field("loadWithSingleEnemy", &CheatWindow::loadWithSingleEnemy)
        .Field("loadIgnoringMapProgress", &CheatWindow::loadIgnoringMapProgress)
        .Field("honorValueCheatToggle", &CheatWindow::honorValueCheatToggle)
        .Field("honorValueText", &CheatWindow::honorValueText);
    // Both references may stay empty: without a window the console counts as closed, and without a
    // text it still collects lines.
    r.Register<DebugLogConsole>("DebugLogConsole")
        .Field("window", &DebugLogConsole::window)
        .Field("logText", &DebugLogConsole::logText);
    r.Register<DebugControl>("DebugControl")
        .Field("debugPanel", &DebugControl::debugPanel)
        .Field("debugButton", &DebugControl::debugButton)
        .Field("coinCurrencyInputField", &DebugControl::coinCurrencyInputField)
        .Field("diamondCurrencyInputField", &DebugControl::diamondCurrencyInputField)
        .Field("checkpointInputField", &DebugControl::checkpointInputField)
        .Field("levelDetails", &DebugControl::levelDetails)
        .Field("appDetails", &DebugControl::appDetails)
        .Field("restrictInteraction", &DebugControl::restrictInteraction)
        .Field("logConsole", &DebugControl::logConsole);
    // The sliders are not listed because the panel finds them by object name.
    r.Register<DebugHealthStaminaManager>("DebugHealthStaminaManager")
        .Field("contentHolder", &DebugHealthStaminaManager::contentHolder)
        .Field("GodMode", &DebugHealthStaminaManager::GodMode);
    // inventory and skinComponent are optional here, as OnEnable searches for whichever is empty.
    r.Register<DebugWeaponSkins>("DebugWeaponSkins")
        .Field("DebugInventoryItem", &DebugWeaponSkins::DebugInventoryItem)
        .Field("ScrollViewContentArea", &DebugWeaponSkins::ScrollViewContentArea)
        .Field("inventory", &DebugWeaponSkins::inventory)
        .Field("skinComponent", &DebugWeaponSkins::skinComponent);
}
