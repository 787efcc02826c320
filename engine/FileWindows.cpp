#include "engine/File.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

HANDLE native(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// One call moves no more than a DWORD can count.
DWORD transferSize(std::size_t size)
{
    return static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
}

// Unlike path::u8string(), this does not throw on the unpaired surrogates that a name may hold.
std::string toUtf8(std::wstring_view text)
{
    const auto convert = [text](char* bytes, int capacity) {
        return WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes,
                                   capacity, nullptr, nullptr);
    };
    const int length = convert(nullptr, 0);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    convert(bytes.data(), length);
    return bytes;
}

// std::system_category() would give the text in the system's code page.
std::string errorText(DWORD error)
{
    wchar_t buffer[512];
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    if (length == 0)
        return "Windows error " + std::to_string(error);
    const std::wstring_view text(buffer, length);
    return toUtf8(text.substr(0, text.find_last_not_of(L" \r\n") + 1));
}

// A path of MAX_PATH characters or more works only in its "\\?\" form. Without it, a video with
// a long name would look as if it were gone, and be skipped.
std::wstring systemPath(const std::filesystem::path& path)
{
    const std::wstring full = File::absolute(path).native();
    if (full.size() < MAX_PATH || full.rfind(LR"(\\?\)", 0) == 0)
        return path.native();
    const bool onNetworkShare = full.rfind(LR"(\\)", 0) == 0;
    return onNetworkShare ? LR"(\\?\UNC\)" + full.substr(2) : LR"(\\?\)" + full;
}

// Shared without limit, as on POSIX: an output that is the source has to open to be recognised.
std::intptr_t openHandle(const std::filesystem::path& path, DWORD access, DWORD creation)
{
    return reinterpret_cast<std::intptr_t>(CreateFileW(
        systemPath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::optional<FileIdentity> identityOfHandle(std::intptr_t handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(native(handle), &info))
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

} // namespace

File File::openSource(const std::filesystem::path& path)
{
    File source(path);
    source.handle = openHandle(path, GENERIC_READ, OPEN_EXISTING); // fails for a directory
    if (source.handle == CLOSED)
        source.fail();
    return source;
}

bool File::isRegular(const std::filesystem::path& path)
{
    const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<FileIdentity> File::identityOf(const std::filesystem::path& path)
{
    // Asking for no access succeeds even while another program holds the file locked.
    File file(path);
    file.handle = openHandle(path, 0, OPEN_EXISTING);
    return file.handle == CLOSED ? std::nullopt : identityOfHandle(file.handle);
}

std::filesystem::path File::absolute(const std::filesystem::path& path)
{
    // MinGW's std::filesystem::absolute() would put \\server\share on the current drive.
    const DWORD capacity = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    std::wstring full(capacity, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), capacity, full.data(), nullptr);
    return length > 0 && length < capacity ? full.substr(0, length) : path.native();
}

std::string File::pathText(const std::filesystem::path& path)
{
    return toUtf8(std::filesystem::path(path).make_preferred().native());
}

std::size_t File::read(std::uint8_t* data, std::size_t size)
{
    DWORD count = 0;
    if (!ReadFile(native(handle), data, transferSize(size), &count, nullptr))
        fail();
    return count;
}

void File::write(const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        DWORD count = 0;
        if (!WriteFile(native(handle), data, transferSize(size), &count, nullptr))
            fail();
        data += count;
        size -= count;
    }
}

void File::openWithoutTruncating()
{
    handle = openHandle(location, GENERIC_WRITE, OPEN_ALWAYS);
    if (handle == CLOSED)
        fail();
}

FileIdentity File::identity() const
{
    const auto found = identityOfHandle(handle);
    if (!found)
        fail();
    return *found;
}

void File::truncate()
{
    // Cuts at the file pointer, which is still at the start.
    if (!SetEndOfFile(native(handle)))
        fail();
}

bool File::closeHandle() noexcept
{
    return CloseHandle(native(std::exchange(handle, CLOSED))) != 0;
}

void File::fail() const
{
    const DWORD error = GetLastError();
    throw std::runtime_error(pathText(location) + ": " + errorText(error));
}
