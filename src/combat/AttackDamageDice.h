#pragma once
// Designer dice that roll an attack's damage: the sum of `maxDiceRoll` draws, each in
// [minRange, maxRange). Shared by every stance that names it and never written while
// playing: the roll a fighter made is kept by that fighter (CombatStanceManager).
struct AttackDamageDice {
    int maxDiceRoll = 0; // number of draws summed; 0 or less rolls 0
    int maxRange = 0;    // exclusive
    int minRange = 0;    // inclusive
    int defaultDamage = 5;

    int GetCalculateDamage() const;
    int GetDefaultDamage() const { return defaultDamage; }
};
