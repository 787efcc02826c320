/*
 * Wraps the POSIX file calls so that a failure becomes a std::system_error naming the path.
 * Interrupted opens, reads, writes and truncations are repeated, while an interrupted close is
 * not.
 */
#include "engine/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

UniqueFd::~UniqueFd()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void UniqueFd::fail(const std::filesystem::path& path, int error)
{
    throw std::system_error(error, std::generic_category(), path.string());
}

UniqueFd UniqueFd::openForReading(const std::filesystem::path& path)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        fail(path, errno);
    // Owned from here on, so the throws below also close the descriptor.
    UniqueFd file(fd, path);
    // Opening a directory for reading succeeds on POSIX; refuse it here, before any output exists.
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        fail(path, errno);
    if (S_ISDIR(info.st_mode))
        fail(path, EISDIR);
    return file;
}

UniqueFd UniqueFd::openForWritingNoTruncate(const std::filesystem::path& path)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        fail(path, errno);
    return UniqueFd(fd, path);
}

std::size_t UniqueFd::read(std::uint8_t* data, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd_, data, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            fail(path_, errno);
    }
}

void UniqueFd::writeAll(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(path_, errno);
        }
        // After a short write, say 1000 of 8192 bytes, the loop goes on with the remaining 7192.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void UniqueFd::truncate()
{
    while (::ftruncate(fd_, 0) != 0) {
        if (errno != EINTR)
            fail(path_, errno);
    }
}

void UniqueFd::close()
{
    if (fd_ < 0)
        return;
    // The member is cleared before the call, so when fail throws, the destructor does not close
    // the same number again. By then another open may have been given it.
    const int fd = fd_;
    fd_ = -1; // POSIX leaves the descriptor closed even when close() reports an error
    if (::close(fd) != 0 && errno != EINTR)
        fail(path_, errno);
}
