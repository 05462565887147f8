/*
 * Builds the HUD as JSON in the form of a scene file, so a test gets the layout without a file on
 * disk. The parts find each other by path, such as HUD/Hub for the button's handlers, so renaming
 * or moving an object means changing each path that names it. The child rectangles are pinned to
 * their parent's corner, which makes touch positions plain to work out.
 */
#include "PhoneHudScene.h"

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

namespace touchtest {
namespace {

using engine::Json;

// Zero anchors and pivot make `min` the lower-left corner within the parent: {800, 50} sized {100,
// 100} covers 800 to 900 by 50 to 150.
Json Rect(glm::vec2 min, glm::vec2 size) {
    return Json{{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {0, 0}},
                {"anchoredPosition", {min.x, min.y}}, {"sizeDelta", {size.x, size.y}}};
}
Json Binding(const char* method) { return Json::array({Json{{"target", {{"ref", "HUD/Hub"}}}, {"method", method}}}); }

} // namespace

Json PhoneHudScene(const Json& attackButton, const Json& rig) {
    Json button = {{"type", "kv_TouchAndHoldButton"},
                   {"requiredHoldTimer", 0.4},
                   {"OnShortClick", Binding("OnAttackClicked")},
                   {"OnTapAndHoldEnable", Binding("OnTapAndHoldEnabled")},
                   {"OnTapAndHoldInDisable", Binding("OnTapAndHoldDisabled")}};
    // The caller's fields win over the defaults above; a null argument leaves them as they are.
    if (attackButton.is_object()) button.update(attackButton);
    Json attack = {{"name", "Attack"}, {"components", Json::array({Rect({800, 50}, {100, 100}), Json{{"type", "Image"}}, button})}};
    // Back spans 150 to 250 in the 400-wide stick area, so its centre is at (200, 200).
    Json stick = {{"name", "Stick"},
                  {"components", Json::array({Rect({0, 0}, {400, 400}), Json{{"type", "Image"}},
                                              Json{{"type", "CustomFloatingJoystick"},
                                                   {"deadZone", 0.1},
                                                   {"returnToOriginalPositionOnUp", true},
                                                   {"background", {{"ref", "HUD/Stick/Back"}}},
                                                   {"handle", {{"ref", "HUD/Stick/Back/Knob"}}}}})},
                  {"children", Json::array({Json{{"name", "Back"},
                                                 {"components", Json::array({Rect({150, 150}, {100, 100}), Json{{"type", "Image"}}})},
                                                 {"children", Json::array({Json{{"name", "Knob"},
                                                                                {"components", Json::array({Rect({0, 0}, {20, 20})})}}})}}})}};
    Json hub = {{"name", "Hub"},
                {"components", Json::array({Rect({0, 0}, {1, 1}), Json{{"type", "kv_TouchHelper"}, {"fistModeUI", {{"ref", "HUD/Fist"}}}}})}};
    Json fist = {{"name", "Fist"}, {"components", Json::array({Rect({0, 0}, {1, 1})})}};
    Json hud = {{"name", "HUD"},
                {"components", Json::array({Json{{"type", "RectTransform"}}, Json{{"type", "Canvas"}}})},
                {"children", Json::array({hub, fist, attack, stick})}};
    return Json{{"objects", Json::array({hud, rig})}};
}

} // namespace touchtest
