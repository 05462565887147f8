#pragma once
// A skinned body mesh as far as the game touches it: the vector properties of its
// material, kept for a renderer (and the tests) to read.
#include <map>
#include <string>

#include <glm/vec4.hpp>

#include "engine/Component.h"

class SkinnedMeshRenderer : public engine::Component {
public:
    void SetVector(const std::string& property, const glm::vec4& value) { vectors_[property] = value; }
    // Zero for a property never set.
    glm::vec4 GetVector(const std::string& property) const {
        auto it = vectors_.find(property);
        return it != vectors_.end() ? it->second : glm::vec4(0.f);
    }

private:
    std::map<std::string, glm::vec4> vectors_;
};
