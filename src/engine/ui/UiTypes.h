#pragma once
// Registers the UI component types and their designer fields with the ComponentRegistry.
// Widget events take designer bindings as a list of
//   {"target": {"ref": "Path/To/Object"}, "method": "OnPlay", "argument": <optional constant>}.
namespace engine {

void RegisterUiTypes();

} // namespace engine
