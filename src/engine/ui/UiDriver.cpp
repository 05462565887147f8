/*
 * Finds a widget by path, checks that a pointer at its centre would reach it, and then feeds down,
 * move and up events to the event system. CheckReachable is the gate for the acting methods: it
 * resolves the path, names the first obstacle it meets, and can hand its raycast hits to the
 * press, so that the press lands on what was checked. Release acts only on state left by Press.
 * The reading methods and Dump skip the gate, so they also work on covered widgets. Root objects
 * are cached because path lookups start from them.
 */
#include "engine/ui/UiDriver.h"

#include <cstdio>
#include <sstream>

#include "engine/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

// %g keeps six significant digits and drops trailing zeros: 0.25 gives 0.25, 3 gives 3 and 1234567
// gives 1.23457e+06.
std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

bool InSubtree(const GameObject* go, const GameObject* root) {
    return go && root && go->transform()->IsChildOf(root->transform());
}

// Walks up through the parents, so a label inside a button passes thanks to the button's handler.
// Components that are off do not count.
bool TakesPointer(GameObject* go) {
    for (Transform* t = go->transform(); t; t = t->parent())
        for (auto& c : t->gameObject()->components())
            if (c->isActiveAndEnabled() && (ImplementsHandler<IPointerClickHandler>(*c) || ImplementsHandler<IPointerDownHandler>(*c) ||
                                            ImplementsHandler<IDragHandler>(*c)))
                return true;
    return false;
}

glm::vec2 CentreOf(GameObject* go) {
    auto* rt = go->GetComponent<RectTransform>();
    return rt ? rt->ScreenRect().center() : glm::vec2(0.f);
}

std::string Describe(Component* c) {
    std::string d;
    // The order of the casts decides the text: Button, Toggle and Slider also implement the
    // pointer interfaces, so the generic handler branch has to come after them. An empty result
    // tells DumpObject to print nothing for the component.
    if (auto* canvas = dynamic_cast<Canvas*>(c)) {
        d = "Canvas order=" + std::to_string(canvas->sortingOrder);
    } else if (auto* g = dynamic_cast<CanvasGroup*>(c)) {
        d = "CanvasGroup alpha=" + Number(g->alpha);
        if (!g->interactable) d += " !interactable";
        if (!g->blocksRaycasts) d += " !blocksRaycasts";
    } else if (dynamic_cast<Button*>(c)) {
        d = "Button";
    } else if (auto* t = dynamic_cast<Toggle*>(c)) {
        d = std::string("Toggle ") + (t->isOn() ? "on" : "off");
    } else if (auto* s = dynamic_cast<Slider*>(c)) {
        d = "Slider " + Number(s->value()) + " in " + Number(s->minValue) + ".." + Number(s->maxValue);
    } else if (auto* dd = dynamic_cast<Dropdown*>(c)) {
        const int v = dd->value();
        d = "Dropdown " + (v < static_cast<int>(dd->options.size()) ? Quoted(dd->options[static_cast<size_t>(v)].text) : "''") +
            " " + std::to_string(v + 1) + "/" + std::to_string(dd->options.size());
    } else if (auto* f = dynamic_cast<InputField*>(c)) {
        d = "InputField " + Quoted(f->displayText());
    } else if (auto* sr = dynamic_cast<ScrollRect*>(c)) {
        const glm::vec2 n = sr->normalizedPosition();
        d = "ScrollRect " + Number(n.x) + "," + Number(n.y);
    } else if (auto* img = dynamic_cast<Image*>(c)) {
        d = "Image";
        if (!img->sprite.empty()) d += " sprite=" + img->sprite;
        if (img->type == ImageType::Filled) d += " fill=" + Number(img->fillAmount);
        if (!img->raycastTarget) d += " !raycast";
    } else if (auto* text = dynamic_cast<Text*>(c)) {
        d = "Text " + Quoted(text->text);
    } else if (dynamic_cast<IPointerDownHandler*>(c) || dynamic_cast<IPointerClickHandler*>(c) ||
               dynamic_cast<IDragHandler*>(c) || dynamic_cast<IPointerEnterHandler*>(c)) {
        d = ComponentRegistry::Get().TypeNameOf(*c);
        if (d.empty()) d = "pointer handler";
    } else {
        return "";
    }
    // Shows the widget's own flag only; a canvas group that blocks it appears in the entry of the
    // group's object.
    if (auto* sel = dynamic_cast<Selectable*>(c); sel && !sel->interactable) d += " !interactable";
    if (!c->enabled()) d += " (off)";
    return "[" + d + "]";
}

void DumpObject(std::ostringstream& out, GameObject* go, int depth) {
    // Stops here for an object that is off, which leaves out its whole subtree.
    if (!go->activeSelf()) return;
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << go->name;
    const char* separator = "  ";
    for (auto& c : go->components()) {
        if (c->IsPendingDestroy()) continue;
        const std::string d = Describe(c.get());
        if (d.empty()) continue;
        out << separator << d;
        separator = " ";
    }
    out << "\n";
    for (Transform* child : go->transform()->children()) DumpObject(out, child->gameObject(), depth + 1);
}

} // namespace

std::string UiDriver::PathOf(const GameObject* go) {
    if (!go) return "";
    // Sized once, then filled from the object up to its root.
    size_t length = go->name.size();
    for (const Transform* t = go->transform()->parent(); t; t = t->parent()) length += t->gameObject()->name.size() + 1;
    std::string path(length, '/');
    size_t end = length;
    for (const Transform* t = go->transform(); t; t = t->parent()) {
        const std::string& name = t->gameObject()->name;
        // Works backwards from the end: Canvas/Panel/Play has 17 characters, so Play is copied at
        // 13, Panel at 7 and Canvas at 0. The slashes are already there from the fill, and end
        // only steps over them.
        end -= name.size();
        name.copy(path.data() + end, name.size());
        if (end > 0) --end;
    }
    return path;
}

const std::vector<GameObject*>& UiDriver::RootObjects() const {
    bool current = roots_.version == GameObject::StructureVersion();
    // The version is compared before any stored pointer is followed, since a changed version can
    // mean that a listed object is gone.
    for (size_t i = 0; current && i < roots_.objects.size(); ++i) current = roots_.objects[i]->scene() == roots_.scenes[i];
    if (current) return roots_.objects;
    roots_.version = GameObject::StructureVersion();
    roots_.objects.clear();
    roots_.scenes.clear();
    // Objects pending destruction stay so (their destruction moves the version): left out.
    Engine::Get().FirstGameObject(true, [&](GameObject* go) {
        if (!go->transform()->parent()) {
            roots_.objects.push_back(go);
            roots_.scenes.push_back(go->scene());
        }
        return false;
    });
    return roots_.objects;
}

// An exact path from a root wins over any match by ending. Failing that, a sole match is taken
// even if inactive, and among several the only active one; otherwise the result is null and `why`,
// if given, says whether nothing or too much matched.
GameObject* UiDriver::Resolve(const std::string& path, std::string* why) const {
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    GameObject* found = nullptr;
    // The first root, in the engine's order, that carries the first name and the rest below it.
    for (GameObject* go : RootObjects()) {
        // A root can be marked for destruction after the list was made, so this is tested on each
        // lookup.
        if (go->IsPendingDestroy() || go->name != first) continue;
        if (slash == std::string::npos) found = go;
        else if (Transform* t = go->transform()->Find(path.substr(slash + 1))) found = t->gameObject();
        if (found) return found;
    }
    std::vector<GameObject*> matches, active;
    for (GameObject* go : Engine::Get().AllGameObjects(true)) {
        const std::string p = PathOf(go);
        // The character before the ending must be a slash: Play matches Canvas/Panel/Play but not
        // Canvas/AutoPlay. The strict size test keeps the index of that character in range.
        if (p.size() > path.size() && p.compare(p.size() - path.size(), path.size(), path) == 0 &&
            p[p.size() - path.size() - 1] == '/') {
            matches.push_back(go);
            if (go->activeInHierarchy()) active.push_back(go);
        }
    }
    if (matches.size() == 1) return matches.front();
    if (active.size() == 1) return active.front();
    if (why) *why = matches.empty() ? "no widget at " + Quoted(path)
                                    : Quoted(path) + " is ambiguous (" + std::to_string(matches.size()) + " objects)";
    return nullptr;
}

GameObject* UiDriver::Find(const std::string& path) const { return Resolve(path, nullptr); }

// The checks run from the lookup to the raycast, so the reason names the earliest obstacle. `go`
// is set as soon as the path resolves, even if a later check fails; `hitsOut` is written only on
// success.
UiResult UiDriver::CheckReachable(const std::string& path, GameObject*& go, bool needsInteraction,
                                  std::vector<RaycastResult>* hitsOut) const {
    std::string why;
    go = Resolve(path, &why);
    if (!go) return UiResult::Fail(why);
    const std::string name = Quoted(path);
    if (!go->activeInHierarchy()) {
        const GameObject* off = go;
        // No early exit, so the topmost object that is off is reported: with both Canvas and Panel
        // off, the reason names Canvas.
        for (Transform* t = go->transform(); t; t = t->parent())
            if (!t->gameObject()->activeSelf()) off = t->gameObject();
        return UiResult::Fail(name + " is inactive" + (off == go ? "" : " (" + Quoted(PathOf(off)) + " is off)"));
    }
    if (!IsOnEnabledCanvas(go)) return UiResult::Fail(name + " is not on an enabled canvas");
    if (GroupAlpha(go) <= 0.f) return UiResult::Fail(name + " is hidden (canvas group alpha 0)");
    if (needsInteraction) {
        // Tested one by one rather than through IsInteractable, to tell the widget's own flag from
        // a blocking group in the reason.
        if (auto* sel = go->GetComponent<Selectable>()) {
            if (!sel->enabled()) return UiResult::Fail(name + " is disabled");
            if (!sel->interactable) return UiResult::Fail(name + " is not interactable");
            if (const CanvasGroup* g = BlockingGroup(go, true))
                return UiResult::Fail(name + " is not interactable (canvas group on " + Quoted(PathOf(g->gameObject())) + ")");
        }
        if (!TakesPointer(go)) return UiResult::Fail(name + " takes no pointer input");
    }
    const auto hits = EventSystem::current().RaycastAll(CentreOf(go));
    if (hits.empty()) return UiResult::Fail(name + " is not hit at its centre (no raycast target there)");
    GameObject* top = hits.front().gameObject.get();
    // A hit on a child, such as a button's label, counts as reaching the widget.
    if (!InSubtree(top, go)) return UiResult::Fail(name + " is covered by " + Quoted(PathOf(top)));
    if (hitsOut) *hitsOut = hits;
    return {};
}

UiResult UiDriver::CanClick(const std::string& path) const {
    GameObject* go = nullptr;
    return CheckReachable(path, go, true);
}

UiResult UiDriver::Click(const std::string& path) {
    GameObject* go = nullptr;
    std::vector<RaycastResult> hits;
    if (UiResult r = CheckReachable(path, go, true, &hits); !r) return r;
    // Read before the press, because handlers run by it may move or destroy the object; the
    // release then goes to the same point.
    const glm::vec2 at = CentreOf(go);
    auto& es = EventSystem::current();
    // The press lands where the check has just cast, with nothing run in between.
    es.ProcessPointer(pointerId, at, EventSystem::PointerPhase::Down, std::move(hits));
    es.ProcessPointer(pointerId, at, EventSystem::PointerPhase::Up);
    return {};
}

UiResult UiDriver::Press(const std::string& path) {
    if (pressing_) return UiResult::Fail("the driver's finger is already down");
    GameObject* go = nullptr;
    std::vector<RaycastResult> hits;
    if (UiResult r = CheckReachable(path, go, true, &hits); !r) return r;
    pressAt_ = CentreOf(go);
    // Set before the event goes out, so a handler that calls Release during the press finds the
    // finger down.
    pressing_ = true;
    EventSystem::current().ProcessPointer(pointerId, pressAt_, EventSystem::PointerPhase::Down, std::move(hits));
    return {};
}

UiResult UiDriver::Release() {
    if (!pressing_) return UiResult::Fail("the driver's finger is not down");
    pressing_ = false;
    EventSystem::current().ProcessPointer(pointerId, pressAt_, EventSystem::PointerPhase::Up);
    return {};
}

UiResult UiDriver::Drag(const std::string& path, glm::vec2 delta, int steps) {
    GameObject* go = nullptr;
    std::vector<RaycastResult> hits;
    if (UiResult r = CheckReachable(path, go, true, &hits); !r) return r;
    if (steps < 1) steps = 1;
    const glm::vec2 from = CentreOf(go);
    auto& es = EventSystem::current();
    es.ProcessPointer(pointerId, from, EventSystem::PointerPhase::Down, std::move(hits));
    // Each point is computed from the start, so rounding does not add up: a delta of 100 in 4
    // steps moves to 25, 50, 75 and 100 from the start, and the release is at 100 too.
    for (int i = 1; i <= steps; ++i)
        es.ProcessPointer(pointerId, from + delta * (static_cast<float>(i) / static_cast<float>(steps)), EventSystem::PointerPhase::Move);
    es.ProcessPointer(pointerId, from + delta, EventSystem::PointerPhase::Up);
    return {};
}

UiResult UiDriver::Type(const std::string& path, const std::string& text, bool submit) {
    auto* field = Get<InputField>(path);
    if (!field) return UiResult::Fail(Quoted(path) + " is not an input field");
    if (UiResult r = Click(path); !r) return r;
    // Tested before each character, because a callback of an earlier one may destroy the field.
    Ref<InputField> keep(field);
    if (!field->isFocused()) return UiResult::Fail(Quoted(path) + " did not take the focus");
    for (char c : text)
        if (keep) keep->ProcessCharacter(c);
    if (submit && keep) keep->ProcessCharacter('\n');
    return {};
}

// Sets the value directly after the reachability check; no pointer event is sent and no list is
// opened here.
UiResult UiDriver::Select(const std::string& path, const std::string& optionText) {
    auto* dd = Get<Dropdown>(path);
    if (!dd) return UiResult::Fail(Quoted(path) + " is not a drop-down");
    GameObject* go = nullptr;
    if (UiResult r = CheckReachable(path, go, true); !r) return r;
    const int index = dd->IndexOf(optionText);
    if (index < 0) {
        std::string all;
        for (auto& o : dd->options) all += (all.empty() ? "" : ", ") + Quoted(o.text);
        return UiResult::Fail(Quoted(path) + " has no option " + Quoted(optionText) + " (options: " + all + ")");
    }
    dd->SetValue(index);
    return {};
}

std::string UiDriver::ReadText(const std::string& path) const {
    GameObject* go = Find(path);
    if (!go) return "";
    // These two come before the label search, which could otherwise return a label that is part of
    // them, such as a placeholder.
    if (auto* f = go->GetComponent<InputField>()) return f->displayText();
    if (auto* dd = go->GetComponent<Dropdown>()) {
        const int v = dd->value();
        return v < static_cast<int>(dd->options.size()) ? dd->options[static_cast<size_t>(v)].text : "";
    }
    if (auto* t = go->GetComponent<Text>()) return t->text;
    if (auto* t = go->GetComponentInChildren<Text>(true)) return t->text;
    return "";
}

std::string UiDriver::ReadValue(const std::string& path) const {
    GameObject* go = Find(path);
    if (!go) return "";
    if (auto* s = go->GetComponent<Slider>()) return Number(s->value());
    if (auto* t = go->GetComponent<Toggle>()) return t->isOn() ? "on" : "off";
    // The stored text, where ReadText gives the displayed one.
    if (auto* f = go->GetComponent<InputField>()) return f->text();
    if (auto* sr = go->GetComponent<ScrollRect>()) {
        const glm::vec2 n = sr->normalizedPosition();
        return Number(n.x) + "," + Number(n.y);
    }
    return ReadText(path);
}

std::string UiDriver::Dump() const {
    std::ostringstream out;
    for (GameObject* go : Engine::Get().AllGameObjects(false)) {
        auto* canvas = go->GetComponent<Canvas>();
        // A nested canvas is printed within its root's tree, so starting from it as well would
        // list it twice.
        if (!canvas || !canvas->isRootCanvas()) continue;
        DumpObject(out, go, 0);
    }
    return out.str();
}

} // namespace engine
