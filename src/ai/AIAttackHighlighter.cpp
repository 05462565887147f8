/*
 * Turns combat events into one shader colour on the enemy's renderers, and runs a separate timed
 * marker. OnEnable finds the event sources, resets both effects and subscribes; OnDisable takes
 * the handlers off the same sources it remembered. The event handlers only switch the rim, while
 * the marker is started by EnableHighlightMarker and counted down in Update.
 */
#include "ai/AIAttackHighlighter.h"

#include <string>

#include <glm/vec4.hpp>

#include "ai/BotComponentsInfo.h"
#include "ai/SkinnedMeshRenderer.h"
#include "combat/AttackableObject.h"
#include "combat/CombatAnimEventSystem.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/media/CameraBrain.h"
#include "framework/match/kv_EventHandler.h"

using namespace Velqo::Framework::Combat;

namespace {
constexpr const char* DieSuffix = " (die)";

// The camera that renders the level: the one tagged "MainCamera", else the first brain.
const engine::CameraBrain* MainCamera() {
    if (engine::GameObject* tagged = engine::GameObject::FindWithTag("MainCamera"))
        if (auto* brain = tagged->GetComponent<engine::CameraBrain>()) return brain;
    return engine::FindObjectOfType<engine::CameraBrain>();
}
} // namespace

void AIAttackHighlighter::Awake() { FindParts(); }

// Fills only empty references, so ones assigned beforehand win. It runs again on every enable,
// which picks up parents that were not there during Awake.
void AIAttackHighlighter::FindParts() {
    if (!CombatEventSystem)
        if (auto* info = gameObject()->GetComponentInParent<BotComponentsInfo>()) CombatEventSystem = info->CombatEventSystem();
    if (!attackableObject) attackableObject = gameObject()->GetComponentInParent<AttackableObject>();
}

void AIAttackHighlighter::OnEnable() {
    FindParts();
    // Starts from a clean state, so an enemy disabled in the middle of an attack does not come
    // back lit.
    DisableHighlightMarker();
    EnableHighlighter(false);
    if (CombatAnimEventSystem* events = CombatEventSystem.get()) {
        events->OnCombatAttackStanceAboutToStart.Add({this, &AIAttackHighlighter::OnAttackAnnounced});
        events->OnCombatStanceFinished.Add({this, &AIAttackHighlighter::OnStanceOver});
        events->OnCombatStanceAnimationChange.Add({this, &AIAttackHighlighter::OnStanceOver});
        subscribedEvents_ = events;
    }
    if (AttackableObject* target = attackableObject.get()) {
        target->GotDamaged.Add({this, &AIAttackHighlighter::OnGotDamaged});
        subscribedTarget_ = target;
    }
    kv_EventHandler::onLocalKill.Add({this, &AIAttackHighlighter::OnLocalKill});
    // The kill event is static and outlives this component. The flag records that the handler was
    // added, so OnDisable removes it just once.
    subscribedKills_ = true;
}

void AIAttackHighlighter::OnDisable() {
    // Unsubscribes from what it subscribed to, even when the fields changed since.
    if (CombatAnimEventSystem* events = subscribedEvents_.get()) {
        events->OnCombatAttackStanceAboutToStart.Remove({this, &AIAttackHighlighter::OnAttackAnnounced});
        events->OnCombatStanceFinished.Remove({this, &AIAttackHighlighter::OnStanceOver});
        events->OnCombatStanceAnimationChange.Remove({this, &AIAttackHighlighter::OnStanceOver});
    }
    subscribedEvents_.reset();
    if (AttackableObject* target = subscribedTarget_.get()) target->GotDamaged.Remove({this, &AIAttackHighlighter::OnGotDamaged});
    subscribedTarget_.reset();
    if (subscribedKills_) kv_EventHandler::onLocalKill.Remove({this, &AIAttackHighlighter::OnLocalKill});
    subscribedKills_ = false;
}

void AIAttackHighlighter::OnLocalKill(const KillInfo& info) {
    const AttackableObject* target = attackableObject.get();
    if (!target) return;
    const std::string& name = target->gameObject()->name;
    // The kill report carries a name, not an object. A report for "Bot 3" matches a target named
    // "Bot 3" or, once renamed on death, "Bot 3 (die)".
    if (info.Killed == name || info.Killed + DieSuffix == name) EnableHighlighter(false);
}

void AIAttackHighlighter::EnableHighlighter(bool on) {
    // Lit is pure red and unlit is all zeros; the fourth component stays 0 in both cases.
    const glm::vec4 color = on ? glm::vec4(1.f, 0.f, 0.f, 0.f) : glm::vec4(0.f);
    // A body without meshes has no head meshes worth lighting either.
    if (BodyMats.empty()) return;
    for (const auto& list : {&BodyMats, &HeadMats})
        for (const auto& renderer : *list)
            if (renderer) renderer->SetVector(FresnelColorProperty, color);
}

void AIAttackHighlighter::EnableHighlightMarker() {
    if (!highlightMarker) return;
    highlightMarker->SetActive(true);
    markerShown_ = true;
    // Calling this again while the marker is visible restarts its full time.
    markerTimeLeft_ = highlightEffectTime;
    AlignMarker();
}

void AIAttackHighlighter::DisableHighlightMarker() {
    markerShown_ = false;
    markerTimeLeft_ = 0.f;
    if (highlightMarker) highlightMarker->SetActive(false);
}

void AIAttackHighlighter::Update() {
    if (!markerShown_) return;
    // Repeated each frame because the camera may turn while the marker is up. At 0.02 s per frame
    // the default 0.5 s gives about 25 updates.
    AlignMarker();
    markerTimeLeft_ -= engine::Time::deltaTime();
    if (markerTimeLeft_ <= 0.f) DisableHighlightMarker();
}

void AIAttackHighlighter::AlignMarker() const {
    if (!highlightMarker) return;
    // Copies the camera's direction instead of pointing at its position, so the marker lies
    // parallel to the screen wherever the enemy stands.
    if (const engine::CameraBrain* camera = MainCamera())
        highlightMarker->transform()->SetForward(camera->transform()->forward());
}
