#include "platform/storage/DataDirectory.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace fs = std::filesystem;

std::string PrepareDataDirectory(const fs::path& dir) {
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    if (fs::exists(status) && !fs::is_directory(status)) return dir.string() + " is not a directory";
    if (!fs::exists(status)) {
        fs::create_directories(dir, ec);
        if (ec) return "cannot create " + dir.string() + ": " + ec.message();
    }
    // One byte in a new file: permissions, a read-only or a full file system show here,
    // before a store half-writes its file.
    const fs::path probe = dir / (".write-check-" + std::to_string(getpid()));
    unlink(probe.c_str()); // left by a run that was killed right here
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot write in " + dir.string() + ": " + std::strerror(errno);
    const bool written = write(fd, "x", 1) == 1;
    const int writeErrno = errno;
    const bool closed = close(fd) == 0;
    const int closeErrno = errno;
    unlink(probe.c_str());
    if (!written) return "cannot write in " + dir.string() + ": " + std::strerror(writeErrno);
    if (!closed) return "cannot write in " + dir.string() + ": " + std::strerror(closeErrno);
    return {};
}

} // namespace platform
