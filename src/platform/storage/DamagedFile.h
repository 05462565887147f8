#pragma once
// A damaged SQLite store is moved aside, never deleted: the file (and its WAL, which
// belongs to it) becomes "<file>.corrupt-<n>" with the first free n.
#include <filesystem>
#include <string>

namespace platform::storage {

// Renames `file` and its WAL and drops the shared-memory index. False (with a reason)
// when the file could not be moved; a new store must then not be created, as a WAL left
// behind would be replayed into it.
bool MoveAside(const std::filesystem::path& file, std::filesystem::path& target, std::string& reason);

// SQLite's result codes for a file that is not a database or is corrupt.
bool IsDamageCode(int rc);

} // namespace platform::storage
