/*
 * Binds JSON keys to members of the media types through ComponentRegistry. RegisterMediaTypes goes
 * family by family and describes the small structs and enums ahead of the components that hold
 * them. A volume's profile is the one field with its own decoder, because it accepts a name, an
 * object or null. The key strings belong to the data format, so a member can be renamed in C++ as
 * long as its string stays the same.
 */
#include "engine/media/MediaTypes.h"

#include "engine/ComponentRegistry.h"
#include "engine/Resources.h"
#include "engine/animation/Animator.h"
#include "engine/media/Audio.h"
#include "engine/media/CameraBrain.h"
#include "engine/media/ImpulseSource.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/PostProcessing.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/TargetGroup.h"
#include "engine/media/VideoPlayer.h"
#include "engine/media/VirtualCamera.h"

namespace engine {
namespace {

// A profile field: an asset name (shared with everything else that names it) or inline.
void DecodeProfile(const Json& j, std::shared_ptr<PostProcessProfile>& out, DecodeContext& ctx) {
    // Null is the one input that empties the field; a name that is not found or a value of the
    // wrong type leaves the earlier profile in place.
    if (j.is_null()) {
        out.reset();
    } else if (j.is_string()) {
        // The result goes through p first, so a failed load reports the field's path and does not
        // overwrite what the volume already holds.
        if (auto p = Resources::Load<PostProcessProfile>(j.get<std::string>()))
            out = std::move(p);
        else
            ctx.Error("field '" + ctx.FieldPath() + "': no post-processing profile '" + j.get<std::string>() + "'");
    } else if (j.is_object()) {
        // An inline object fills a new profile that starts from the defaults. Decoding into the
        // existing one would change it for every other holder of the same pointer.
        auto p = std::make_shared<PostProcessProfile>();
        DecodeValue(j, *p, ctx);
        out = std::move(p);
    } else {
        // Numbers, booleans and arrays end up here.
        ctx.WrongType("profile name or object");
    }
}

} // namespace

void RegisterMediaTypes() {
    auto& reg = ComponentRegistry::Get();
    reg.RegisterStruct<AudioClip>("AudioClip").Field("name", &AudioClip::name).Field("length", &AudioClip::length);
    reg.RegisterStruct<VideoClip>("VideoClip")
        .Field("name", &VideoClip::name)
        .Field("length", &VideoClip::length)
        .Field("frameRate", &VideoClip::frameRate);
    // What the target was cleared to, and how often, is run-time state and has no key.
    reg.RegisterStruct<RenderTexture>("RenderTexture")
        .Field("name", &RenderTexture::name)
        .Field("width", &RenderTexture::width)
        .Field("height", &RenderTexture::height);

    // These keys are settings only. Position, pause state and one-shots are not loaded, so whether
    // a source starts by itself depends on playOnAwake.
    reg.Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
    // Volume and pause are static on the listener, so a component has nothing of its own to load.
    reg.Register<AudioListener>("AudioListener");
    reg.Register<VideoPlayer>("VideoPlayer").Field("clip", &VideoPlayer::clip).Field("isLooping", &VideoPlayer::isLooping);

    reg.Register<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("maxParticles", &ParticleSystem::maxParticles);

    // parameters maps names to floats, so an effect can carry further values without a new key
    // here.
    reg.RegisterStruct<PostProcessEffect>("PostProcessEffect")
        .Field("enabled", &PostProcessEffect::enabled)
        .Field("intensity", &PostProcessEffect::intensity)
        .Field("parameters", &PostProcessEffect::parameters);
    reg.RegisterStruct<PostProcessProfile>("PostProcessProfile").Field("settings", &PostProcessProfile::settings);
    // Custom passes the raw JSON on to DecodeProfile, which chooses by its type.
    reg.Register<PostProcessVolume>("PostProcessVolume")
        .Custom("profile", [](PostProcessVolume& v, const Json& j, DecodeContext& ctx) { DecodeProfile(j, v.profile, ctx); })
        .Field("isGlobal", &PostProcessVolume::isGlobal)
        .Field("weight", &PostProcessVolume::weight)
        .Field("priority", &PostProcessVolume::priority);

    reg.RegisterStruct<AxisState>("AxisState")
        .Field("Value", &AxisState::Value)
        .Field("m_MaxSpeed", &AxisState::m_MaxSpeed)
        .Field("m_InputAxisName", &AxisState::m_InputAxisName)
        .Field("m_InvertInput", &AxisState::m_InvertInput)
        .Field("m_MinValue", &AxisState::m_MinValue)
        .Field("m_MaxValue", &AxisState::m_MaxValue)
        .Field("m_Wrap", &AxisState::m_Wrap);
    reg.RegisterStruct<LensSettings>("LensSettings").Field("FieldOfView", &LensSettings::FieldOfView);
    reg.RegisterStruct<FreeLookCamera::Orbit>("Orbit")
        .Field("m_Height", &FreeLookCamera::Orbit::m_Height)
        .Field("m_Radius", &FreeLookCamera::Orbit::m_Radius);
    reg.RegisterStruct<StateDrivenCamera::Instruction>("Instruction")
        .Field("m_State", &StateDrivenCamera::Instruction::m_State)
        .Field("m_VirtualCamera", &StateDrivenCamera::Instruction::m_VirtualCamera);
    // Data names a binding mode by these strings, so a new BindingMode value needs a pair here
    // before data can use it.
    reg.RegisterEnum<BindingMode>(
        {{"WorldSpace", BindingMode::WorldSpace}, {"LockToTargetWithWorldUp", BindingMode::LockToTargetWithWorldUp}});

    // The shared camera fields are described once and taken up by the three cameras below through
    // Base. A field added here therefore reaches all three.
    FieldsOf<VirtualCameraBase>()
        .Field("Priority", &VirtualCameraBase::Priority)
        .Field("Follow", &VirtualCameraBase::Follow)
        .Field("LookAt", &VirtualCameraBase::LookAt);
    reg.Register<VirtualCamera>("VirtualCamera")
        .Base<VirtualCameraBase>()
        .Field("m_Lens", &VirtualCamera::m_Lens)
        .Field("followOffset", &VirtualCamera::followOffset);
    reg.Register<FreeLookCamera>("FreeLookCamera")
        .Base<VirtualCameraBase>()
        .Field("m_XAxis", &FreeLookCamera::m_XAxis)
        .Field("m_YAxis", &FreeLookCamera::m_YAxis)
        .Field("m_Lens", &FreeLookCamera::m_Lens)
        .Field("m_BindingMode", &FreeLookCamera::m_BindingMode)
        .Field("m_Orbits", &FreeLookCamera::m_Orbits);
    reg.Register<StateDrivenCamera>("StateDrivenCamera")
        .Base<VirtualCameraBase>()
        .Field("m_AnimatedTarget", &StateDrivenCamera::m_AnimatedTarget)
        .Field("m_LayerIndex", &StateDrivenCamera::m_LayerIndex)
        .Field("m_Instructions", &StateDrivenCamera::m_Instructions);

    // Target is nested in TargetGroup and gets a longer name in the registry, unlike Orbit and
    // Instruction, which keep their short ones.
    reg.RegisterStruct<TargetGroup::Target>("TargetGroupTarget")
        .Field("target", &TargetGroup::Target::target)
        .Field("weight", &TargetGroup::Target::weight)
        .Field("radius", &TargetGroup::Target::radius);
    // Entries loaded into m_Targets do not pass through AddMember, so its null and duplicate
    // checks do not apply to them. TargetGroup tests each target again when it computes.
    reg.Register<TargetGroup>("TargetGroup").Field("m_Targets", &TargetGroup::m_Targets);

    // A phase of zero length is skipped: with an attack of 0 the shake starts at full strength.
    reg.RegisterStruct<ImpulseEnvelope>("ImpulseEnvelope")
        .Field("m_AttackTime", &ImpulseEnvelope::m_AttackTime)
        .Field("m_SustainTime", &ImpulseEnvelope::m_SustainTime)
        .Field("m_DecayTime", &ImpulseEnvelope::m_DecayTime);
    // The envelope nests inside the definition, and the definition inside the source, so data sets
    // the decay under m_ImpulseDefinition, then m_TimeEnvelope, then m_DecayTime.
    reg.RegisterStruct<ImpulseDefinition>("ImpulseDefinition")
        .Field("m_AmplitudeGain", &ImpulseDefinition::m_AmplitudeGain)
        .Field("m_FrequencyGain", &ImpulseDefinition::m_FrequencyGain)
        .Field("m_TimeEnvelope", &ImpulseDefinition::m_TimeEnvelope);
    reg.Register<ImpulseSource>("ImpulseSource")
        .Field("m_ImpulseDefinition", &ImpulseSource::m_ImpulseDefinition)
        .Field("m_DefaultVelocity", &ImpulseSource::m_DefaultVelocity);
    // The brain finds its camera at run time among the registered ones, so it needs no keys.
    reg.Register<CameraBrain>("CameraBrain");
}

} // namespace engine
