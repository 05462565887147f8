/*
 * Turns typed characters and assigned strings into the field's text, under its content type and
 * length limit. ProcessCharacter handles one key while the field is focused and passes edits on to
 * Set, which filters, stores, refreshes the label and notifies. Selection drives focus: OnSelect
 * opens the edit, and OnDeselect or a line break closes it through DeactivateInputField.
 */
#include "engine/ui/InputField.h"

#include <cctype>
#include <cstring>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
} // namespace

// The text accepted so far decides what depends on position: a minus only at the start, a point
// only once. As a decimal number, "1.2.3" therefore becomes "1.23".
bool InputField::Accepts(char c, const std::string& before) const {
    if (c == '\n' || c == '\r' || c == '\b') return false; // one line; control characters are commands
    switch (contentType) {
    case ContentType::IntegerNumber: return IsDigit(c) || (c == '-' && before.empty());
    case ContentType::DecimalNumber:
        return IsDigit(c) || (c == '-' && before.empty()) || (c == '.' && before.find('.') == std::string::npos);
    case ContentType::Alphanumeric: return IsDigit(c) || IsLetter(c);
    case ContentType::Pin: return IsDigit(c);
    case ContentType::Name: return IsLetter(c) || c == ' ' || c == '\'';
    case ContentType::EmailAddress: return IsDigit(c) || IsLetter(c) || std::strchr("!#$%&'*+-/=?^_`{|}~.@", c) != nullptr;
    default: return true;
    }
}

void InputField::Set(const std::string& value, bool sendCallback) {
    std::string next;
    for (char c : value) {
        // Only accepted characters count towards the limit: with a limit of 3, "a12b34" in an
        // integer field gives "123".
        if (characterLimit > 0 && static_cast<int>(next.size()) >= characterLimit) break;
        if (Accepts(c, next)) next.push_back(c);
    }
    if (next == text_) return;
    text_ = std::move(next);
    UpdateLabel();
    if (sendCallback) onValueChanged.Invoke(text_);
}

std::string InputField::displayText() const {
    if (contentType == ContentType::Password || contentType == ContentType::Pin) return std::string(text_.size(), asteriskChar);
    return text_;
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent.get()) label->text = displayText();
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
    if (!IsActive() || !IsInteractable()) return;
    focused_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the event, so a listener that calls this again returns early and onEndEdit is
    // not sent twice.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

bool InputField::ProcessCharacter(char c) {
    if (!focused_) return false;
    if (c == '\n' || c == '\r') {
        // Copied first because onEndEdit listeners may change the text; onSubmit still gets what
        // was there at the line break.
        const std::string submitted = text_;
        DeactivateInputField();
        onSubmit.Invoke(submitted);
        return true;
    }
    if (c == '\b') {
        if (text_.empty()) return false;
        SetText(text_.substr(0, text_.size() - 1));
        return true;
    }
    // Checked here as well as in Set, so that a full field reports the character as not taken.
    if (characterLimit > 0 && static_cast<int>(text_.size()) >= characterLimit) return false;
    if (!Accepts(c, text_)) return false;
    SetText(text_ + c);
    return true;
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    DeactivateInputField();
}

void InputField::OnDisable() {
    focused_ = false; // switched off mid-edit: the edit is dropped, not ended
    Selectable::OnDisable();
}

} // namespace engine
