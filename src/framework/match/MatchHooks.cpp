/*
 * Keeps one replaceable function per static hook, each starting with a default answer, and
 * declares the match layer's hooks and interfaces to Seams. The accessors return a reference to
 * the stored function itself, so a subsystem installs its version by assigning through the same
 * accessor that match code calls. Because the defaults can be called at once, callers need no test
 * for a missing subsystem.
 */
#include "framework/match/MatchHooks.h"

#include "engine/SessionState.h"
#include "framework/match/Seams.h"

namespace {
engine::SessionValue<std::function<bool()>> g_isTutorialComplete{[] { return true; }};
// With the default above, an untouched pair reads as complete and not forced.
engine::SessionValue<std::function<bool()>> g_forceTutorial{[] { return false; }};
engine::SessionValue<std::function<std::string()>> g_equippedCharacterSkin{[] { return std::string(); }};
// Echoing the key keeps the result usable as text: asking for "ok" gives back "ok".
engine::SessionValue<std::function<std::string(const std::string&)>> g_gameText{[](const std::string& key) { return key; }};
// The default list is empty, so a caller must check its size before picking a name by index.
engine::SessionValue<std::function<std::vector<std::string>()>> g_botFirstNames{[] { return std::vector<std::string>{}; }};
engine::SessionValue<std::function<float(float)>> g_honorFromScore{[](float) { return 0.f; }};
} // namespace

// Assigning an empty std::function here would make the next call throw std::bad_function_call, so
// put back a working default to uninstall a hook.
std::function<bool()>& MatchHooks::IsTutorialComplete() { return g_isTutorialComplete.get(); }
std::function<bool()>& MatchHooks::ForceTutorial() { return g_forceTutorial.get(); }
std::function<std::string()>& MatchHooks::EquippedCharacterSkin() { return g_equippedCharacterSkin.get(); }
std::function<std::string(const std::string&)>& MatchHooks::GameText() { return g_gameText.get(); }
std::function<std::vector<std::string>()>& MatchHooks::BotFirstNames() { return g_botFirstNames.get(); }
std::function<float(float)>& MatchHooks::HonorFromScore() { return g_honorFromScore.get(); }

void MatchHooks::DeclareSeams() {
    using Seams::Where;
    // Seams::Installed receives the stored holder rather than the hook's answer, so declaring does
    // not run the hook.
    Seams::Declare({"MatchHooks::IsTutorialComplete", {Where::Menu, Where::Level}, "the tutorial flow",
                    Seams::Installed(g_isTutorialComplete)});
    Seams::Declare({"MatchHooks::ForceTutorial", {Where::Level}, "the tutorial flow", Seams::Installed(g_forceTutorial)});
    Seams::Declare({"MatchHooks::EquippedCharacterSkin", {Where::Level}, "the front end's inventory",
                    Seams::Installed(g_equippedCharacterSkin)});
    Seams::Declare({"MatchHooks::GameText", {Where::Menu, Where::Level}, "the game texts table", Seams::Installed(g_gameText)});
    Seams::Declare({"MatchHooks::BotFirstNames", {Where::Level}, "the game texts table", Seams::Installed(g_botFirstNames)});
    Seams::Declare({"MatchHooks::HonorFromScore", {Where::Level}, "the honor road", Seams::Installed(g_honorFromScore)});
    Seams::DeclareInterface<IMatchProgress>("IMatchProgress", {Where::Level}, "the campaign progress controller");
    Seams::DeclareInterface<IMatchHud>("IMatchHud", {Where::Level}, "the in-match HUD");
    // The empty place list sets this entry apart from the other interfaces, which name
    // Where::Level.
    Seams::DeclareInterface<IRoomHud>("IRoomHud", {}, "the in-match HUD");
    Seams::DeclareInterface<IMatchCrosshair>("IMatchCrosshair", {Where::Level}, "the kit crosshair");
    Seams::DeclareInterface<IMatchCameraRig>("IMatchCameraRig", {Where::Level}, "the camera director");
    Seams::DeclareInterface<IObjectiveMarker>("IObjectiveMarker", {Where::Level}, "the objective marker");
    Seams::DeclareInterface<IMatchAnalytics>("IMatchAnalytics", {Where::Level}, "the analytics service");
    Seams::DeclareInterface<IMatchAccount>("IMatchAccount", {Where::Level}, "the account client");
}
