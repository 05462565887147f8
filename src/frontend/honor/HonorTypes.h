#pragma once
// Registers the honor road's component types, its designer data and their fields.
void RegisterHonorTypes();
