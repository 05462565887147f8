#pragma once
// Registers the media component types (audio, video, particles, post-processing, camera
// rig) and their designer fields with the ComponentRegistry.
//   clips:    "clip": {"name": "Exploring", "length": 93.5}  (video clips add "frameRate")
//   profiles: "profile": "PostFX/Level" (a designer asset by name) or the profile inline,
//             {"settings": {"Bloom": {"enabled": true, "intensity": 2}}}
namespace engine {

void RegisterMediaTypes();

} // namespace engine
