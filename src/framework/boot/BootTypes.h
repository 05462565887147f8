#pragma once
// Field tables of the boot scene's and the loading overlays' components.
void RegisterBootTypes();
