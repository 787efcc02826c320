#pragma once

#include "engine/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// An open file with unbuffered binary I/O, and the engine's only contact with the operating
// system. A failure is a std::exception whose message is "<path>: <reason>" in UTF-8.
class File {
public:
    // Refuses a directory.
    static File openSource(const std::filesystem::path& path);
    // Creates or empties the file, unless it is `source` itself: that is a SameFileError.
    static File openOutput(const std::filesystem::path& path, const File& source);

    // These two never fail: for a file that is not there they answer "no" and "none".
    static bool isRegular(const std::filesystem::path& path);
    static std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

    // The path itself if the system cannot tell.
    static std::filesystem::path absolute(const std::filesystem::path& path);
    // The path as a user reads it: UTF-8, with the system's own separators.
    static std::string pathText(const std::filesystem::path& path);

    File(File&& other) noexcept;
    ~File();

    // Up to `size` bytes; 0 at the end of the file.
    std::size_t read(std::uint8_t* data, std::size_t size);
    // All `size` bytes.
    void write(const std::uint8_t* data, std::size_t size);
    // Reports a failure, which the destructor cannot.
    void close();

private:
    using Handle = std::intptr_t; // a POSIX descriptor or a Windows HANDLE
    static constexpr Handle CLOSED = -1;

    explicit File(std::filesystem::path path);

    void openWithoutTruncating();
    FileIdentity identity() const;
    void truncate();
    bool closeHandle() noexcept;
    // Throws for the system call that has just failed.
    [[noreturn]] void fail() const;

    std::filesystem::path location;
    Handle handle = CLOSED;
};
