/*
 * Ties an object's lifetime to its handles: the shared life block is filled on construction and
 * marked dead on destruction.
 */
#include "engine/Object.h"

namespace engine {
namespace {
int g_nextInstanceId = 1;
}

Object::Object() : life_(std::make_shared<LifeBlock>()), instanceId_(g_nextInstanceId++) { life_->object = this; }

Object::~Object() {
    life_->alive = false;
    life_->object = nullptr;
}

} // namespace engine
