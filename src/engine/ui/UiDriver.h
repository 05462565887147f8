#pragma once
// Drives the UI the way a player would, for tests and tools: finds widgets by path,
// clicks, drags, types and selects through the pointer router, and refuses (with the
// reason) what a player could not do: act on a widget that is missing, inactive, hidden,
// not interactable or covered by another widget at its centre.
//
// Paths are object names from a root ("Canvas/Panel/Play"); a path that names no root
// object may also be the end of exactly one object's path ("Panel/Play", "Play").
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/Engine.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

struct UiResult {
    bool ok = true;
    std::string reason; // why it was refused

    explicit operator bool() const { return ok; }
    static UiResult Fail(std::string why) { return UiResult{false, std::move(why)}; }
};

class UiDriver {
public:
    // Inactive objects included; null when nothing or more than one object matches.
    GameObject* Find(const std::string& path) const;
    template <class T>
    T* Get(const std::string& path) const {
        GameObject* go = Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    static std::string PathOf(const GameObject* go);

    // Whether a click at the widget's centre would reach it.
    UiResult CanClick(const std::string& path) const;
    UiResult Click(const std::string& path);
    // Puts a finger down on the widget's centre and keeps it there until Release.
    UiResult Press(const std::string& path);
    UiResult Release();
    // Presses the centre, moves by `delta` in `steps` moves, releases.
    UiResult Drag(const std::string& path, glm::vec2 delta, int steps = 4);
    // Focuses an input field by clicking it and types; `submit` ends with the return key.
    UiResult Type(const std::string& path, const std::string& text, bool submit = true);
    // Chooses a drop-down option by its text.
    UiResult Select(const std::string& path, const std::string& optionText);

    // A label's text, an input field's shown text, a drop-down's chosen option, or the
    // first label below the object; "" when none.
    std::string ReadText(const std::string& path) const;
    // A slider's value, a toggle's "on"/"off", a drop-down's option, an input field's
    // text, a scroll view's "x,y", or ReadText.
    std::string ReadValue(const std::string& path) const;

    // The active objects under every root canvas, one per line, indented by depth, with
    // their widgets: "Play  [Image sprite=btn] [Button]".
    std::string Dump() const;

    // The finger id the driver's pointer uses (chosen above real finger ids).
    int pointerId = 100;

private:
    // The root objects in the order the engine walks its objects, kept while the structure
    // version holds and no root moved to another scene (a move to the persistent scene is
    // the one reordering that leaves the version as it is).
    struct Roots {
        std::uint64_t version = 0;
        std::vector<GameObject*> objects;
        std::vector<const Scene*> scenes; // each root's scene when the list was made
    };
    const std::vector<GameObject*>& RootObjects() const;
    GameObject* Resolve(const std::string& path, std::string* why) const;
    // `hits`: what the check's raycast at the widget's centre found.
    UiResult CheckReachable(const std::string& path, GameObject*& out, bool needsInteraction,
                            std::vector<RaycastResult>* hits = nullptr) const;
    mutable Roots roots_;
    bool pressing_ = false;
    glm::vec2 pressAt_{0.f};
};

} // namespace engine
