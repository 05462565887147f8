#pragma once
// Registers the engine's own component types (physics, animation, navigation, UI,
// media) with the ComponentRegistry, so scene files can name them. Call once at start-up
// and in test fixtures before loading scenes; calling again is harmless.
namespace engine {

void RegisterEngineTypes();

} // namespace engine
