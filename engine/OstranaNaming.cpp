// Which files count as videos and where each copy goes. All of it works on the path's native
// text, which keeps a name intact whatever its encoding, and none of it touches a file.

#include "engine/File.h"
#include "engine/Ostrana.h"

#include <algorithm>

namespace {

using PathStyle = Ostrana::PathStyle;
using Text = std::filesystem::path::string_type;

bool isSeparator(Text::value_type c, PathStyle style)
{
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

// The length of a leading "D:", or 0.
std::size_t driveLength(const Text& path, PathStyle style)
{
    return style == PathStyle::Windows && path.size() >= 2 && path[1] == ':' ? 2 : 0;
}

std::size_t nameStart(const Text& path, PathStyle style)
{
    for (std::size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1], style))
            return i;
    }
    return driveLength(path, style);
}

// The position of the name's last dot, or npos: a dot in a directory does not count.
std::size_t extensionDot(const Text& path, PathStyle style)
{
    const std::size_t dot = path.rfind('.');
    return dot >= nameStart(path, style) ? dot : Text::npos;
}

} // namespace

bool Ostrana::isVideoExtension(std::string_view extension)
{
    return std::find(VIDEO_EXTENSIONS.begin(), VIDEO_EXTENSIONS.end(), extension) !=
           VIDEO_EXTENSIONS.end();
}

std::string Ostrana::getFileExtension(const std::filesystem::path& file, PathStyle style)
{
    const std::size_t dot = extensionDot(file.native(), style);
    return dot == Text::npos ? std::string() : File::pathText(file.native().substr(dot + 1));
}

std::filesystem::path Ostrana::getEncryptedFile(const std::filesystem::path& source,
                                                PathStyle style)
{
    const Text& path = source.native();
    Text output = path.substr(0, extensionDot(path, style));
    output.append(ENCRYPTED_EXTENSION.begin(), ENCRYPTED_EXTENSION.end());

    // Windows joins directory and name with a backslash; a root brings its own separator.
    const std::size_t start = nameStart(path, style);
    if (style == PathStyle::Windows && start > driveLength(path, style) + 1)
        output[start - 1] = '\\';
    return output;
}
