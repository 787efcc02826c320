#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <utility>

// An owned POSIX file descriptor with unbuffered, fully checked I/O. The destructor closes
// quietly (used on the failure path); close() reports its failure (used on the normal path).
class UniqueFd {
public:
    UniqueFd() = default;
    UniqueFd(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&&) = delete;
    ~UniqueFd();

    static UniqueFd openForReading(const std::filesystem::path& path);
    // Opens (creating if needed) without truncating, so the caller can check what it opened first.
    static UniqueFd openForWritingNoTruncate(const std::filesystem::path& path);

    int get() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // Reads up to `size` bytes; 0 means end of input.
    std::size_t read(std::uint8_t* data, std::size_t size);
    // Writes all `size` bytes, continuing short writes.
    void writeAll(const std::uint8_t* data, std::size_t size);
    void truncate();
    void close();

    // Throws std::system_error for errno with the path in the message.
    [[noreturn]] static void fail(const std::filesystem::path& path, int error);

private:
    int fd_ = -1;
    std::filesystem::path path_;
};
