#include "engine/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace {

template <typename Call>
auto retryIfInterrupted(Call call)
{
    auto result = call();
    while (result < 0 && errno == EINTR)
        result = call();
    return result;
}

int descriptor(std::intptr_t handle)
{
    return static_cast<int>(handle);
}

} // namespace

File File::openSource(const std::filesystem::path& path)
{
    File source(path);
    source.handle = retryIfInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    struct stat info {};
    if (source.handle == CLOSED || ::fstat(descriptor(source.handle), &info) != 0)
        source.fail();
    // A directory opens like a file and would fail only when read, after the output is emptied.
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        source.fail();
    }
    return source;
}

bool File::isRegular(const std::filesystem::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<FileIdentity> File::identityOf(const std::filesystem::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

std::filesystem::path File::absolute(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full;
}

std::string File::pathText(const std::filesystem::path& path)
{
    return path.native();
}

std::size_t File::read(std::uint8_t* data, std::size_t size)
{
    const auto count = retryIfInterrupted([&] { return ::read(descriptor(handle), data, size); });
    if (count < 0)
        fail();
    return static_cast<std::size_t>(count);
}

void File::write(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const auto count =
            retryIfInterrupted([&] { return ::write(descriptor(handle), data, size); });
        if (count < 0)
            fail();
        data += count;
        size -= static_cast<std::size_t>(count);
    }
}

void File::openWithoutTruncating()
{
    handle = retryIfInterrupted(
        [&] { return ::open(location.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666); });
    if (handle == CLOSED)
        fail();
}

FileIdentity File::identity() const
{
    struct stat info {};
    if (::fstat(descriptor(handle), &info) != 0)
        fail();
    return {info.st_dev, info.st_ino};
}

void File::truncate()
{
    struct stat info {};
    if (::fstat(descriptor(handle), &info) != 0)
        fail();
    // ext4 flushes a truncated file when it is closed, even one that was empty already. A device
    // has no length either, but keeps no copy: it goes on to be refused by ftruncate().
    if (S_ISREG(info.st_mode) && info.st_size == 0)
        return;
    if (retryIfInterrupted([&] { return ::ftruncate(descriptor(handle), 0); }) != 0)
        fail();
}

bool File::closeHandle() noexcept
{
    // Never retried: the descriptor is gone even when close() was interrupted.
    return ::close(descriptor(std::exchange(handle, CLOSED))) == 0 || errno == EINTR;
}

void File::fail() const
{
    const int error = errno;
    throw std::system_error(error, std::generic_category(), pathText(location));
}
