#pragma once
// Runs the media stand-ins each frame: after the updates it advances audio (game time),
// video (real time) and particles (game time); after the late updates it moves the
// camera rig (free-look axes, state-driven selection, target groups, then the brains).
// Components register while enabled. It also holds the audio listener's settings.
#include <algorithm>
#include <vector>

#include "engine/Engine.h"

namespace engine {

class AudioSource;
class VideoPlayer;
class ParticleSystem;
class VirtualCameraBase;
class TargetGroup;
class ImpulseSource;
class CameraBrain;

class MediaSystem final : public EngineSystem {
public:
    static MediaSystem& Get();

    void OnUpdate(float dt) override;
    void OnLateUpdate(float dt) override;

    float listenerVolume = 1.f;
    bool listenerPause = false;

    template <class T>
    void Add(T* c) {
        auto& list = ListOf<T>();
        if (std::none_of(list.begin(), list.end(), [c](const Ref<T>& r) { return r.get() == c; })) list.emplace_back(c);
    }
    template <class T>
    void Remove(T* c) {
        std::erase_if(ListOf<T>(), [c](const Ref<T>& r) { return !r || r.get() == c; });
    }
    // Calls fn on each live one over the list itself: fn must not make, enable, disable or
    // destroy any (an advance that only moves its own clock qualifies).
    template <class T, class F>
    void ForEachLive(F fn) {
        for (auto& r : ListOf<T>())
            if (T* t = r.get(); t && !t->IsPendingDestroy()) fn(*t);
    }
    template <class T>
    std::vector<T*> Live() {
        std::vector<T*> out;
        for (auto& r : ListOf<T>())
            if (T* t = r.get(); t && !t->IsPendingDestroy()) out.push_back(t);
        return out;
    }

private:
    template <class T>
    std::vector<Ref<T>>& ListOf();

    std::vector<Ref<AudioSource>> audio_;
    std::vector<Ref<VideoPlayer>> video_;
    std::vector<Ref<ParticleSystem>> particles_;
    std::vector<Ref<VirtualCameraBase>> cameras_;
    std::vector<Ref<TargetGroup>> groups_;
    std::vector<Ref<ImpulseSource>> impulses_;
    std::vector<Ref<CameraBrain>> brains_;
};

template <> inline std::vector<Ref<AudioSource>>& MediaSystem::ListOf<AudioSource>() { return audio_; }
template <> inline std::vector<Ref<VideoPlayer>>& MediaSystem::ListOf<VideoPlayer>() { return video_; }
template <> inline std::vector<Ref<ParticleSystem>>& MediaSystem::ListOf<ParticleSystem>() { return particles_; }
template <> inline std::vector<Ref<VirtualCameraBase>>& MediaSystem::ListOf<VirtualCameraBase>() { return cameras_; }
template <> inline std::vector<Ref<TargetGroup>>& MediaSystem::ListOf<TargetGroup>() { return groups_; }
template <> inline std::vector<Ref<ImpulseSource>>& MediaSystem::ListOf<ImpulseSource>() { return impulses_; }
template <> inline std::vector<Ref<CameraBrain>>& MediaSystem::ListOf<CameraBrain>() { return brains_; }

} // namespace engine
