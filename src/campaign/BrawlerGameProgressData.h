#pragma once
// The campaign progress record of one level scene, as saved at the last cleared checkpoint,
// and its JSON text. The text is outside input (a preference or the back end's copy), so
// reading it checks every value: a field of the wrong kind, a number that is not finite or
// does not fit its 32-bit type, makes the whole text corrupt. Missing keys keep their
// defaults; unknown keys are ignored.
#include <optional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Transform.h"

struct BrawlerGameProgressData {
    struct EquippedWeaponData {
        int weaponId = 0;
        int lastDurability = 0;
        int skinId = 0; // never written by the game
        bool operator==(const EquippedWeaponData&) const = default;
    };
    struct EnemyData {
        std::string enemyName; // "Bot_<index>"
        std::string enemyType; // the BrawlerAIType's name
        int health = 0;
        bool killed = false;
        bool operator==(const EnemyData&) const = default;
    };

    std::string levelName;
    float timeSpent = 0.f; // round seconds used up at the save
    float health = 0.f;
    float stamina = 0.f;
    int checkPoint = 0; // 0: none cleared
    int skinId = 0;     // never written by the game
    int totalDamageGiven = 0;
    int totalDamageTaken = 0;
    int highestHitStreak = 0;
    std::vector<EquippedWeaponData> equippedWeapons;
    std::vector<EnemyData> enemiesData;

    bool operator==(const BrawlerGameProgressData&) const = default;

    // Nothing saved yet: the level's name, every number 0, no entries.
    static BrawlerGameProgressData Fresh(const std::string& levelName);

    // Keys in field order; reads back to an equal record.
    std::string ToJson() const;
    // None when the text is not a record (the reason in `error` when given).
    static std::optional<BrawlerGameProgressData> FromJson(const std::string& text, std::string* error = nullptr);
};

// One checkpoint of the level as the designer set it up.
struct ProgressCheckPointData {
    int checkpointId = 0;
    engine::Ref<engine::Transform> checkpointSpawnPoint;
    // Every camp with an id up to this one counts as done once the checkpoint is saved.
    int checkpointAfterCampId = 0;
};
