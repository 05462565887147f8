#pragma once
// The area of one checkpoint; its id is the one the progress record saves. The checkpoint's
// enemy manager sits on the same object, so the designer keeps destroyOnComplete off.
#include "campaign/AreaReachedTrigger.h"

class CheckpointAreaTrigger : public AreaReachedTrigger {
public:
    int checkPointId = 0;
};
