#include "framework/audio/AudioTypes.h"

#include "engine/ComponentRegistry.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/RiverSFXFollow.h"
#include "framework/audio/SFXTriggerActivatedComponent.h"
#include "framework/audio/SoundTriggerController.h"
#include "framework/triggers/TriggerTypes.h"
#include "platform/spline/RiverSpline.h"

void RegisterAudioTypes() {
    platform::RegisterSplineTypes();
    Velqo::Framework::RegisterTriggerTypes();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<AudioManager>("AudioManager")
        .Field("Engaged", &AudioManager::Engaged)
        .Field("Engaged2ndPart", &AudioManager::Engaged2ndPart)
        .Field("Exploring", &AudioManager::Exploring)
        .Field("FinalCombatMusic", &AudioManager::FinalCombatMusic)
        .Field("FinalCombatMusicLoop", &AudioManager::FinalCombatMusicLoop)
        .Field("CombatmusicVol", &AudioManager::CombatmusicVol)
        .Field("FinalCombatMusicVol", &AudioManager::FinalCombatMusicVol)
        .Field("FinalCombatMusicLoopVol", &AudioManager::FinalCombatMusicLoopVol)
        .Field("isBgmEnabled", &AudioManager::isBgmEnabled)
        .Field("audioChannels", &AudioManager::audioChannels)
        .Field("VoiceOverAudioSource", &AudioManager::VoiceOverAudioSource);
    r.Register<SoundTriggerController>("SoundTriggerController")
        .Field("musicClip", &SoundTriggerController::musicClip)
        .Field("Volume", &SoundTriggerController::Volume)
        .Field("CanLoop", &SoundTriggerController::CanLoop)
        .Field("IsVoiceOverTrigger", &SoundTriggerController::IsVoiceOverTrigger)
        .Field("ignoreTrigger", &SoundTriggerController::ignoreTrigger);
    r.Register<SFXTriggerActivatedComponent>("SFXTriggerActivatedComponent")
        .Field("sfxClip", &SFXTriggerActivatedComponent::sfxClip);
    r.Register<RiverSFXFollow>("RiverSFXFollow")
        .Field("riverSFXObject", &RiverSFXFollow::riverSFXObject)
        .Field("volume", &RiverSFXFollow::volume);
}
