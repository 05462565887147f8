#pragma once
// Stand-in of the in-app web view with its script-message bridge. A view loads an address
// (page started and finished are raised on the next frame), can be shown, hidden and
// closed, and passes on what its page posts: a script message ("scheme://path?name=value
// &...") delivered on a later frame together with the address of the page that sent it.
// The page's side is driven by tests and the autopilot (PostFromPage).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::webview {

struct ScriptMessage {
    std::string rawMessage;
    std::string scheme;
    std::string path;
    // percent-decoded; a name given twice keeps its first value
    std::map<std::string, std::string> args;
};

// None for text that is not "scheme://path[?query]" with a scheme of letters, digits, '+',
// '-' or '.', or whose escapes are broken.
std::optional<ScriptMessage> ParseScriptMessage(const std::string& raw);

// "scheme://host[:port]" of an http(s) address, lower-cased, the port left out when it is
// the scheme's own; none for anything else (no host, user info, another scheme).
std::optional<std::string> Origin(const std::string& url);

struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
};

class WebView : public std::enable_shared_from_this<WebView> {
public:
    static std::shared_ptr<WebView> Create();
    // Views made and not closed, oldest first (tests, the autopilot).
    static std::vector<std::shared_ptr<WebView>> Open();
    static void Reset();

    void Load(const std::string& url);
    void Show(bool fade, float duration);
    void Hide();
    // Forgets the page and leaves the list of open views; nothing is raised after it.
    void Close();

    Frame frame;
    bool backButtonEnabled = true;
    bool visible() const { return visible_; }
    bool closed() const { return closed_; }
    const std::string& url() const { return url_; }
    float showDuration() const { return showDuration_; }

    std::function<void(const std::string& url)> OnPageStarted;
    std::function<void(int status, const std::string& url)> OnPageFinished;
    // The message and the address of the page that posted it.
    std::function<void(const ScriptMessage& message, const std::string& pageUrl)> OnMessageReceived;
    // A text the page posted that is not a script message (its length only is worth logging).
    std::function<void(const std::string& raw, const std::string& pageUrl)> OnMalformedMessage;
    // The page asks to close; true lets it.
    std::function<bool()> OnShouldClose;

    // the page's side: a message posted from the current page, or from another address
    void PostFromPage(const std::string& raw);
    void PostFromPage(const std::string& raw, const std::string& pageUrl);
    void PageRequestsClose();
    std::vector<std::string> loaded; // every address loaded, in order

private:
    std::string url_;
    bool visible_ = false;
    bool closed_ = false;
    float showDuration_ = 0.f;
};

} // namespace platform::webview
