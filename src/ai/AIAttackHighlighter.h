#pragma once
// Warns the player of an enemy's attack: lights the enemy's body with a red rim from the
// moment the attack is announced (before the swing) until the stance ends, changes step,
// or the enemy is hit or killed. Also offers a floating marker that faces the camera.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}
namespace Velqo::Framework::Combat {
class AttackableObject;
class CombatAnimEventSystem;
class ICombatStance;
} // namespace Velqo::Framework::Combat
struct KillInfo;
class SkinnedMeshRenderer;

class AIAttackHighlighter : public engine::Component {
public:
    static constexpr const char* FresnelColorProperty = "_FresnelColor";

    std::vector<engine::Ref<SkinnedMeshRenderer>> BodyMats;
    std::vector<engine::Ref<SkinnedMeshRenderer>> HeadMats;
    engine::Ref<engine::GameObject> highlightMarker;
    float highlightEffectTime = 0.5f;
    engine::Ref<Velqo::Framework::Combat::CombatAnimEventSystem> CombatEventSystem;
    engine::Ref<Velqo::Framework::Combat::AttackableObject> attackableObject;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void EnableHighlighter(bool on);
    void EnableHighlightMarker();
    void DisableHighlightMarker();
    bool IsMarkerShown() const { return markerShown_; }

private:
    void FindParts();
    void OnAttackAnnounced(const Velqo::Framework::Combat::ICombatStance*) { EnableHighlighter(true); }
    void OnStanceOver(const Velqo::Framework::Combat::ICombatStance*) { EnableHighlighter(false); }
    void OnGotDamaged() { EnableHighlighter(false); }
    void OnLocalKill(const KillInfo& info);
    void AlignMarker() const;

    engine::Ref<Velqo::Framework::Combat::CombatAnimEventSystem> subscribedEvents_;
    engine::Ref<Velqo::Framework::Combat::AttackableObject> subscribedTarget_;
    bool subscribedKills_ = false;
    bool markerShown_ = false;
    float markerTimeLeft_ = 0.f;
};
