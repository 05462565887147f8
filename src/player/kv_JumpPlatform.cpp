/*
 * Passes JumpForce to the entering player's controller and plays the pad's sound, if one is set.
 */
#include "player/kv_JumpPlatform.h"

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "player/kv_FirstPersonController.h"

void kv_JumpPlatform::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    if (auto* controller = other->gameObject()->GetComponentInParent<kv_FirstPersonController>()) controller->PlatformJump(JumpForce);
    if (!JumpSound) return;
    auto* source = GetComponent<engine::AudioSource>();
    // The source is added on first need and reused by later contacts; with playOnAwake off it
    // sounds only on request.
    if (!source) {
        source = gameObject()->AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
    }
    source->PlayOneShot(JumpSound, 1.f);
}
