#pragma once
// Registers the in-level screen's component types and their designer fields.
void RegisterHudTypes();
