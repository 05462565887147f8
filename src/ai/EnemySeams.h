#pragma once
// Declares the seams the enemies look up in a level.
void DeclareEnemySeams();
