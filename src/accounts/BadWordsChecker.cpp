/*
 * Fills a shared set of unwanted words and tests names against it. The text loaders end in the
 * vector overload, which lower-cases and trims each word before storing it; IsLegitInput
 * lower-cases its pieces the same way. A list has to be loaded before names are tested, since an
 * empty set refuses nothing.
 */
#include "accounts/BadWordsChecker.h"

#include <fstream>
#include <iterator>

#include "accounts/PortekProtocol.h"
#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/SessionState.h"

namespace {
// Changes ASCII letters only; other bytes, such as those of accented UTF-8 letters, pass through
// unchanged.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}
// Also removes the carriage return that stays on each line when a CRLF list is split at line
// feeds.
std::string Trim(const std::string& s) {
    const char* space = " \t\r\n\v\f";
    const auto a = s.find_first_not_of(space);
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(space) - a + 1);
}
} // namespace

std::set<std::string>& BadWordsChecker::_badWords() {
    static engine::SessionValue<std::set<std::string>> words{{}};
    return words.get();
}

void BadWordsChecker::Initialize(const std::string& textAsset) {
    if (textAsset.empty()) return;
    // A text asset: "<data root>/<name>.txt".
    std::ifstream in(engine::Resources::DataRoot() + "/" + textAsset + ".txt", std::ios::binary);
    if (!in) {
        engine::Debug::LogWarning("The word list \"" + textAsset + "\" is missing; every name passes");
        return;
    }
    InitializeFromText(std::string(std::istreambuf_iterator<char>(in), {}));
}

void BadWordsChecker::InitializeFromText(const std::string& text) { Initialize(Portek::Split(text, '\n')); }

void BadWordsChecker::Initialize(const std::vector<std::string>& badWords) {
    for (const std::string& word : badWords) _badWords().insert(Trim(Lower(word)));
}

// With "foo" in the set, "big FOO" is refused but "foobar" passes, because pieces are compared
// whole.
bool BadWordsChecker::IsLegitInput(const std::string& input) {
    for (const std::string& piece : Portek::Split(input, ' '))
        if (_badWords().count(Lower(piece))) return false;
    return true;
}
