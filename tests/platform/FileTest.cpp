// The engine's contact with the operating system. The same cases run on Linux and under Wine.

#include "engine/File.h"

#include "engine/Ostrana.h"
#include "engine/SharedOutput.h"
#include "tests/FileTestSupport.h"
#include "tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

#ifdef _WIN32
constexpr bool NAMES_IGNORE_CASE = true;
#else
constexpr bool NAMES_IGNORE_CASE = false;
#endif

// The engine's loop without the cipher.
void copyFile(const fs::path& from, const fs::path& to)
{
    File source = File::openSource(from);
    File output = File::openOutput(to, source);
    std::uint8_t buffer[100];
    while (const std::size_t size = source.read(buffer, sizeof buffer))
        output.write(buffer, size);
    output.close();
    source.close();
}

// Among them 0x0A and 0x1A, which a text-mode file would double or stop at.
Bytes everyByte()
{
    Bytes bytes(256);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

class FileTest : public ::testing::Test {
protected:
    fs::path make(const std::string& name, const Bytes& content = everyByte()) const
    {
        writeFile(folder / name, content);
        return folder / name;
    }

    TemporaryFolder folder;
};

TEST_F(FileTest, CopiesEveryByteUnderAnyNameOverAnyOldOutput)
{
    for (const std::string name : {"plain", "视频", "🎬 é"}) {
        SCOPED_TRACE(name);
        const fs::path source = make(name + ".mp4");
        copyFile(source, Ostrana::getEncryptedFile(source));
        EXPECT_EQ(readFile(folder / (name + ".kvz")), everyByte());

        const fs::path longer = make(name + ".old", Bytes(1000, 0xAA));
        copyFile(source, longer);
        EXPECT_EQ(readFile(longer), everyByte());
    }
}

TEST_F(FileTest, ReachesPathsOfMoreThan260Characters)
{
    const fs::path video = folder / (std::string(250, 'x') + ".mp4");
    copyFile(make("a.mp4"), fs::path(video.generic_u16string())); // with Qt's forward slashes
    EXPECT_TRUE(File::isRegular(video));
    EXPECT_TRUE(File::identityOf(video));
    copyFile(video, folder / "back.mp4");
    EXPECT_EQ(readFile(folder / "back.mp4"), everyByte());
}

TEST_F(FileTest, HasNoLimitAt2Or4GiB)
{
    // Sparse, and of a length whose low 32 bits are those of an empty file.
    constexpr std::uint64_t SIZE = std::uint64_t{4} << 30;
    const fs::path large = folder / "large.mp4";
    ASSERT_TRUE(std::ofstream(large, std::ios::binary).seekp(SIZE - 1).put('z').flush());
    EXPECT_TRUE(File::isRegular(large));

    File source = File::openSource(large);
    Bytes buffer(1 << 20);
    std::uint64_t total = 0;
    std::uint8_t last = 0;
    while (const std::size_t size = source.read(buffer.data(), buffer.size())) {
        total += size;
        last = buffer[size - 1];
    }
    source.close();
    EXPECT_EQ(total, SIZE);
    EXPECT_EQ(last, 'z');

    copyFile(make("a.mp4"), large);
    ASSERT_EQ(fs::file_size(large), everyByte().size());
}

TEST_F(FileTest, FailureNamesThePathInUtf8)
{
    const fs::path source = make("a.mp4");
    fs::create_directory(folder / "目录🎬");
    const struct {
        fs::path from, to, blamed;
    } cases[] = {
        {folder / "没有🎬.mp4", folder / "a.kvz", folder / "没有🎬.mp4"},
        {folder / "目录🎬", folder / "a.kvz", folder / "目录🎬"},
        {source, folder / "目录🎬", folder / "目录🎬"},
    };
    for (const auto& c : cases) {
        const std::string message = failureOf([&] { copyFile(c.from, c.to); });
        const std::string prefix = c.blamed.u8string() + ": ";
        EXPECT_EQ(message.substr(0, prefix.size()), prefix);
        EXPECT_GT(message.size(), prefix.size()) << "no reason given";
        EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
        EXPECT_FALSE(fs::exists(folder / "a.kvz"));
        EXPECT_FALSE(File::isRegular(c.blamed));
    }
}

TEST_F(FileTest, KnowsTheSourceByIdentityAndNeverEmptiesIt)
{
    const fs::path source = make("A.KVZ");
    fs::create_hard_link(source, folder / "link.kvz");
    EXPECT_FALSE(File::identityOf(folder / "missing.kvz"));
    const struct {
        fs::path output;
        bool isSource;
    } cases[] = {
        {source, true},
        {folder / "." / "A.KVZ", true},
        {folder / "link.kvz", true},
        {Ostrana::getEncryptedFile(source), NAMES_IGNORE_CASE},
        {make("twin.kvz"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.u8string());
        const auto copy = [&] { copyFile(source, c.output); };
        if (c.isSource)
            EXPECT_EQ(failureOf(copy), "输出文件与源文件相同！" + c.output.u8string());
        else
            copy();
        EXPECT_EQ(File::identityOf(c.output) == File::identityOf(source), c.isSource);
        EXPECT_EQ(readFile(source), everyByte());
    }
}

TEST_F(FileTest, OutputsThatDifferInCaseAreSharedWhereNamesIgnoreIt)
{
    const Paths sources = {make("A.mp4"), make("b.mp4"), make("a.avi")};
    for (const fs::path& source : sources)
        copyFile(source, Ostrana::getEncryptedFile(source));

    const std::vector<SharedOutput> shared = SharedOutput::findAmong(sources);
    ASSERT_EQ(shared.size(), NAMES_IGNORE_CASE ? 1u : 0u);
    if (NAMES_IGNORE_CASE) {
        EXPECT_EQ(shared[0].output, folder / "A.kvz");
        EXPECT_EQ(shared[0].sources, (Paths{sources[0], sources[2]}));
    }
}

TEST_F(FileTest, SharedOutputIsFoundAfterTheOutputsWereMovedAway)
{
    const auto shared = SharedOutput::findAmong({make("a.mp4"), make("b.mp4"), make("a.avi")});
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].output, folder / "a.kvz");
}

} // namespace
