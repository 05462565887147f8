#pragma once
// The captain and officer ranks: enemy classifications with their own health and hearing.
#include "ai/BotClassificationBase.h"

// A rank's values, handed to the classification before it applies them.
class kv_AIRankAgent : public BotClassificationBase {
public:
    int OverrideHealth_ = 100;
    float OverrideHearing_ = 1.f;

    void Awake() override;
    void Start() override;

protected:
    kv_AIRankAgent(int health, float hearing) : OverrideHealth_(health), OverrideHearing_(hearing) {}

private:
    void CopyRankValues();
};

class kv_AICaptainAgent : public kv_AIRankAgent {
public:
    kv_AICaptainAgent() : kv_AIRankAgent(130, 1.f) {}
};

class kv_AIOfficerAgent : public kv_AIRankAgent {
public:
    kv_AIOfficerAgent() : kv_AIRankAgent(110, 1.f) {}
};
