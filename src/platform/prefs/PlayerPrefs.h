#pragma once
// PlayerPrefs: the device's key/value preferences store, with the engine's static API.
//
// Storage. `Open(dataDir)` backs the store with one SQLite file, `dataDir/prefs.sqlite`
// (one table `prefs(key TEXT PRIMARY KEY, type, value)`, WAL journal, bound parameters
// only). The file is read into memory at Open; reads are answered from memory; writes go
// to memory and are flushed to the file in one transaction by `Save()` (and by `Close()`).
// So a crash loses at most what was written after the last successful `Save`.
//
// In-memory mode. Before `Open`, after `Close`, or when `Open` failed, the store works in
// memory only (nothing is written anywhere; `Save` does nothing), so unit tests of other
// code can use it without a file. `Open` starts from the file's contents: whatever was
// held in memory before is discarded. `Close` saves, closes the file and leaves an empty
// in-memory store. Nothing is saved implicitly at process exit: the owner calls `Close`.
//
// Types. Each key holds an int, a float or a string; a Set of another type replaces the
// value and its type. As in the engine, reading a key with the getter of another type
// returns the caller's default (GetInt on a float key gives the default, and so on);
// `HasKey` is true whatever the type.
//
// Damaged files. A file that is not a database, a corrupt one, or one whose table is not
// the preferences table, is reported with engine::Debug::LogError, renamed to
// "prefs.sqlite.corrupt-<n>" (with its "-wal" file, when any, as "...corrupt-<n>-wal") and
// a fresh empty store is created beside it; it is never silently emptied. Other failures
// to open (no permission, a directory in the way) are reported, leave the file alone and
// leave the store in memory.
//
// Values are never logged (some are credentials); messages name only keys' counts, paths
// and SQLite's error text. Thread-safe (one lock), though the game uses it from the main
// thread only.
#include <filesystem>
#include <string>

namespace platform {

class PlayerPrefs {
public:
    static constexpr const char* kFileName = "prefs.sqlite";

    // Backs the store with dataDir/prefs.sqlite (the directory is created when missing).
    // An open store is closed (and saved) first. False when the store stays in memory.
    static bool Open(const std::filesystem::path& dataDir);
    // Saves, closes the file and returns to an empty in-memory store.
    static void Close();
    static bool IsOpen();

    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes every change since the last Save to the file in one transaction. True when
    // the changes are on disk (or there was nothing to write, or the store is in memory);
    // on failure the error is logged and the changes are kept for the next Save.
    static bool Save();
};

} // namespace platform
