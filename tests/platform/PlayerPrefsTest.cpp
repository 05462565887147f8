/*
 * Tests the PlayerPrefs key-value store against real SQLite files, each test working in its own
 * temporary directory. A test writes through the static store, forces the data to disk with Save
 * or Close, then opens the directory again and reads back what the file gave. A second raw SQLite
 * connection and plain byte reads check the file behind the store's back, or plant bad rows and
 * damaged files for the next Open to meet. The store and the captured debug log are process-wide
 * state, so the fixture closes the one and clears the other around each test.
 */
#include "platform/prefs/PlayerPrefs.h"

#include "engine/Debug.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace fs = std::filesystem;
using platform::PlayerPrefs;

namespace {

// Reads in binary so the bytes stay exact. A file that cannot be opened gives an empty string, the
// same as an empty file, which is why HasBytes tests for existence first.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compares file contents without printing kilobytes of binary on a mismatch.
::testing::AssertionResult HasBytes(const fs::path& p, const std::string& expected) {
    if (!fs::exists(p)) return ::testing::AssertionFailure() << p << " does not exist";
    std::string got = ReadFile(p);
    if (got == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << p << " holds " << got.size() << " bytes that differ from the expected "
                                         << expected.size();
}

// Replaces whatever the file held. The parent directory must exist already, and a failed write is
// not reported here.
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs one statement on the file with a separate connection (for inspecting or planting
// rows); returns the first column of every row as text.
std::vector<std::string> RawQuery(const fs::path& file, const char* sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file fails the expectation instead of quietly becoming
    // a new empty database.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Only the first statement in the text is compiled, so an insert and a select need two calls.
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // SQLite converts numbers to text here and returns null for SQL NULL. The pointer lasts
        // only until the next step, so the text is copied into the row list at once.
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        rows.emplace_back(text ? text : "<null>");
    }
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
    // The statement must go before the connection: sqlite3_close refuses to close while a
    // statement is still alive.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Gives each test a closed store, an empty directory and an empty log. Tests call Open themselves,
// so they can plant files beforehand or stay in memory.
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is static, so anything an earlier test left in it would otherwise still be
        // visible in this one.
        PlayerPrefs::Close();
        std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
        // mkdtemp creates the directory and overwrites the X characters in place, so pattern holds
        // the real name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        engine::Debug::ClearCapture();
    }
    void TearDown() override {
        // Close comes before the removal because it writes pending changes and still needs the
        // directory.
        PlayerPrefs::Close();
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
        engine::Debug::ClearCapture();
    }
    fs::path File() const { return dir_ / PlayerPrefs::kFileName; }
    // Close saves pending writes and empties the memory, so reads after this show what the file
    // holds. A failed ASSERT here returns only from this helper, and the calling test goes on.
    void Reopen() {
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(dir_));
    }
    // Sees only messages captured since the last ClearCapture. Warnings do not count.
    bool AnyErrorLogged() const {
        for (const auto& e : engine::Debug::Captured())
            if (e.type == engine::LogType::Error) return true;
        return false;
    }

    fs::path dir_;
};

using Stored = std::variant<int, float, std::string>;
// One key with a value whose variant alternative decides which setter and getter the helpers use.
struct Entry {
    std::string key;
    Stored value;
};

// Edge cases for each type: integer limits, the smallest denormal, infinities, and keys and
// strings with quotes, braces or SQL in them. The string.nul entry passes its length of 4
// explicitly, since a plain literal would be cut at the first NUL and store only "a".
std::vector<Entry> TypeTable() {
    return {
        {"int.zero", 0},
        {"int.one", 1},
        {"int.negative", -42},
        {"int.max", std::numeric_limits<int>::max()},
        {"int.min", std::numeric_limits<int>::min()},
        {"float.zero", 0.0f},
        {"float.fraction", 1.2345f},
        {"float.tiny", -3.5e-7f},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.inf", std::numeric_limits<float>::infinity()},
        {"float.-inf", -std::numeric_limits<float>::infinity()},
        {"string.empty", std::string()},
        {"string.plain", std::string("hello")},
        {"string.unicode", std::string("h\xC3\xA9llo \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC")},
        {"string.nul", std::string("a\0b\0", 4)},
        {"string.sql", std::string("'); DROP TABLE prefs; --")},
        {"string.long", std::string(200000, 'x')},
        {"", std::string("empty key")},
        {"key with 'quotes' and \"double\"", 7},
        {"{0}.orvo.coins", 1000},
    };
}

// The string case is the last alternative left, so std::get cannot throw there.
void SetEntry(const Entry& e) {
    if (auto i = std::get_if<int>(&e.value)) PlayerPrefs::SetInt(e.key, *i);
    else if (auto f = std::get_if<float>(&e.value)) PlayerPrefs::SetFloat(e.key, *f);
    else PlayerPrefs::SetString(e.key, std::get<std::string>(e.value));
}

// The defaults passed to the getters (12345, 12345.0f and "default") appear nowhere in TypeTable,
// so a getter that falls back to its default fails the comparison instead of matching by chance.
void ExpectEntry(const Entry& e) {
    SCOPED_TRACE("key \"" + e.key + "\"");
    EXPECT_TRUE(PlayerPrefs::HasKey(e.key));
    if (auto i = std::get_if<int>(&e.value)) {
        EXPECT_EQ(PlayerPrefs::GetInt(e.key, 12345), *i);
    } else if (auto f = std::get_if<float>(&e.value)) {
        float got = PlayerPrefs::GetFloat(e.key, 12345.0f);
        EXPECT_EQ(got, *f);
        // Zero and negative zero compare equal, so the sign is checked separately.
        EXPECT_EQ(std::signbit(got), std::signbit(*f));
    } else {
        EXPECT_EQ(PlayerPrefs::GetString(e.key, "default"), std::get<std::string>(e.value));
    }
}

} // namespace

TEST_F(PlayerPrefsTest, ValuesOfEveryTypeSurviveCloseAndReopen) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_TRUE(PlayerPrefs::IsOpen());
    for (const auto& e : TypeTable()) SetEntry(e);
    // NaN is kept out of TypeTable because it never equals itself, so the equality check in
    // ExpectEntry would fail even for a correct round trip.
    PlayerPrefs::SetFloat("float.nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    EXPECT_FALSE(PlayerPrefs::HasKey("int.one")); // Close leaves an empty in-memory store

    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    for (const auto& e : TypeTable()) ExpectEntry(e);
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("float.nan", 1.0f)));
    EXPECT_FALSE(AnyErrorLogged());
}

// No Save is called, so the values can reach the file only through Close.
TEST_F(PlayerPrefsTest, CloseSavesPendingWrites) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    PlayerPrefs::SetInt("terms_conditions", 1);
    PlayerPrefs::SetString("orvo.game.username", "Guest 7");
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_EQ(PlayerPrefs::GetInt("terms_conditions"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("orvo.game.username"), "Guest 7");
}

TEST_F(PlayerPrefsTest, OneTableWithKeyTypeValueInWalMode) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetFloat("f", 0.5f);
    PlayerPrefs::SetString("s", "text");
    ASSERT_TRUE(PlayerPrefs::Save());

    // The filter on type leaves out indexes, such as the one SQLite may create for a primary key.
    EXPECT_EQ(RawQuery(File(), "SELECT name FROM sqlite_schema WHERE type = 'table'"),
              std::vector<std::string>{"prefs"});
    EXPECT_EQ(RawQuery(File(), "SELECT name FROM pragma_table_info('prefs') ORDER BY cid"),
              (std::vector<std::string>{"key", "type", "value"}));
    EXPECT_EQ(RawQuery(File(), "SELECT name FROM pragma_table_info('prefs') WHERE pk = 1"),
              std::vector<std::string>{"key"});
    // Joining the columns turns each row into one string, so key, type and value are checked
    // together. 0.5 is exact in binary and prints without rounding digits.
    EXPECT_EQ(RawQuery(File(), "SELECT key || '=' || type || ':' || value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"f=float:0.5", "i=int:3", "s=string:text"}));
    // WAL mode is recorded in the database file itself, so this separate connection reports it
    // too.
    EXPECT_EQ(RawQuery(File(), "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

// The first Save puts an int row in the file, so the later string has to replace an existing row
// rather than just a pending change.
TEST_F(PlayerPrefsTest, AWriteOfAnotherTypeReplacesTheValueAndItsType) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    PlayerPrefs::SetInt("k", 5);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetString("k", "five");
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "five");
}

TEST_F(PlayerPrefsTest, MissingKeysAndWrongTypesGiveTheDefault) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    PlayerPrefs::SetInt("int", 3);
    PlayerPrefs::SetFloat("float", 2.5f);
    PlayerPrefs::SetString("string", "7");

    // Run twice, once on values just set and once on values loaded from the file, because both
    // must follow the same type rules.
    auto check = [] {
        EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
        EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
        EXPECT_EQ(PlayerPrefs::GetInt("missing", 9), 9);
        EXPECT_EQ(PlayerPrefs::GetFloat("missing"), 0.0f);
        EXPECT_EQ(PlayerPrefs::GetFloat("missing", 1.5f), 1.5f);
        EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
        EXPECT_EQ(PlayerPrefs::GetString("missing", "d"), "d");

        EXPECT_TRUE(PlayerPrefs::HasKey("int"));
        EXPECT_TRUE(PlayerPrefs::HasKey("float"));
        EXPECT_TRUE(PlayerPrefs::HasKey("string"));
        // Numbers are not converted between types: the stored int 3 gives the default -1.0f here,
        // not 3.0f.
        EXPECT_EQ(PlayerPrefs::GetFloat("int", -1.0f), -1.0f);
        EXPECT_EQ(PlayerPrefs::GetString("int", "d"), "d");
        EXPECT_EQ(PlayerPrefs::GetInt("float", -1), -1);
        EXPECT_EQ(PlayerPrefs::GetString("float"), "");
        EXPECT_EQ(PlayerPrefs::GetInt("string", -1), -1); // "7" is not parsed
        EXPECT_EQ(PlayerPrefs::GetFloat("string"), 0.0f);
        EXPECT_EQ(PlayerPrefs::GetInt("int", -1), 3);
        EXPECT_EQ(PlayerPrefs::GetFloat("float", -1.0f), 2.5f);
        EXPECT_EQ(PlayerPrefs::GetString("string", "d"), "7");
    };
    {
        SCOPED_TRACE("before saving");
        check();
    }
    Reopen();
    {
        SCOPED_TRACE("after reopening");
        check();
    }
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAllPersistAfterSave) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetFloat("b", 2.0f);
    PlayerPrefs::SetString("c", "3");
    ASSERT_TRUE(PlayerPrefs::Save());

    PlayerPrefs::DeleteKey("a");
    // Deleting a key that was never stored is harmless, and the Save after it must still succeed.
    PlayerPrefs::DeleteKey("never-there");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    ASSERT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetInt("a", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("b"), 2.0f);
    EXPECT_EQ(PlayerPrefs::GetString("c"), "3");

    // Delete then set again before saving: the new value is what is kept.
    PlayerPrefs::DeleteKey("b");
    PlayerPrefs::SetFloat("b", 4.0f);
    // DeleteAll, then a write after it in the same Save.
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
    PlayerPrefs::SetInt("d", 4);
    ASSERT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_FALSE(PlayerPrefs::HasKey("c"));
    EXPECT_EQ(PlayerPrefs::GetInt("d"), 4);
    // Looks at the file itself, so rows that survived DeleteAll would show even if the store hid
    // them. Only the write made after DeleteAll remains.
    EXPECT_EQ(RawQuery(File(), "SELECT key FROM prefs"), std::vector<std::string>{"d"});
}

TEST_F(PlayerPrefsTest, AKilledProcessKeepsWhatWasSavedAndNothingAfter) {
    // The pipe orders the two processes: the child sends one byte after its last change, and the
    // parent kills it only once that byte arrives. Killing earlier could pass without the unsaved
    // changes ever having been made.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child: no gtest assertions here, and it never returns into the test runner.
        close(ready[0]);
        // _exit skips exit handlers and stdio flushing inherited from the parent. The codes tell
        // the failed step apart: 2 for Open, 3 for Save, 4 for the pipe write.
        if (!PlayerPrefs::Open(dir_)) _exit(2);
        PlayerPrefs::SetInt("saved.int", 1);
        PlayerPrefs::SetString("saved.token", "first");
        PlayerPrefs::SetFloat("saved.float", 0.25f);
        PlayerPrefs::SetInt("deleted.later", 5);
        if (!PlayerPrefs::Save()) _exit(3);
        // A second Save changes one saved key and deletes another, so the parent can tell that the
        // latest Save counts and not just the first.
        PlayerPrefs::SetString("saved.token", "second");
        PlayerPrefs::DeleteKey("deleted.later");
        if (!PlayerPrefs::Save()) _exit(3);
        // Unsaved from here on.
        PlayerPrefs::SetInt("saved.int", 2);
        PlayerPrefs::SetString("unsaved.key", "lost");
        PlayerPrefs::DeleteKey("saved.float");
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("after.delete.all", 1);
        char byte = 'k';
        if (write(ready[1], &byte, 1) != 1) _exit(4);
        // Keeps the connection open until the kill. The loop is needed because pause returns after
        // a handled signal.
        for (;;) pause();
    }
    // The parent must drop its own write end. Otherwise read would block forever if the child
    // exited early, since the pipe would never reach end of file.
    close(ready[1]);
    char byte = 0;
    ssize_t got = read(ready[0], &byte, 1);
    close(ready[0]);
    // Zero bytes means the child exited before signalling, so it is reaped and its exit code put
    // in the failure message.
    if (got != 1) {
        int status = 0;
        waitpid(child, &status, 0);
        FAIL() << "the child stopped early, exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    // SIGKILL cannot be caught, so no Close or destructor runs in the child and nothing gets a
    // last chance to save.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting also ensures the child is gone, and its file locks with it, before the parent opens
    // the same database.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // The connection died open: the saved transactions are still in the WAL.
    EXPECT_TRUE(fs::exists(dir_ / "prefs.sqlite-wal"));

    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    // The unsaved change to 2, the two deletions and the later keys must all be absent, leaving
    // the state of the second Save.
    EXPECT_EQ(PlayerPrefs::GetInt("saved.int"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("saved.token"), "second");
    EXPECT_EQ(PlayerPrefs::GetFloat("saved.float"), 0.25f);
    EXPECT_FALSE(PlayerPrefs::HasKey("deleted.later"));
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved.key"));
    EXPECT_FALSE(PlayerPrefs::HasKey("after.delete.all"));
    EXPECT_FALSE(AnyErrorLogged());
}

TEST_F(PlayerPrefsTest, AGarbageFileIsReportedMovedAsideAndReplaced) {
    std::string garbage;
    // Makes 9790 bytes of text, well past SQLite's 100-byte header, so the file is rejected for
    // its content and not for being too short.
    for (int i = 0; i < 300; ++i) garbage += "this is not a database, line " + std::to_string(i) + "\n";
    WriteFile(File(), garbage);

    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_TRUE(PlayerPrefs::IsOpen());
    EXPECT_TRUE(engine::Debug::CapturedContains("not a valid preferences database", engine::LogType::Error, false));
    EXPECT_TRUE(engine::Debug::CapturedContains("prefs.sqlite.corrupt-1", engine::LogType::Error, false));

    const fs::path moved = dir_ / "prefs.sqlite.corrupt-1";
    ASSERT_TRUE(fs::exists(moved));
    EXPECT_TRUE(HasBytes(moved, garbage));

    EXPECT_TRUE(fs::exists(File()));
    EXPECT_FALSE(PlayerPrefs::HasKey("anything"));
    // The replacement must be a working database on disk, not just an empty store in memory, so a
    // value is taken through a reopen.
    PlayerPrefs::SetInt("fresh", 1);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);

    // A second bad file does not overwrite the first one moved aside.
    PlayerPrefs::Close();
    WriteFile(File(), "more garbage");
    // Clears any side files of the previous database so the planted garbage stands alone. Removing
    // a file that does not exist is not an error here.
    fs::remove(dir_ / "prefs.sqlite-wal");
    fs::remove(dir_ / "prefs.sqlite-shm");
    engine::Debug::ClearCapture();
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_TRUE(HasBytes(moved, garbage));
    // The number rises to the next free name, and the 12 bytes moved here are shorter than a
    // SQLite header, so the short-file case is covered as well.
    EXPECT_TRUE(HasBytes(dir_ / "prefs.sqlite.corrupt-2", "more garbage"));
    EXPECT_TRUE(engine::Debug::CapturedContains("prefs.sqlite.corrupt-2", engine::LogType::Error, false));
    EXPECT_FALSE(PlayerPrefs::HasKey("fresh"));
}

TEST_F(PlayerPrefsTest, ACorruptDatabaseIsReportedAndMovedAsideWithItsWal) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    // 500 values of 100 bytes come to at least 50,000 bytes, enough to spread over many pages.
    // Close then brings them into the main file, which is the one damaged below.
    for (int i = 0; i < 500; ++i) PlayerPrefs::SetString("key" + std::to_string(i), std::string(100, 'v'));
    PlayerPrefs::Close();
    // Keep the header page, scribble over every page after it.
    std::string bytes = ReadFile(File());
    // Guarantees more than two 4096-byte blocks, so the loop below has real content to overwrite.
    ASSERT_GT(bytes.size(), 8192u);
    for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = 0x5A;
    WriteFile(File(), bytes);
    // Planted after Close so the store cannot clean it up. It must move along with the damaged
    // file, or the new database would find a foreign WAL beside it.
    WriteFile(dir_ / "prefs.sqlite-wal", "a stale wal");

    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_TRUE(engine::Debug::CapturedContains("not a valid preferences database", engine::LogType::Error, false));
    EXPECT_TRUE(HasBytes(dir_ / "prefs.sqlite.corrupt-1", bytes));
    EXPECT_TRUE(HasBytes(dir_ / "prefs.sqlite.corrupt-1-wal", "a stale wal"));
    EXPECT_FALSE(PlayerPrefs::HasKey("key0"));
    PlayerPrefs::SetInt("fresh", 1);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
}

// The file is valid SQLite, but its prefs table has other columns. It must be judged by its table
// layout and kept aside byte for byte, not altered to fit.
TEST_F(PlayerPrefsTest, ADatabaseWithAnotherPrefsTableIsMovedAside) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('x', 'y')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // Read only after the connection is closed, so these are the final bytes that the moved file
    // must match.
    const std::string before = ReadFile(File());
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_TRUE(engine::Debug::CapturedContains("not a preferences table", engine::LogType::Error, false));
    EXPECT_TRUE(HasBytes(dir_ / "prefs.sqlite.corrupt-1", before));
    PlayerPrefs::SetInt("fresh", 1);
    EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(PlayerPrefsTest, UnreadableRowsAreSkippedWithAWarningThatNamesNoValue) {
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    PlayerPrefs::SetInt("good", 1);
    PlayerPrefs::Close();
    // The type name is not one of int, float or string, so the row cannot be loaded. The value is
    // a recognisable marker to search the log for afterwards.
    RawQuery(File(), "INSERT INTO prefs VALUES ('userAccessToken', 'weird', 'SECRET-TOKEN-VALUE')");
    // 99999999999 is above the int maximum of 2147483647, so the row is skipped rather than loaded
    // with a truncated value.
    RawQuery(File(), "INSERT INTO prefs VALUES ('big', 'int', 99999999999)");

    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_EQ(PlayerPrefs::GetInt("good"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("userAccessToken"));
    EXPECT_FALSE(PlayerPrefs::HasKey("big"));
    EXPECT_TRUE(engine::Debug::CapturedContains("skipped 2 entries", engine::LogType::Warning, false));
    EXPECT_FALSE(engine::Debug::CapturedContains("SECRET-TOKEN-VALUE"));
    // Single bad rows do not condemn the whole file: it stays in place and its good entries load.
    EXPECT_FALSE(fs::exists(dir_ / "prefs.sqlite.corrupt-1"));

    // DeleteKey removes a skipped entry from the file too.
    PlayerPrefs::DeleteKey("userAccessToken");
    ASSERT_TRUE(PlayerPrefs::Save());
    // The row for big is still there, which shows that loading and saving leave skipped rows alone
    // until they are deleted by key.
    EXPECT_EQ(RawQuery(File(), "SELECT key FROM prefs ORDER BY key"), (std::vector<std::string>{"big", "good"}));
}

TEST_F(PlayerPrefsTest, WorksInMemoryWhenNotOpen) {
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    PlayerPrefs::SetInt("i", 1);
    PlayerPrefs::SetFloat("f", 1.5f);
    PlayerPrefs::SetString("s", "text");
    EXPECT_EQ(PlayerPrefs::GetInt("i"), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("s"), "text");
    EXPECT_EQ(PlayerPrefs::GetInt("f", -1), -1);
    // With no file behind the store, Save still reports success, so callers need no special case.
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::DeleteKey("i");
    EXPECT_FALSE(PlayerPrefs::HasKey("i"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("s"));
    PlayerPrefs::SetInt("kept", 2);
    EXPECT_FALSE(AnyErrorLogged());
    // Nothing may touch the disk before Open, not even to create an empty database.
    EXPECT_TRUE(fs::is_empty(dir_));

    // Open starts from the file; what was held in memory is not written into it.
    ASSERT_TRUE(PlayerPrefs::Open(dir_));
    EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    PlayerPrefs::SetInt("after.close", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("after.close"), 3);
}

TEST_F(PlayerPrefsTest, AFailedOpenIsReportedAndLeavesTheStoreInMemory) {
    // The data directory's path is taken by a file.
    const fs::path blocked = dir_ / "not-a-dir";
    WriteFile(blocked, "x");
    EXPECT_FALSE(PlayerPrefs::Open(blocked));
    EXPECT_FALSE(PlayerPrefs::IsOpen());
    EXPECT_TRUE(engine::Debug::CapturedContains("PlayerPrefs: cannot use the data directory: " + blocked.string() +
                                                    " is not a directory; preferences are kept in memory only",
                                                engine::LogType::Error, false));
    // After the failure the store works as if it had never been opened, and Save succeeds without
    // writing.
    PlayerPrefs::SetInt("i", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("i"), 1);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(HasBytes(blocked, "x"));

    // A directory where the file should be: reported, not moved, still in memory.
    engine::Debug::ClearCapture();
    const fs::path other = dir_ / "other";
    // Creates a directory under the database's own file name, so the data directory is usable but
    // SQLite cannot open the file.
    fs::create_directories(other / PlayerPrefs::kFileName);
    EXPECT_FALSE(PlayerPrefs::Open(other));
    EXPECT_TRUE(engine::Debug::CapturedContains("cannot open", engine::LogType::Error, false));
    EXPECT_TRUE(fs::is_directory(other / PlayerPrefs::kFileName));
    EXPECT_FALSE(fs::exists(other / "prefs.sqlite.corrupt-1"));
}

TEST_F(PlayerPrefsTest, OpenCreatesTheDataDirectory) {
    // Neither a nor b exists yet, so Open has to create more than one level.
    const fs::path nested = dir_ / "a" / "b";
    ASSERT_TRUE(PlayerPrefs::Open(nested));
    PlayerPrefs::SetInt("x", 1);
    PlayerPrefs::Close();
    EXPECT_TRUE(fs::exists(nested / PlayerPrefs::kFileName));
    EXPECT_FALSE(fs::exists(nested / "prefs.sqlite-wal")); // checkpointed and removed on close
}
