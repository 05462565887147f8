/*
 * Rolls damage by summing draws: 3 draws from [2, 5) give 6 to 12.
 */
#include "combat/AttackDamageDice.h"

#include "engine/Random.h"

int AttackDamageDice::GetCalculateDamage() const {
    int total = 0;
    for (int i = 0; i < maxDiceRoll; ++i) total += engine::Random::Range(minRange, maxRange);
    return total;
}
