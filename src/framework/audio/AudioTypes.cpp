/*
 * Binds designer field names to members of the audio components, so the scene loader can fill them
 * from data. The spline and trigger types are registered first, then the audio components and
 * structs with their chains of fields. Values worked out at run time, such as the river's
 * waypoints or the recorded music clip, are left out of the chains. The AudioBank field of
 * kv_AudioController is not bound directly: its data is a name, which a custom decoder turns into
 * a loaded bank.
 */
#include "framework/audio/AudioTypes.h"

#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "framework/audio/AudioManager.h"
#include "framework/audio/RiverSFXFollow.h"
#include "framework/audio/SFXTriggerActivatedComponent.h"
#include "framework/audio/SoundTriggerController.h"
#include "framework/audio/kv_AudioController.h"
#include "framework/audio/kv_AudioFader.h"
#include "framework/triggers/TriggerTypes.h"
#include "platform/spline/RiverSpline.h"

void RegisterAudioTypes() {
    // RiverSFXFollow reads RiverSpline children and SFXTriggerActivatedComponent builds on the
    // trigger base, so a caller of this function gets the types they work with registered too.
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
    // The component's source is not a field here: its Start takes it from the same object.
    r.Register<SFXTriggerActivatedComponent>("SFXTriggerActivatedComponent")
        .Field("sfxClip", &SFXTriggerActivatedComponent::sfxClip);
    r.RegisterStruct<AudioInfo>("AudioInfo")
        .Field("Name", &AudioInfo::Name)
        .Field("Clip", &AudioInfo::Clip)
        .Field("Volume", &AudioInfo::Volume)
        .Field("SpacialAudio", &AudioInfo::SpacialAudio)
        .Field("Loop", &AudioInfo::Loop);
    r.RegisterStruct<kv_AudioBank>("kv_AudioBank").Field("AudioBank", &kv_AudioBank::AudioBank);
    r.Register<kv_AudioController>("kv_AudioController")
        .Custom("AudioBank",
                [](kv_AudioController& c, const engine::Json& j, engine::DecodeContext& ctx) {
                    // Anything but a string is reported and leaves the member as it was.
                    if (!j.is_string()) return ctx.WrongType("audio bank name");
                    c.AudioBank = engine::Resources::Load<kv_AudioBank>(j.get<std::string>());
                    // The load result is stored before this test, so a name that finds nothing
                    // leaves AudioBank null, and the error quotes it: "Village" gives "field
                    // 'AudioBank': no audio bank 'Village'".
                    if (!c.AudioBank) ctx.Error("field 'AudioBank': no audio bank '" + j.get<std::string>() + "'");
                })
        .Field("BackgroundClip", &kv_AudioController::BackgroundClip)
        .Field("MaxBackgroundVolume", &kv_AudioController::MaxBackgroundVolume)
        .Field("backgroundSource", &kv_AudioController::backgroundSource);
    r.Register<kv_AudioFader>("kv_AudioFader")
        .Field("TargetVolume", &kv_AudioFader::TargetVolume)
        .Field("Delay", &kv_AudioFader::Delay)
        .Field("FadeInOnStart", &kv_AudioFader::FadeInOnStart)
        .Field("FadeDutation", &kv_AudioFader::FadeDutation)
        .Field("FadeInCurve", &kv_AudioFader::FadeInCurve);
    r.Register<RiverSFXFollow>("RiverSFXFollow")
        .Field("riverSFXObject", &RiverSFXFollow::riverSFXObject)
        .Field("volume", &RiverSFXFollow::volume);
}
