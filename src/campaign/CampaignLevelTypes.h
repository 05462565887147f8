#pragma once
// Registers the level pieces of a campaign scene (camps, camp sites, checkpoints, area
// triggers, the navigation system and the brawler mode), and what they build on, with the
// scene loader.
void RegisterCampaignLevelTypes();
