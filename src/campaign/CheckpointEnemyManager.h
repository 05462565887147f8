#pragma once
// Counts down the camps of one checkpoint: when every camp of its list has raised
// camp-cleared in this play of the level, it raises checkpoint-cleared (the progress
// record saves). Walking into the checkpoint's area is not needed.
#include <vector>

#include "engine/Component.h"

class CheckpointEnemyManager : public engine::Component {
public:
    std::vector<int> checkpointCampIds; // designer data
    std::vector<int> campsToBeCleared;  // camps still open
    int checkpointId = 0;               // from the CheckpointAreaTrigger on the same object

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void OnCampCleared(int campId);
};
