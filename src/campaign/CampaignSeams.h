#pragma once
// Declares the seams the campaign level looks up.
void DeclareCampaignSeams();
