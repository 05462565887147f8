/*
 * The first spawn event gathers the triggers through a command object and initialises each in
 * turn. isInitialized then makes later respawns return at once, so this component sets up no
 * trigger twice. Empty references are passed over.
 */
#include "campaign/NavigationSystem.h"

#include <vector>

#include "framework/match/kv_EventHandler.h"
#include "framework/triggers/ReturnTriggerableObjectsIntoCommand.h"

void NavigationSystem::OnEnable() { kv_EventHandler::onLocalPlayerSpawn.Add({this, &NavigationSystem::OnLocalPlayerSpawn}); }

void NavigationSystem::OnDisable() {
    kv_EventHandler::onLocalPlayerSpawn.Remove({this, &NavigationSystem::OnLocalPlayerSpawn});
}

void NavigationSystem::OnLocalPlayerSpawn() {
    if (isInitialized) return;
    std::vector<engine::Ref<Velqo::Framework::TriggerBase>> triggers;
    Velqo::Framework::ReturnTriggerableObjectsIntoCommand().Execute(triggers);
    for (const auto& trigger : triggers)
        if (trigger) trigger->InitializeTrigger();
    isInitialized = true;
}
