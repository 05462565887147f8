#pragma once
// Declares the seams the player's body looks up in a level.
void DeclarePlayerSeams();
