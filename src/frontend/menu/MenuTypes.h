#pragma once
// Registers the main menu's screen components and their designer fields.
void RegisterMenuTypes();
