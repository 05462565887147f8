#pragma once
// Field tables of the menu's lobby components and window records.
void RegisterLobbyTypes();
