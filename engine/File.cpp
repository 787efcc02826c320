// What is the same on every system; the rest is in FilePosix.cpp and FileWindows.cpp.

#include "engine/File.h"

#include "engine/SameFileError.h"

#include <utility>

File::File(std::filesystem::path path) : location(std::move(path)) {}

File::File(File&& other) noexcept
    : location(std::move(other.location)), handle(std::exchange(other.handle, CLOSED))
{
}

File::~File()
{
    if (handle != CLOSED)
        closeHandle();
}

File File::openOutput(const std::filesystem::path& path, const File& source)
{
    File output(path);
    output.openWithoutTruncating();
    if (output.identity() == source.identity())
        throw SameFileError(path);
    output.truncate();
    return output;
}

void File::close()
{
    if (handle != CLOSED && !closeHandle())
        fail();
}
