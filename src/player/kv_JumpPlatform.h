#pragma once
// A jump pad: the player's character entering its trigger is thrown up and lands without
// fall damage.
#include "engine/Component.h"
#include "engine/media/Audio.h"

class kv_JumpPlatform : public engine::Component {
public:
    float JumpForce = 0.f;
    engine::AudioClip JumpSound;

    void OnTriggerEnter(engine::Collider* other) override;
};
