#pragma once
// Builds a scene document the way a level loads: into the active scene, which is made
// first when the engine has none yet (after a reset), so no caller holds a null scene.
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"

namespace testsupport {

std::vector<std::string> BuildInActiveScene(const engine::Json& doc, const std::string& file);

} // namespace testsupport
