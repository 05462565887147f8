#pragma once
// The shooter kit's first-person look (camera type MouseLook): mouse motion turns the
// character about the vertical axis and pitches the camera root, within limits.
#include <glm/gtc/quaternion.hpp>

namespace engine {
class Transform;
}

struct kv_MouseLook {
    float XSensitivity = 2.f;
    float YSensitivity = 2.f;
    bool clampVerticalRotation = true;
    float MinimumX = -90.f; // pitch limits, degrees (negative looks up)
    float MaximumX = 90.f;
    bool smooth = false;
    float smoothTime = 5.f; // rate toward the aimed rotation while smoothing

    // Starts from the character's and the camera's present rotations.
    void Init(const engine::Transform* character, const engine::Transform* camera);
    // One frame of look input ("Mouse X", "Mouse Y"); either transform may be null.
    void LookRotation(engine::Transform* character, engine::Transform* camera, float mouseX, float mouseY, float dt);

    float Pitch() const { return pitch_; }

private:
    glm::quat characterTarget_{1.f, 0.f, 0.f, 0.f};
    float pitch_ = 0.f;
};
