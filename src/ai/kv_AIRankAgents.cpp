#include "ai/kv_AIRankAgents.h"

void kv_AIRankAgent::CopyRankValues() {
    OverrideHealth = OverrideHealth_;
    OverrideHearing = OverrideHearing_;
}

// The classification applies the health when it wakes (so a restored saved health wins over
// it), so the rank's values are in place before that.
void kv_AIRankAgent::Awake() {
    CopyRankValues();
    BotClassificationBase::Awake();
}

void kv_AIRankAgent::Start() {
    CopyRankValues();
    BotClassificationBase::Start();
}
