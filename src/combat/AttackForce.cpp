/*
 * Maps the designer's push and tilt choices to axis vectors through two switches that share no
 * state; values outside the enums reach the final return of each.
 */
#include "combat/AttackForce.h"

namespace Velqo::Framework::Combat {

glm::vec3 AttackForce::GetDirection(ForceDirection direction) {
    switch (direction) {
    case ForceDirection::Forward: return {0, 0, 1};
    case ForceDirection::Forward_Right: return {1, 0, 1};
    case ForceDirection::Right: return {1, 0, 0};
    case ForceDirection::Backward_Right: return {1, 0, -1};
    case ForceDirection::Backward_Left: return {-1, 0, -1};
    case ForceDirection::Left: return {-1, 0, 0};
    case ForceDirection::Forward_Left: return {-1, 0, 1};
    case ForceDirection::Backward: break;
    }
    // Backward shares this return with undefined values, so the push is never a zero vector,
    // unlike the tilt.
    return {0, 0, -1};
}

glm::vec3 AttackForce::GetTilt(TiltDirection tilt) {
    switch (tilt) {
    case TiltDirection::Upward: return {0, 1, 0};
    case TiltDirection::Downward: return {0, -1, 0};
    case TiltDirection::None: break;
    }
    return {0, 0, 0};
}

} // namespace Velqo::Framework::Combat
