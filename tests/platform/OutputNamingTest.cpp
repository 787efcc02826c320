#include "engine/File.h"
#include "engine/Ostrana.h"

#include <gtest/gtest.h>

namespace {

using Style = Ostrana::PathStyle;

struct NamingCase {
    const char* source;
    const char* extension;
    const char* output;
};

// The same names in both path styles: a directory D:\v (or /v), its files, a drive root and a
// directory whose name holds a dot.
const NamingCase WINDOWS_CASES[] = {
    {"D:\\v\\a.mp4", "mp4", "D:\\v\\a.kvz"},
    {"D:\\v\\a.b.MP4", "MP4", "D:\\v\\a.b.kvz"},
    {"D:\\v\\.mp4", "mp4", "D:\\v\\.kvz"},
    {"D:\\v\\movie", "", "D:\\v\\movie.kvz"},
    {"D:\\v\\movie.", "", "D:\\v\\movie.kvz"},
    {"D:\\v\\a..mp4", "mp4", "D:\\v\\a..kvz"},
    {"D:\\v\\视频。mp4", "", "D:\\v\\视频。mp4.kvz"},
    {"D:\\v\\视频．mp4", "", "D:\\v\\视频．mp4.kvz"},
    {"D:\\v\\🎬.视频", "视频", "D:\\v\\🎬.kvz"},
    {"D:\\v\\a.kvz", "kvz", "D:\\v\\a.kvz"},
    {"D:\\a.mp4", "mp4", "D:\\a.kvz"},
    {"D:\\my.videos\\movie", "", "D:\\my.videos\\movie.kvz"},
    {"D:/v/a.mp4", "mp4", "D:/v\\a.kvz"},
    {"\\\\server\\share\\a.mkv", "mkv", "\\\\server\\share\\a.kvz"},
};

const NamingCase POSIX_CASES[] = {
    {"/v/a.mp4", "mp4", "/v/a.kvz"},
    {"/v/a.b.MP4", "MP4", "/v/a.b.kvz"},
    {"/v/.mp4", "mp4", "/v/.kvz"},
    {"/v/movie", "", "/v/movie.kvz"},
    {"/v/movie.", "", "/v/movie.kvz"},
    {"/v/a..mp4", "mp4", "/v/a..kvz"},
    {"/v/视频。mp4", "", "/v/视频。mp4.kvz"},
    {"/v/a.kvz", "kvz", "/v/a.kvz"},
    {"/a.mp4", "mp4", "/a.kvz"},
    {"/my.videos/movie", "", "/my.videos/movie.kvz"},
    // A backslash is an ordinary character of a POSIX file name.
    {"/v/a\\b.mp4", "mp4", "/v/a\\b.kvz"},
    {"a.mp4", "mp4", "a.kvz"},
};

void expectNaming(const NamingCase& c, Style style)
{
    SCOPED_TRACE(c.source);
    const auto source = std::filesystem::u8path(c.source);
    EXPECT_EQ(Ostrana::getFileExtension(source, style), c.extension);
    EXPECT_EQ(Ostrana::getEncryptedFile(source, style).native(),
              std::filesystem::u8path(c.output).native());
}

} // namespace

TEST(OutputNaming, WindowsStyle)
{
    for (const auto& c : WINDOWS_CASES)
        expectNaming(c, Style::Windows);
}

TEST(OutputNaming, PosixStyle)
{
    for (const auto& c : POSIX_CASES)
        expectNaming(c, Style::Posix);
}

// What the success dialog shows for a path as Qt's chooser spells it.
TEST(OutputNaming, NativeOutputIsShownWithTheSystemsSeparators)
{
    const auto shown = [](const char* source) {
        const auto output = Ostrana::getEncryptedFile(std::filesystem::u8path(source));
        return File::pathText(File::absolute(output));
    };
#ifdef _WIN32
    EXPECT_EQ(shown("D:/v/视频🎬.mp4"), "D:\\v\\视频🎬.kvz");
    EXPECT_EQ(shown("D:/a.mp4"), "D:\\a.kvz");
    EXPECT_EQ(shown("D:\\my.videos\\movie"), "D:\\my.videos\\movie.kvz");
    EXPECT_EQ(shown("//server/share/a.mp4"), "\\\\server\\share\\a.kvz");
    EXPECT_EQ(File::pathText("D:/v/a.mp4"), "D:\\v\\a.mp4"); // as a failure's message names it
#else
    EXPECT_EQ(shown("/v/视频🎬.mp4"), "/v/视频🎬.kvz");
    EXPECT_EQ(shown("/v/a.b\\c"), "/v/a.kvz");
#endif
}

TEST(OutputNaming, NameThatIsNotUnicodeIsKept)
{
    // A stray byte on POSIX, an unpaired surrogate on Windows.
    using Text = std::filesystem::path::string_type;
    const Text stray(1, static_cast<Text::value_type>(0xD8FF));
    const Text dot(1, '.');
    EXPECT_EQ(Ostrana::getEncryptedFile(stray + dot + stray).stem().native(), stray);
    EXPECT_NE(Ostrana::getFileExtension(stray + dot + stray), "");
}

TEST(VideoExtensions, ListAndExactMembership)
{
    const std::vector<std::string_view> expected = {"mp4", "avi", "mov", "mkv",
                                                    "flv", "wmv", "rmvb"};
    EXPECT_EQ(std::vector<std::string_view>(Ostrana::VIDEO_EXTENSIONS.begin(),
                                            Ostrana::VIDEO_EXTENSIONS.end()),
              expected);
    for (auto ext : expected)
        EXPECT_TRUE(Ostrana::isVideoExtension(ext)) << ext;
    for (auto ext : {"MP4", "Mkv", ".mp4", "", "kvz", "mp", "mp4 "})
        EXPECT_FALSE(Ostrana::isVideoExtension(ext)) << ext;
}
