#pragma once
// The push an attack step gives the body of an enemy it kills.
#include <glm/vec3.hpp>

namespace Velqo::Framework::Combat {

struct AttackForce {
    enum class ForceDirection {
        Forward = 0, Forward_Right = 1, Right = 2, Backward_Right = 3,
        Backward = 4, Backward_Left = 5, Left = 6, Forward_Left = 7,
    };
    enum class TiltDirection { None = 0, Upward = 1, Downward = 2 };

    ForceDirection forceDirection = ForceDirection::Forward;
    TiltDirection tiltDirection = TiltDirection::None;
    float magnitude = 40.f;

    glm::vec3 forceDirec() const { return GetDirection(forceDirection); }
    glm::vec3 tiltDirec() const { return GetTilt(tiltDirection); }

    // x right, y up, z forward. Diagonals are the sum of two unit axes, not normalised: the
    // death push adds them to other vectors before normalising. Undefined values push backward.
    static glm::vec3 GetDirection(ForceDirection direction);
    static glm::vec3 GetTilt(TiltDirection tilt);
};

} // namespace Velqo::Framework::Combat
