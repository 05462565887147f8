/*
 * Lists what the campaign level expects other layers to supply, each entry giving a name, where it
 * is needed, its supplier and, for the non-interface ones, a check that it is installed.
 */
#include "campaign/CampaignSeams.h"

#include "campaign/CampaignHooks.h"
#include "campaign/CampaignPlatform.h"
#include "campaign/LevelPanelHooks.h"
#include "campaign/PanelHooks.h"
#include "framework/match/Seams.h"

void DeclareCampaignSeams() {
    using Seams::Where;
    Seams::DeclareInterface<ICheckpointsProgressBar>("ICheckpointsProgressBar", {Where::Level}, "the checkpoint bar");
    Seams::DeclareInterface<IPauseMenuState>("IPauseMenuState", {Where::Level}, "the in-level UI references");
    Seams::DeclareInterface<IHonorRoad>("IHonorRoad", {Where::Level}, "the honor road");
    Seams::DeclareInterface<IOptionsCanvas>("IOptionsCanvas", {Where::Level}, "the in-level UI references");
    Seams::Declare({"CampaignHooks::LoadIgnoringMapProgressData", {Where::Level}, "the developer tools",
                    CampaignHooks::LoadIgnoringMapProgressDataInstalled()});
    // The lambda reads Current() when it is called, not at declaration. It tests installation
    // alone and does not ask Exists().
    Seams::Declare({"ICampaignPlatform", {Where::Level}, "the game session",
                    [] { return ICampaignPlatform::Current() != nullptr; }});
}
