/*
 * Connects the pop-up's widgets to the shared cheat record. Awake attaches the toggle listeners,
 * each enabling copies the record into the widgets, and each disabling copies the number field
 * back. Widgets that are not set are skipped.
 */
#include "frontend/devtools/CheatWindow.h"

#include <string>

#include "engine/Debug.h"
#include "frontend/devtools/CheatManager.h"

void CheatWindow::Awake() {
    if (auto* t = loadWithSingleEnemy.get()) t->onValueChanged.AddListener(this, &CheatWindow::OnSingleEnemy);
    if (auto* t = loadIgnoringMapProgress.get()) t->onValueChanged.AddListener(this, &CheatWindow::OnIgnoreProgress);
    if (auto* t = honorValueCheatToggle.get()) t->onValueChanged.AddListener(this, &CheatWindow::OnHonorCheat);
}

// The values are set without notifying, so showing the record does not run the listeners that
// write to it.
void CheatWindow::OnEnable() {
    const CheatManager& cheats = CheatManager::GetInstance();
    if (auto* t = loadWithSingleEnemy.get()) t->SetIsOnWithoutNotify(cheats.loadWithSingleEnemy);
    if (auto* t = loadIgnoringMapProgress.get()) t->SetIsOnWithoutNotify(cheats.loadIgnoringMapProgressData);
    if (auto* t = honorValueCheatToggle.get()) t->SetIsOnWithoutNotify(cheats.honorValueCheat);
    if (auto* field = honorValueText.get()) field->SetTextWithoutNotify(std::to_string(cheats.cheatedHonorValue));
}

// The number is read only here, not while typing. Text that does not parse, such as "12a", logs a
// warning and stores 0 instead of keeping the earlier value.
void CheatWindow::OnDisable() {
    const engine::InputField* field = honorValueText.get();
    if (!field) return;
    const auto value = CheatManager::ParseWholeNumber(field->text());
    if (!value) engine::Debug::LogWarning(ParseWarning + field->text());
    CheatManager::GetInstance().cheatedHonorValue = value.value_or(0);
}

void CheatWindow::OnSingleEnemy(bool on) { CheatManager::GetInstance().loadWithSingleEnemy = on; }
void CheatWindow::OnIgnoreProgress(bool on) { CheatManager::GetInstance().loadIgnoringMapProgressData = on; }
void CheatWindow::OnHonorCheat(bool on) { CheatManager::GetInstance().honorValueCheat = on; }
