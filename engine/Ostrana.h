#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The encryption engine: turns a source file into its ".kvz" copy (raw AES-CTR, no header,
// same length) and decides which files count as videos and where each copy goes.
// Every operation is static; the class is never instantiated.
class Ostrana {
public:
    Ostrana() = delete;

    // How a path's text is split into directories and a name. The naming helpers work on the
    // text alone, so either style can be applied on any host.
    enum class PathStyle {
        Posix,   // '/' separates and joins
        Windows, // '/' and '\' separate, '\' joins, "D:" starts a drive
    };
#ifdef _WIN32
    static constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::Windows;
#else
    static constexpr PathStyle NATIVE_PATH_STYLE = PathStyle::Posix;
#endif

    // The supported video extensions, lower case, without a dot, in the order the UI names them.
    static constexpr std::array<std::string_view, 7> VIDEO_EXTENSIONS = {"mp4", "avi", "mov", "mkv",
                                                                         "flv", "wmv", "rmvb"};

    // Exact, case-sensitive membership: callers lower-case first.
    static bool isVideoExtension(std::string_view extension);

    // Encrypts `in` into `out` with AES-CTR (AES-128/192/256 chosen by the key's length, `iv`
    // as the first counter block). Throws a std::exception whose what() explains the failure;
    // a partly written output is left on disk. Refuses to write over the source itself.
    static void encryptFile(const std::filesystem::path& in, const std::filesystem::path& out,
                            const std::vector<std::uint8_t>& key,
                            const std::vector<std::uint8_t>& iv);

    // The text after the last dot of the path's last name component, in UTF-8; empty without
    // a dot.
    static std::string getFileExtension(const std::filesystem::path& file,
                                        PathStyle style = NATIVE_PATH_STYLE);

    // The source's parent directory joined with its name up to the last dot and ".kvz".
    static std::filesystem::path getEncryptedFile(const std::filesystem::path& source,
                                                  PathStyle style = NATIVE_PATH_STYLE);

    static constexpr std::size_t BUFFER_SIZE = 8192;
    static constexpr std::string_view ENCRYPTED_EXTENSION = ".kvz";
};
