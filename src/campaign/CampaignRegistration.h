#pragma once
// Registers the campaign's component types (and those they build on) with the scene loader.
void RegisterCampaignTypes();
