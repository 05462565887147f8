#pragma once
// Registers the developer tools' component types.
void RegisterDevToolTypes();
