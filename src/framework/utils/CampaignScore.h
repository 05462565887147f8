#pragma once
// The campaign level's score: damage balance per life per second of play.
namespace Velqo::Utils {

// ((streak x dealt - taken) / respawns) / elapsed, truncated toward zero; 0 when the
// result is negative or no time has elapsed. Respawns below 1 count as 1. Computed in
// double, so large damage totals neither overflow nor lose precision; results beyond
// the int range saturate.
int CampaignScore(float elapsed, int respawns, int streak, int dealt, int taken);

} // namespace Velqo::Utils
