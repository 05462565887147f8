/*
 * Registers the arsenal and inventory components by name alone, with no field tables.
 */
#include "frontend/FrontendTypes.h"

#include "engine/ComponentRegistry.h"
#include "frontend/inventory/Inventory.h"
#include "frontend/store/Arsenal.h"

void RegisterFrontendTypes() {
    auto& r = engine::ComponentRegistry::Get();
    r.Register<Arsenal>("Arsenal");
    r.Register<Inventory>("Inventory");
}
