// The web database's request handlers: a script name, a method and form fields taken from
// the input (lines "key=value", the first line the script) are answered without a crash,
// with a reply status the server can send.
#include <cstdlib>

#include "FuzzSupport.h"
#include "accounts/kv_DataBaseUtils.h"
#include "platform/webdb/WebDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<platform::webdb::WebDatabase> db = [] {
        fuzz::SetUpGame();
        auto opened = platform::webdb::WebDatabase::Open(fuzz::FreshDir("webdb"), "fuzz-secret", "1.0");
        if (!opened) std::abort();
        return opened;
    }();
    const std::string text = fuzz::Text(data, size);
    std::vector<std::string> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    platform::webdb::Fields form;
    std::string hashOf;
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto eq = lines[i].find('=');
        const std::string key = lines[i].substr(0, eq), value = eq == std::string::npos ? "" : lines[i].substr(eq + 1);
        // "hash=@" asks for the right proof of the field named after it.
        if (key == "hash" && value.starts_with("@")) {
            for (const auto& [k, v] : form)
                if (k == value.substr(1)) hashOf = v;
            form.emplace_back("hash", kv_DataBaseUtils::RequestHash(hashOf, "fuzz-secret"));
            continue;
        }
        form.emplace_back(key, value);
    }
    const auto reply = db->Handle(lines[0], size % 5 == 0 ? "GET" : "POST", form, "127.0.0.1");
    if (reply.status < 200 || reply.status > 599) std::abort();
    return 0;
}
