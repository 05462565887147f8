#pragma once
// A volume that changes the music, or plays a voice-over, when the local player walks in.
// A voice-over trigger plays once per life: it is ignored after the player leaves it and
// armed again when the local player spawns.
#include "engine/Component.h"
#include "engine/media/Audio.h"

namespace engine {
class Collider;
}

class SoundTriggerController : public engine::Component {
public:
    engine::AudioClip musicClip;
    float Volume = 0.5f;
    bool CanLoop = true; // forced false for voice-over triggers
    bool IsVoiceOverTrigger = false;
    bool ignoreTrigger = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    void OnLocalPlayerSpawn();
};
