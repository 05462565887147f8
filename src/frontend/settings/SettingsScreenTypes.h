#pragma once
// Registers the settings screen's and the frame-rate chooser's component types.
void RegisterSettingsScreenTypes();
