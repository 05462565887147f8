/*
 * Keeps one table from type name to factory function, filled by registration and searched each
 * time a listener is created by name.
 */
#include "engine/animation/StateMachineBehaviour.h"

#include <map>

namespace engine {

namespace {
// Built on first use, so registering from another file's static initialiser works in whatever
// order those run.
std::map<std::string, StateMachineBehaviour::Factory>& Factories() {
    static std::map<std::string, StateMachineBehaviour::Factory> factories;
    return factories;
}
} // namespace

void StateMachineBehaviour::RegisterType(const std::string& typeName, Factory factory) {
    // Registering a name again replaces its factory.
    Factories()[typeName] = std::move(factory);
}

std::shared_ptr<StateMachineBehaviour> StateMachineBehaviour::Create(const std::string& typeName) {
    auto it = Factories().find(typeName);
    // An empty factory gives null too, as calling an empty std::function would throw.
    return it == Factories().end() || !it->second ? nullptr : it->second();
}

} // namespace engine
