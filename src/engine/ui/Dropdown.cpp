/*
 * Keeps a chosen index into the option list and copies that option's text to the caption after
 * each change made through these methods.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/ui/Graphic.h"

namespace engine {

void Dropdown::Set(int v, bool sendCallback) {
    // Returning early also keeps std::clamp from a high bound of -1, below its low bound. With 3
    // options, 7 becomes 2.
    if (options.empty()) return;
    v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (v == value_) return;
    value_ = v;
    // The caption is updated first, so listeners already see the new text.
    RefreshShownValue();
    if (sendCallback) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const auto& t : texts) options.push_back(OptionData{t, ""});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    Text* caption = captionText.get();
    if (!caption) return;
    // The options list is public and may have been shortened since value_ was set.
    const bool valid = value_ >= 0 && value_ < static_cast<int>(options.size());
    caption->text = valid ? options[static_cast<size_t>(value_)].text : "";
}

int Dropdown::IndexOf(const std::string& text) const {
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].text == text) return static_cast<int>(i);
    return -1;
}

} // namespace engine
