/*
 * Keeps string values in one in-memory map and mirrors each change to an encrypted file. Open
 * prepares the directory, loads or makes the key, opens every stored value and only then marks the
 * State open. SetString and DeleteKey change the map first and then call Flush, which seals the
 * whole map again and replaces the file; while the State is not open, Flush writes nothing and
 * reports success. Helpers report failure as text, with an empty reason meaning success, so Open
 * and Flush can chain them and log in one place. All methods share the single State behind S().
 */
#include "platform/protected/ProtectedPrefs.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Debug.h"
#include "platform/security/Cipher.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/Sqlite.h"

namespace platform {
namespace fs = std::filesystem;
using security::Bytes;

namespace {

constexpr const char* kLogPrefix = "ProtectedPrefs: ";
// This is 1,048,576 bytes. ReadSmall applies it to both the key file and the values file before
// loading anything.
constexpr size_t kMaxValuesBytes = 1 << 20;

struct State {
    fs::path dir;
    Bytes key;
    bool open = false;
    std::map<std::string, std::string> values; // plain, in memory
};
// The State is built on first use, so no static initialisation order matters. Every method works
// on this one object.
State& S() {
    static State s;
    return s;
}

std::string Errno() { return std::strerror(errno); }

// Narrows a file to its owner; "" when it is (now) owner-only.
std::string OwnerOnly(const fs::path& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return "cannot read the permissions of " + file.string() + ": " + Errno();
    // The mask 077 covers the group and other bits: 0644 leaves 044 and is narrowed, while 0600
    // leaves 0 and passes unchanged.
    if ((st.st_mode & 077) == 0) return {};
    if (chmod(file.c_str(), 0600) != 0) return "cannot limit " + file.string() + " to its owner: " + Errno();
    engine::Debug::LogWarning(kLogPrefix + file.string() + " was readable by others; it is now limited to its owner");
    return {};
}

// Writes the whole file through a temporary beside it, owner-only, synced before the rename.
std::string WriteWhole(const fs::path& file, const std::string& data, bool exclusive) {
    const fs::path tmp = fs::path(file).concat(".tmp");
    // An exclusive write goes straight to the final name, because a rename would silently replace
    // an existing file. O_EXCL makes creation fail instead, so a key already on disk is never
    // overwritten.
    if (exclusive) {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return "cannot create " + file.string() + ": " + Errno();
        const bool ok = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()) && fsync(fd) == 0;
        // The reason is built before close and unlink, as either call may change errno.
        const std::string why = ok ? "" : "cannot write " + file.string() + ": " + Errno();
        close(fd);
        // A partly written key file must not stay, or the next LoadKey would find it and reject it
        // for its size.
        if (!ok) unlink(file.c_str());
        return why;
    }
    // A temporary left by an interrupted run would make the O_EXCL open below fail, so it is
    // removed first.
    unlink(tmp.c_str());
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot create " + tmp.string() + ": " + Errno();
    const bool ok = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()) && fsync(fd) == 0;
    const std::string why = ok ? "" : "cannot write " + tmp.string() + ": " + Errno();
    close(fd);
    if (!ok || rename(tmp.c_str(), file.c_str()) != 0) {
        unlink(tmp.c_str());
        return why.empty() ? "cannot replace " + file.string() + ": " + Errno() : why;
    }
    return {};
}

std::optional<std::string> ReadSmall(const fs::path& file, std::string& why) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) {
        why = "cannot read " + file.string() + ": " + ec.message();
        return std::nullopt;
    }
    if (size > kMaxValuesBytes) {
        why = file.string() + " is above the size limit";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that did not open has failbit set without eofbit, and is reported here instead of
    // passing as empty text.
    if (!in.good() && !in.eof()) {
        why = "cannot read " + file.string();
        return std::nullopt;
    }
    return text;
}

// The per-install key: read, or made on first use.
std::string LoadKey(const fs::path& file, Bytes& key) {
    std::error_code ec;
    // If exists() itself fails it also returns false. The exclusive create in WriteWhole then
    // refuses to touch a key that is there after all.
    if (!fs::exists(file, ec)) {
        key = security::RandomBytes(security::kAes256KeyBytes);
        if (key.size() != security::kAes256KeyBytes) return "the secure random generator failed";
        return WriteWhole(file, std::string(key.begin(), key.end()), true);
    }
    if (std::string why = OwnerOnly(file); !why.empty()) return why;
    std::string why;
    auto text = ReadSmall(file, why);
    if (!text) return why;
    // A key file of the wrong size is an error and is not replaced, since values sealed under the
    // earlier key could not be opened with a new one.
    if (text->size() != security::kAes256KeyBytes) return file.string() + " does not hold a key";
    key.assign(text->begin(), text->end());
    return {};
}

// Failure is signalled through why, not through the returned text. One value that cannot be sealed
// stops the whole text, so Flush never writes a file that lacks some values.
std::string Serialise(const std::map<std::string, std::string>& plain, const Bytes& key, std::string& why) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, value] : plain) {
        auto sealed = security::AesGcmSeal(key, value, name);
        if (!sealed) {
            why = "sealing a value failed";
            return {};
        }
        out[name] = security::Base64Encode(*sealed);
    }
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool Flush() {
    State& s = S();
    if (!s.open) return true;
    std::string why;
    const std::string text = Serialise(s.values, s.key, why);
    if (why.empty()) why = WriteWhole(s.dir / ProtectedPrefs::kValuesFile, text, false);
    if (why.empty()) return true;
    engine::Debug::LogError(kLogPrefix + why + "; the change is kept in memory for this run");
    return false;
}

} // namespace

std::optional<std::map<std::string, std::string>> ProtectedPrefs::ParseValues(const std::string& text) {
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    std::map<std::string, std::string> out;
    for (auto& [name, value] : json.items()) {
        // One value that is not a string rejects the whole text; no partial map is returned.
        if (!value.is_string()) return std::nullopt;
        out[name] = value.get<std::string>();
    }
    return out;
}

bool ProtectedPrefs::Open(const fs::path& dataDir) {
    // Closing first drops the previous key and all values held in memory, including those set
    // before this call.
    Close();
    State& s = S();
    auto fail = [&](const std::string& why) {
        engine::Debug::LogError(kLogPrefix + why + "; protected values are kept in memory only");
        // The key may already be loaded when a later step fails, so it is cleared. The State stays
        // not open, and Flush skips the disk.
        s.key.clear();
        return false;
    };
    if (std::string why = PrepareDataDirectory(dataDir); !why.empty()) return fail(why);
    if (std::string why = LoadKey(dataDir / kKeyFile, s.key); !why.empty()) return fail(why);
    const fs::path file = dataDir / kValuesFile;
    std::map<std::string, std::string> plain;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        if (std::string why = OwnerOnly(file); !why.empty()) return fail(why);
        std::string why;
        auto text = ReadSmall(file, why);
        std::optional<std::map<std::string, std::string>> sealed = text ? ParseValues(*text) : std::nullopt;
        bool whole = sealed.has_value();
        if (sealed) {
            for (const auto& [name, b64] : *sealed) {
                auto bytes = security::Base64Decode(b64);
                auto value = bytes ? security::AesGcmOpen(s.key, *bytes, name) : std::nullopt;
                if (!value) {
                    // A single value that does not open condemns the whole file, so the store
                    // never runs on part of its contents.
                    whole = false;
                    break;
                }
                plain[name] = *value;
            }
        }
        if (!whole) {
            // When the text could not be read, why already holds the reason from ReadSmall and is
            // kept.
            if (text) why = file.string() + " is not a protected values file, or its values do not open with the key";
            fs::path target;
            std::string moveWhy;
            // If the bad file cannot be moved away, Open fails, because the next Flush would
            // otherwise rename a new file over it.
            if (!sqlite::MoveAside(file, target, moveWhy)) return fail(why + " and " + moveWhy);
            engine::Debug::LogError(kLogPrefix + why + "; it was moved aside to " + target.string() +
                                    " and a new, empty store begins");
            // Values opened before the failing one are already in plain and must not leak into the
            // new store.
            plain.clear();
        }
    }
    s.dir = dataDir;
    s.values = std::move(plain);
    s.open = true;
    return true;
}

void ProtectedPrefs::Close() {
    State& s = S();
    // Assigning a fresh State drops key, values and the open flag together. Nothing is written
    // here, since each change was flushed when it was made.
    s = State{};
}

bool ProtectedPrefs::IsOpen() { return S().open; }

bool ProtectedPrefs::SetString(const std::string& key, const std::string& value) {
    // The map is changed before the write and is not rolled back, so GetString returns the new
    // value even when this returns false.
    S().values[key] = value;
    return Flush();
}

std::optional<std::string> ProtectedPrefs::GetString(const std::string& key) {
    auto it = S().values.find(key);
    if (it == S().values.end()) return std::nullopt;
    return it->second;
}

bool ProtectedPrefs::HasKey(const std::string& key) { return S().values.count(key) != 0; }

bool ProtectedPrefs::DeleteKey(const std::string& key) {
    // Deleting an absent name counts as success and leaves the file untouched.
    if (S().values.erase(key) == 0) return true;
    return Flush();
}

} // namespace platform
