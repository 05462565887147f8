#pragma once
// A ladder of the shooter kit. Two trigger children mark where a character gets on and off:
// a kv_FirstPersonController entering "BottomTrigger" or "TopTrigger" starts or ends
// climbing. The climber's origin travels the line from BottomPoint to TopPoint; one that
// climbs out at the top is set down at TopExitPoint. Points are local to the ladder, whose
// forward is the way a climber faces.
#include <glm/vec3.hpp>

#include "engine/Component.h"

class kv_Ladder : public engine::Component {
public:
    static constexpr const char* BottomTriggerName = "BottomTrigger";
    static constexpr const char* TopTriggerName = "TopTrigger";
    static constexpr const char* ReleaseMethod = "ReleaseAfterJump";

    bool CanUse = true;
    glm::vec3 BottomPoint{0.f, 1.f, -0.5f};
    glm::vec3 TopPoint{0.f, 4.f, -0.5f};
    glm::vec3 TopExitPoint{0.f, 5.1f, 0.6f};
    float JumpOutCooldown = 1.f; // seconds the ladder ignores its triggers after a jump off
    bool HasPending = false;     // a character is gliding on or off

    bool IsUsable() const { return CanUse && !HasPending; }
    glm::vec3 Bottom() const;
    glm::vec3 Top() const;
    glm::vec3 TopExit() const;
    // Where a character coming down from the top gets on: halfway up.
    glm::vec3 Middle() const;
    // The point of the climbing line nearest to `position`.
    glm::vec3 NearestPoint(const glm::vec3& position) const;
    // Unit direction of the line, bottom to top.
    glm::vec3 Up() const;
    // How far `position` is up the line (0 at the bottom, length at the top).
    float Along(const glm::vec3& position) const;
    float Length() const;

    void Awake() override;
    // A climber jumped off: the triggers are ignored for JumpOutCooldown seconds, so the
    // fall does not catch it again.
    void JumpOut();

private:
    void Release() { CanUse = true; }
};
