/*
 * Turns a level's damage totals and play time into one whole-number score, from 0 up to the int
 * maximum.
 */
#include "framework/utils/CampaignScore.h"

#include <cmath>
#include <limits>

namespace Velqo::Utils {

int CampaignScore(float elapsed, int respawns, int streak, int dealt, int taken) {
    // Written as a negated test so that NaN also gives 0.
    if (!(elapsed > 0.f)) return 0;
    if (respawns < 1) respawns = 1;
    // Streak 3, dealt 400, taken 200, 2 respawns and 10 seconds: 1000 / 2 / 10 = 50.
    const double score = (static_cast<double>(streak) * dealt - taken) / respawns / elapsed;
    if (!(score > 0.0)) return 0;
    constexpr double top = std::numeric_limits<int>::max();
    return score >= top ? std::numeric_limits<int>::max() : static_cast<int>(std::trunc(score));
}

} // namespace Velqo::Utils
