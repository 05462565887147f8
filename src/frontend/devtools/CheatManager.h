#pragma once
// The developers' cheat record: one instance for the whole run, made on first use. The bot
// spawner reads the single-enemy switch and the progress loader the ignore-progress switch;
// the honor switch and value are only kept and shown.
#include <optional>
#include <string>

class CheatManager {
public:
    static CheatManager& GetInstance();

    // The bot spawner's own switch: one flag, held where the spawner reads it.
    bool& loadWithSingleEnemy;
    bool loadIgnoringMapProgressData = false;
    bool honorValueCheat = false;
    int cheatedHonorValue = 25;

    int GetCheatedHonorValue() const { return cheatedHonorValue; }

    // A whole number as typed: optional blanks around, an optional sign, digits, within
    // the int range; none otherwise.
    static std::optional<int> ParseWholeNumber(const std::string& text);

private:
    CheatManager();
};
