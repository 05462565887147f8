/*
 * Fetches the title's key/value strings once per Initialize and answers typed reads from the
 * stored copy. Until a fetch has delivered data, reads by key give the caller's default. The free
 * functions interpret two kinds of value: IsKilled reads the kill switch text, and ParseBoolWord
 * does the work behind GetBoolData. The two version getters parse on demand and keep the result.
 */
#include "services/TitleDataService.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "platform/backend/AnswerQueue.h"
#include "platform/backend/BackendClient.h"

namespace Velqo::Framework::PlatformServices {
namespace backend = platform::backend;

bool IsKilled(const std::string& text, const std::string& serviceName) {
    if (text.empty()) return false;
    // With exceptions turned off, bad text yields a discarded value instead of a throw, and the
    // service stays on.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("services") || !json["services"].is_array())
        return false;
    // The scan goes on past an enabled entry: if a name is listed twice, first true and then
    // false, the service is off.
    for (const auto& entry : json["services"]) {
        if (!entry.is_object() || !entry.contains("name") || entry["name"] != serviceName || !entry.contains("enabled"))
            continue;
        // The match is exact: the string "false" in lower case or the number 0 does not switch a
        // service off.
        const auto& enabled = entry["enabled"];
        // Rendered as the game's JSON library renders values: booleans capitalised, strings bare.
        std::string rendered = enabled.is_boolean() ? (enabled.get<bool>() ? "True" : "False")
                               : enabled.is_string() ? enabled.get<std::string>()
                                                     : enabled.dump();
        if (rendered == "False") return true;
    }
    return false;
}

void BackendTitleDataService::Initialize(std::function<void(bool)> callback) {
    auto self = WeakSelf(this);
    auto onError = [callback](const backend::BackendError& e) {
        engine::Debug::LogError("Got error getting titleData:" + e.GenerateErrorReport());
        if (callback) callback(false);
    };
    auto client = backend::Client();
    if (!client) {
        // Posted to the queue instead of called here, so the caller's callback does not run inside
        // Initialize.
        backend::AnswerQueue::Get().Post([onError] { onError({"No back-end client", backend::ErrorCode::ServiceUnavailable, ""}); });
        return;
    }
    client->GetTitleData({std::nullopt},
                         [self, callback](const backend::GetTitleDataResult& r) {
                             auto me = self.lock();
                             if (!me) return;
                             // Data replaces the whole map. An answer without any leaves the map
                             // as it was and still reports true.
                             if (r.Data) me->_configData = *r.Data;
                             if (callback) callback(true);
                         },
                         onError);
}

std::string BackendTitleDataService::GetData(const std::string& key, const std::string& defaultValue) {
    if (_configData) {
        auto it = _configData->find(key);
        if (it != _configData->end()) return it->second;
    }
    return defaultValue;
}

int BackendTitleDataService::GetIntegerData(const std::string& key, int defaultValue) {
    if (!_configData || !_configData->count(key)) return defaultValue;
    const std::string& text = _configData->at(key);
    int value = 0;
    // The whole text must be a number in int range: "-3" gives -3, while "12px", " 12", "+5" and
    // an empty text give the default.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : defaultValue;
}

std::optional<bool> ParseBoolWord(std::string text) {
    auto notBlank = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notBlank));
    // base() of the reverse search points just past the last non-blank, so only the tail is cut: "
    // TRUE " ends as "true". Text of blanks alone is already empty here and yields none.
    text.erase(std::find_if(text.rbegin(), text.rend(), notBlank).base(), text.end());
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

bool BackendTitleDataService::GetBoolData(const std::string& key, bool defaultValue) {
    if (!_configData || !_configData->count(key)) return defaultValue;
    return ParseBoolWord(_configData->at(key)).value_or(defaultValue);
}

std::optional<Version> BackendTitleDataService::AppVersion() {
    // The outer optional means "already parsed", the inner one "is a version", so a failed parse
    // is remembered too.
    if (!_appVersion) _appVersion = Version::Parse(engine::Application::version());
    return *_appVersion;
}

std::optional<Version> BackendTitleDataService::MinAppVersion() {
    // Cached once the title data is in: a read before the fetch answered must not pin "none".
    if (_appMinVersion) return *_appMinVersion;
    auto v = Version::Parse(GetData(TitleDataKeys::AppMinVersion));
    if (_configData) _appMinVersion = v;
    return v;
}

} // namespace Velqo::Framework::PlatformServices
