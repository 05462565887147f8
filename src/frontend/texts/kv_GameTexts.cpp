/*
 * Builds the table of user-facing strings and answers lookups in it by field name. The first Get
 * runs Load, which passes the parsed resource to FromJson and logs each problem it collected; the
 * result stays in a session value until Unload empties it. Text, HasText and FromJson share one
 * list of names and member pointers, so a name that can be looked up is also one the file can
 * override. Format stands apart: it works only on the pattern and arguments it is given.
 */
#include "frontend/texts/kv_GameTexts.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/SessionState.h"

namespace {

constexpr const char* kFileName = "GameTexts";

using TextField = std::string kv_GameTexts::*;

// Every text field by its name, the key other parts ask for.
const std::vector<std::pair<std::string, TextField>>& TextFields() {
    using T = kv_GameTexts;
    // A text member added to the struct needs a row here as well; without one FromJson reports its
    // key as unknown and Text returns the key. The two lists and the two addresses are left out
    // because FromJson checks them by rules of their own, so HasText is false for them.
    static const std::vector<std::pair<std::string, TextField>> fields{
        {"Players", &T::Players},
        {"TDM", &T::TDM},
        {"FFA", &T::FFA},
        {"CTF", &T::CTF},
        {"SND", &T::SND},
        {"CP", &T::CP},
        {"GR", &T::GR},
        {"LSM", &T::LSM},
        {"ELIM", &T::ELIM},
        {"PickUpMedicalKit", &T::PickUpMedicalKit},
        {"PickUpAmmoKit", &T::PickUpAmmoKit},
        {"PickUpWeapon", &T::PickUpWeapon},
        {"PickUpWeaponEquipped", &T::PickUpWeaponEquipped},
        {"PlayerStart", &T::PlayerStart},
        {"RespawnIn", &T::RespawnIn},
        {"Spectating", &T::Spectating},
        {"KillingInAction", &T::KillingInAction},
        {"Killed", &T::Killed},
        {"HeadShot", &T::HeadShot},
        {"JoinedInMatch", &T::JoinedInMatch},
        {"LeftOfMatch", &T::LeftOfMatch},
        {"CommittedSuicide", &T::CommittedSuicide},
        {"DeathByFall", &T::DeathByFall},
        {"KilledEnemy", &T::KilledEnemy},
        {"HeatShotBonus", &T::HeatShotBonus},
        {"JoinIn", &T::JoinIn},
        {"GRPlayerWinning", &T::GRPlayerWinning},
        {"NoLimit", &T::NoLimit},
        {"ServerMesagge", &T::ServerMesagge},
        {"OpenChatStart", &T::OpenChatStart},
        {"NoOneWonName", &T::NoOneWonName},
        {"AFKWarning", &T::AFKWarning},
        {"FinalOneMatch", &T::FinalOneMatch},
        {"FinalRounds", &T::FinalRounds},
        {"FinalWinner", &T::FinalWinner},
        {"CaptureTheFlag", &T::CaptureTheFlag},
        {"ObtainedFlag", &T::ObtainedFlag},
        {"CoverPointTime", &T::CoverPointTime},
        {"KickConfirmation", &T::KickConfirmation},
        {"KickFailed", &T::KickFailed},
        {"VoteBy", &T::VoteBy},
        {"KickQuestion", &T::KickQuestion},
        {"YouVote", &T::YouVote},
        {"NoRoomsCreated", &T::NoRoomsCreated},
        {"Spectators", &T::Spectators},
        {"WaitingPlayers", &T::WaitingPlayers},
        {"LoadingLocalContent", &T::LoadingLocalContent},
        {"ConnectingToGameServer", &T::ConnectingToGameServer},
        {"DisconnectCause", &T::DisconnectCause},
        {"StartingOfflineRoom", &T::StartingOfflineRoom},
        {"RoomsCreated", &T::RoomsCreated},
        {"PlayersOnline", &T::PlayersOnline},
        {"PlayersPlaying", &T::PlayersPlaying},
        {"PlayersInLobby", &T::PlayersInLobby},
        {"FireTypeAuto", &T::FireTypeAuto},
        {"FireTypeSemi", &T::FireTypeSemi},
        {"FireTypeSingle", &T::FireTypeSingle},
        {"Kills", &T::Kills},
        {"Deaths", &T::Deaths},
        {"Score", &T::Score},
        {"TimePlayed", &T::TimePlayed},
        {"WinMatch", &T::WinMatch},
        {"TotalScore", &T::TotalScore},
    };
    return fields;
}

// The match is exact, case included. The pointer leads into the static list, so it stays valid
// after the call.
const TextField* FindTextField(const std::string& name) {
    const auto& fields = TextFields();
    const auto it = std::ranges::find(fields, name, &std::pair<std::string, TextField>::first);
    return it == fields.end() ? nullptr : &it->second;
}

// "Bo" passes; "bo", "B" and "McKay" do not. The cast to unsigned char is needed because
// std::isupper is undefined for negative char values.
bool IsPlainName(const std::string& name) {
    if (name.size() < 2 || name.size() > 9) return false;
    if (!std::isupper(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::islower(c) != 0; });
}

bool IsWebAddress(const std::string& url) {
    const bool scheme = url.starts_with("https://") || url.starts_with("http://");
    const bool clean = std::ranges::none_of(url, [](unsigned char c) { return c <= ' ' || c == 0x7f; });
    return scheme && clean && url.size() > url.find("//") + 2;
}

// A list of strings meeting `valid`, of exactly `count` entries; none otherwise.
template <class Valid>
bool ReadList(const nlohmann::json& j, size_t count, Valid valid, std::vector<std::string>& out) {
    if (!j.is_array() || j.size() != count) return false;
    // Entries gather in a local list that replaces `out` only once all have passed, so a bad entry
    // halfway leaves the caller's list as it was.
    std::vector<std::string> list;
    for (const auto& entry : j) {
        // The type test must come first, since get_ref throws on a value that is not a string.
        if (!entry.is_string() || !valid(entry.get_ref<const std::string&>())) return false;
        list.push_back(entry.get<std::string>());
    }
    out = std::move(list);
    return true;
}

std::shared_ptr<const kv_GameTexts> Load() {
    std::string error;
    const auto file = engine::Resources::LoadJson(kFileName, &error);
    std::vector<std::string> problems;
    // With no parsed file the table is just the code's own texts, so Load always yields a table
    // and Get can dereference it.
    auto table = std::make_shared<kv_GameTexts>(file ? kv_GameTexts::FromJson(*file, &problems) : kv_GameTexts{});
    for (const std::string& p : problems) engine::Debug::LogError(std::string(kFileName) + ": " + p);
    return table;
}

// Hands out the slot itself, not a copy, so that Get can fill it and Unload can empty it.
std::shared_ptr<const kv_GameTexts>& Table() {
    static engine::SessionValue<std::shared_ptr<const kv_GameTexts>> table{nullptr};
    return table.get();
}

} // namespace

// ReadList checks the count for a list from the file only, so adding or removing a name here means
// changing RandomNamesCount too.
kv_GameTexts::kv_GameTexts()
    : RandomNames{"Corvin", "Maelle",  "Tobiah", "Aldo",    "Bram",    "Cato",    "Dara",     "Elio",   "Fenna",
                  "Gideon", "Hale",    "Ines",   "Joren",   "Kaia",    "Lucan",   "Mira",     "Nolan",  "Orla",
                  "Pavel",  "Quinn",   "Rhea",   "Silas",   "Talia",   "Ulric",   "Vera",     "Wren",   "Xavi",
                  "Yara",   "Zane",    "Abel",   "Bria",    "Cyrus",   "Delia",   "Emil",     "Freya",  "Gavin",
                  "Hanna",  "Ivo",     "Juno",   "Kian",    "Lena",    "Milo",    "Nadia",    "Otto",   "Petra",
                  "Rafe",   "Sana",    "Teo",    "Uma",     "Vito",    "Willa",   "Yusuf",    "Zora",   "Arlo",
                  "Bettina", "Cormac", "Dorian", "Elsa",    "Felix",   "Greta",   "Hugo",     "Isla",   "Jasper",
                  "Kira",   "Leif",    "Mabel",  "Nico",    "Odile",   "Piers",   "Rosalind", "Soren",  "Tamsin",
                  "Viggo",  "Wanda",   "Alaric", "Brenna",  "Caspian", "Dagny",   "Ezra",     "Fiona",  "Gunnar",
                  "Helga",  "Idris",   "Jolene", "Kasimir", "Lio",     "Mags"} {}

// The reference points into the table held by the slot; do not keep it across Unload, which
// destroys that table.
const kv_GameTexts& kv_GameTexts::Get() {
    auto& table = Table();
    if (!table) table = Load();
    return *table;
}

void kv_GameTexts::Unload() { Table().reset(); }

std::string kv_GameTexts::Text(const std::string& field) {
    const TextField* member = FindTextField(field);
    // An unknown name is returned without calling Get, so it does not cause the table to be
    // loaded.
    return member ? Get().*(*member) : field;
}

bool kv_GameTexts::HasText(const std::string& field) { return FindTextField(field) != nullptr; }

kv_GameTexts kv_GameTexts::FromJson(const nlohmann::json& file, std::vector<std::string>* problems) {
    // Starts from the code's texts and overwrites field by field, so one bad entry costs only its
    // own field and the rest of the file still applies.
    kv_GameTexts table;
    auto problem = [problems](std::string text) {
        if (problems) problems->push_back(std::move(text));
    };
    if (!file.is_object()) {
        problem("expected a JSON object of texts");
        return table;
    }
    for (auto it = file.begin(); it != file.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& value = it.value();
        if (const TextField* member = FindTextField(key)) {
            // An empty string counts as a text and replaces the code's wording.
            if (value.is_string()) table.*(*member) = value.get<std::string>();
            else problem("field '" + key + "' is not a text");
        } else if (key == "AntiStropicOptions") {
            // Only the count and the string type matter here; the predicate accepts any wording,
            // even an empty one.
            if (!ReadList(value, 3, [](const std::string&) { return true; }, table.AntiStropicOptions))
                problem("field 'AntiStropicOptions' is not a list of three texts");
        } else if (key == "RandomNames") {
            if (!ReadList(value, RandomNamesCount, IsPlainName, table.RandomNames))
                problem("field 'RandomNames' is not a list of " + std::to_string(RandomNamesCount) +
                        " capitalised names of 2 to 9 letters");
        } else if (key == "ToS_URL" || key == "PrivacyPolicy_URL") {
            std::string& url = key == "ToS_URL" ? table.ToS_URL : table.PrivacyPolicy_URL;
            if (value.is_string() && IsWebAddress(value.get_ref<const std::string&>())) url = value.get<std::string>();
            else problem("field '" + key + "' is not an http or https address");
        } else {
            problem("unknown field '" + key + "'");
        }
    }
    return table;
}

// Works in one pass from left to right and never rescans inserted text, so an argument that itself
// contains "{1}" appears literally. For example "{0} | {1}/{2}" with "Ann", "3" and "10" gives
// "Ann | 3/10".
std::string kv_GameTexts::Format(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Doubled braces are tested before placeholders, so "{{0}}" comes out as "{0}" and takes
        // no argument.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            const size_t close = pattern.find('}', i + 1);
            const std::string inner =
                close == std::string::npos ? std::string() : pattern.substr(i + 1, close - i - 1);
            // The limit of two digits keeps std::stoi within range, at most 99. A missing closing
            // brace gives an empty `inner`, which fails here too.
            const bool digits = !inner.empty() && inner.size() <= 2 &&
                                std::ranges::all_of(inner, [](unsigned char d) { return std::isdigit(d) != 0; });
            if (digits && static_cast<size_t>(std::stoi(inner)) < args.size()) {
                out += args[static_cast<size_t>(std::stoi(inner))];
                // Moves to the closing brace; the loop's own increment then steps past it.
                i = close;
                continue;
            }
        }
        // A brace that opens no usable placeholder is copied alone and the scan goes on behind it,
        // so "{5}" with two arguments stays "{5}".
        out += c;
    }
    return out;
}
