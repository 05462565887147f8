/*
 * Recognises SQLite's damage codes and renames a damaged store out of the way. The main file moves
 * first and its WAL follows under the matching name, so SQLite can still pair the two.
 */
#include "platform/storage/DamagedFile.h"

#include <sqlite3.h>

namespace platform::storage {
namespace fs = std::filesystem;

bool IsDamageCode(int rc) {
    // Extended codes keep the primary code in the low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool MoveAside(const fs::path& file, fs::path& target, std::string& reason) {
    auto withSuffix = [](const fs::path& p, const std::string& suffix) {
        fs::path r = p;
        r += suffix;
        return r;
    };
    std::error_code ec;
    for (int n = 1;; ++n) {
        target = withSuffix(file, ".corrupt-" + std::to_string(n));
        // Both names must be free, since a rename would replace a WAL kept from an earlier damage.
        if (!fs::exists(target, ec) && !fs::exists(withSuffix(target, "-wal"), ec)) break;
        if (n > 100000) {
            reason = "no free name to move it to";
            return false;
        }
    }
    fs::rename(file, target, ec);
    if (ec) {
        reason = "moving it aside failed: " + ec.message();
        return false;
    }
    fs::path wal = withSuffix(file, "-wal");
    if (fs::exists(wal, ec)) {
        fs::rename(wal, withSuffix(target, "-wal"), ec);
        if (ec) {
            reason = "moving its WAL aside failed: " + ec.message();
            return false;
        }
    }
    fs::remove(withSuffix(file, "-shm"), ec); // an index of the WAL only; no data
    return true;
}

} // namespace platform::storage
