#include "player/kv_MouseLook.h"

#include <algorithm>

#include "engine/Transform.h"

namespace {
// A pitch as the look keeps it: within (-180, 180].
float SignedAngle(float degrees) {
    while (degrees > 180.f) degrees -= 360.f;
    while (degrees <= -180.f) degrees += 360.f;
    return degrees;
}
} // namespace

void kv_MouseLook::Init(const engine::Transform* character, const engine::Transform* camera) {
    if (character) characterTarget_ = character->localRotation;
    if (camera) pitch_ = SignedAngle(camera->localEulerAngles().x);
}

void kv_MouseLook::LookRotation(engine::Transform* character, engine::Transform* camera, float mouseX, float mouseY, float dt) {
    // Without smoothing the turn adds to wherever the character faces now, so other turns
    // (a look at the combat target) are kept.
    if (character && !smooth) characterTarget_ = character->localRotation;
    characterTarget_ = characterTarget_ * engine::EulerToQuat(glm::vec3(0.f, mouseX * XSensitivity, 0.f));
    pitch_ -= mouseY * YSensitivity;
    if (clampVerticalRotation) pitch_ = std::clamp(pitch_, MinimumX, MaximumX);
    const glm::quat cameraTarget = engine::EulerToQuat(glm::vec3(pitch_, 0.f, 0.f));
    const float t = smooth ? std::clamp(smoothTime * dt, 0.f, 1.f) : 1.f;
    if (character) character->localRotation = glm::slerp(character->localRotation.value(), characterTarget_, t);
    if (camera) camera->localRotation = glm::slerp(camera->localRotation.value(), cameraTarget, t);
}
