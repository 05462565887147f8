#pragma once
// The account pieces' component types for scene files, and the hooks they install in the
// lobby and the settings asset (the name filter, the account client's name, coins and the
// sign-in scene switch).
void RegisterAccountTypes();
void InstallAccountHooks();
