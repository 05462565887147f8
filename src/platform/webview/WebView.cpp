/*
 * Models a web view without fetching anything: loading an address only records it and queues the
 * started and finished callbacks. Callbacks are queued as steps that hold a weak reference and
 * check for closure when they run, so a view that has been destroyed or closed drops them quietly.
 * Text posted by the page is parsed at delivery and goes either to the message handler or to the
 * malformed one. A list of weak references lets callers find the open views without keeping them
 * alive.
 */
#include "platform/webview/WebView.h"

#include <algorithm>
#include <cctype>

#include "platform/backend/AnswerQueue.h"

namespace platform::webview {

namespace {

void Later(std::function<void()> step) { backend::AnswerQueue::Get().Post(std::move(step)); }

std::vector<std::weak_ptr<WebView>>& Views() {
    static std::vector<std::weak_ptr<WebView>> views;
    return views;
}

// Gives -1 for a character that is not a hex digit, which PercentDecode takes as a broken escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> PercentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // Both digits must be there: "%4" has length 2, so 0 + 2 >= 2 refuses it, while "%41"
            // passes.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // "%2F" gives 2 * 16 + 15 = 47, the character '/'.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Lower(std::string s) {
    // The lambda takes unsigned char because tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool SchemeChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

} // namespace

std::optional<ScriptMessage> ParseScriptMessage(const std::string& raw) {
    const size_t sep = raw.find("://");
    // The scheme must start with a letter; the set allowed by SchemeChar counts only from there
    // on.
    if (sep == std::string::npos || sep == 0 || !std::isalpha(static_cast<unsigned char>(raw[0])) ||
        !std::all_of(raw.begin(), raw.begin() + static_cast<long>(sep), SchemeChar))
        return std::nullopt;
    ScriptMessage m;
    m.rawMessage = raw;
    m.scheme = Lower(raw.substr(0, sep));
    const std::string rest = raw.substr(sep + 3);
    const size_t q = rest.find('?');
    auto path = PercentDecode(rest.substr(0, q));
    if (!path) return std::nullopt;
    m.path = *path;
    while (!m.path.empty() && m.path.back() == '/') m.path.pop_back();
    if (q == std::string::npos) return m;
    std::string query = rest.substr(q + 1);
    if (const size_t hash = query.find('#'); hash != std::string::npos) query.resize(hash);
    size_t start = 0;
    // The last pair sets start to size + 1, which ends the loop. A trailing '&' leaves one empty
    // pair, which is skipped.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            // Decoding comes after the split, so an escaped '&' or '=' stays part of its name or
            // value. A pair without '=' is a name with an empty value.
            auto name = PercentDecode(pair.substr(0, eq));
            auto value = PercentDecode(eq == std::string::npos ? "" : pair.substr(eq + 1));
            if (!name || !value) return std::nullopt;
            m.args.emplace(*name, *value);
        }
        start = end + 1;
    }
    return m;
}

std::optional<std::string> Origin(const std::string& url) {
    const size_t sep = url.find("://");
    if (sep == std::string::npos) return std::nullopt;
    const std::string scheme = Lower(url.substr(0, sep));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    const std::string rest = url.substr(sep + 3);
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string::npos) return std::nullopt;
    std::string host = authority, port;
    // An IPv6 literal keeps its colons inside the brackets.
    const size_t close = authority.front() == '[' ? authority.find(']') : 0;
    // An opening bracket without its closing one is refused. For "[::1]:8080" the colon search
    // starts at the bracket in position 4, giving host "[::1]" and port "8080".
    if (close == std::string::npos) return std::nullopt;
    if (const size_t colon = authority.find(':', close); colon != std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty()) return std::nullopt;
    }
    // An address without a port passes too, since all_of is true for an empty string.
    if (host.empty() || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }) ||
        port.size() > 5)
        return std::nullopt;
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) port.clear();
    return scheme + "://" + Lower(host) + (port.empty() ? "" : ":" + port);
}

std::shared_ptr<WebView> WebView::Create() {
    // The view must be owned by a shared_ptr, or weak_from_this gives an empty reference and the
    // queued steps do nothing.
    auto view = std::shared_ptr<WebView>(new WebView());
    Views().push_back(view);
    return view;
}

std::vector<std::shared_ptr<WebView>> WebView::Open() {
    std::vector<std::shared_ptr<WebView>> out;
    for (auto& w : Views())
        if (auto v = w.lock(); v && !v->closed_) out.push_back(v);
    return out;
}

// Only empties the list: views still held elsewhere live on, but Open no longer returns them.
void WebView::Reset() { Views().clear(); }

void WebView::Load(const std::string& url) {
    if (closed_) return;
    url_ = url;
    loaded.push_back(url);
    std::weak_ptr<WebView> self = weak_from_this();
    Later([self, url] {
        auto v = self.lock();
        // After Load(A) and Load(B) in quick succession, A's step finds B in url_ and raises
        // nothing.
        if (!v || v->closed_ || v->url_ != url) return;
        if (v->OnPageStarted) v->OnPageStarted(url);
        if (v->OnPageFinished) v->OnPageFinished(200, url);
    });
}

void WebView::Show(bool, float duration) {
    visible_ = true;
    showDuration_ = duration;
}

void WebView::Hide() { visible_ = false; }

// Closing is final, as closed_ is not set back and Load then returns at once. OnShouldClose is not
// asked here, only in PageRequestsClose.
void WebView::Close() {
    closed_ = true;
    visible_ = false;
    url_.clear();
}

// The sender's address is taken now, not at delivery, so a Load in between does not change which
// page the message is credited to.
void WebView::PostFromPage(const std::string& raw) { PostFromPage(raw, url_); }

void WebView::PostFromPage(const std::string& raw, const std::string& pageUrl) {
    std::weak_ptr<WebView> self = weak_from_this();
    Later([self, raw, pageUrl] {
        auto v = self.lock();
        if (!v || v->closed_) return;
        if (auto message = ParseScriptMessage(raw)) {
            if (v->OnMessageReceived) v->OnMessageReceived(*message, pageUrl);
        } else if (v->OnMalformedMessage) {
            v->OnMalformedMessage(raw, pageUrl);
        }
    });
}

void WebView::PageRequestsClose() {
    std::weak_ptr<WebView> self = weak_from_this();
    Later([self] {
        auto v = self.lock();
        if (!v || v->closed_) return;
        // Without an OnShouldClose handler the page's request is granted.
        if (!v->OnShouldClose || v->OnShouldClose()) v->Close();
    });
}

} // namespace platform::webview
