// The web view's script messages and page addresses, and the protected store's values file.
#include "FuzzSupport.h"
#include "platform/protected/ProtectedPrefs.h"
#include "platform/webview/WebView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpGame();
    const std::string text = fuzz::Text(data, size);
    if (auto m = platform::webview::ParseScriptMessage(text)) {
        for (const auto& [name, value] : m->args) platform::webview::Origin(value);
    }
    platform::webview::Origin(text);
    platform::ProtectedPrefs::ParseValues(text);
    return 0;
}
