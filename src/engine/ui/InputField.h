#pragma once
// A one-line text entry. Pressing it selects and focuses it; while focused it takes the
// frame's typed characters ('\b' erases the last, '\n' ends the edit and submits).
// Pressing elsewhere ends the edit. The content type filters characters (on typing and
// on SetText); password and pin fields show one asterisk per character.
#include <string>

#include "engine/ui/Selectable.h"

namespace engine {

class Graphic;
class Text;

enum class ContentType { Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password, Pin, Custom };

class InputField : public Selectable {
public:
    int characterLimit = 0; // 0: no limit
    ContentType contentType = ContentType::Standard;
    char asteriskChar = '*';
    Ref<Text> textComponent; // shows displayText()
    Ref<Graphic> placeholder; // shown while the text is empty
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;
    Event<std::string> onSubmit;

    const std::string& text() const { return text_; }
    // Filtered and cut to the limit; notifies when the text changes.
    void SetText(const std::string& value) { Set(value, true); }
    void SetTextWithoutNotify(const std::string& value) { Set(value, false); }
    std::string displayText() const;

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    // Ends the edit (onEndEdit) when focused.
    void DeactivateInputField();
    // One typed character; returns whether the field took it.
    bool ProcessCharacter(char c);

    void OnSelect() override;
    void OnDeselect() override;
    void Start() override { UpdateLabel(); }
    void OnDisable() override;

private:
    friend void RegisterUiTypes();
    bool Accepts(char c, const std::string& before) const;
    void Set(const std::string& value, bool sendCallback);
    void UpdateLabel();
    std::string text_;
    bool focused_ = false;
};

} // namespace engine
