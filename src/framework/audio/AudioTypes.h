#pragma once
// Registers the music, voice-over and ambience components with the scene loader.
void RegisterAudioTypes();
