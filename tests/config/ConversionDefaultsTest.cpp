/*
 * Checks how ConversionDefaults turns an ini file into a key text and an IV text. A table pairs
 * file contents with the expected texts, and each content is written to a temporary file and read
 * back. Further tests cover paths that give no readable file and the settings file's place beside
 * the executable. The last one first needs a process without a QCoreApplication, and it writes
 * into the program's own directory.
 */
#include "config/ConversionDefaults.h"

#include "tests/OrdinaryUser.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>

namespace {

// One file content and the two texts expected from it. An empty text stands for a missing entry as
// well as for an empty value.
struct FileCase {
    const char* name;
    QByteArray content;
    QString key;
    QString iv;
};

// A file content that may hold NUL bytes, taken whole.
template <std::size_t N>
QByteArray withNuls(const char (&content)[N])
{
    // N counts the literal's closing NUL, which is left out here. Passing the length keeps the
    // bytes after an inner NUL, where a plain char pointer would end the text.
    return QByteArray(content, static_cast<qsizetype>(N - 1));
}

// Not for a text starting with U+FEFF: fromUtf8 drops a leading BOM.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The value begins right after the first equals sign and keeps its spaces, and one pair of quotes
// is removed only when the quotes are its first and last characters. So ""x"" becomes "x" with
// quotes, while a quoted text with a space outside the quotes stays as it is. Later entries
// replace earlier ones even across a repeated section, and an empty later value counts too.
const FileCase FILE_CASES[] = {
    {"plain values", "[defaults]\nkey=abcdefgh12345678\niv=0000111122223333\n",
     u8("abcdefgh12345678"), u8("0000111122223333")},
    {"no newline at the end", "[defaults]\nkey=abc", u8("abc"), u8("")},
    {"comma is not a list", "[defaults]\nkey=a,b,c\niv=,\n", u8("a,b,c"), u8(",")},
    {"semicolon and hash inside and at the start", "[defaults]\nkey=a;b#c\niv=;#x\n", u8("a;b#c"),
     u8(";#x")},
    {"at sign has no meaning", "[defaults]\nkey=@Variant(x)\niv=@@\n", u8("@Variant(x)"), u8("@@")},
    {"spaces and tabs kept unquoted", "[defaults]\nkey=  a b  \niv=\tx\t\n", u8("  a b  "),
     u8("\tx\t")},
    {"spaces around the name do not matter", "[defaults]\n  key \t= v\n", u8(" v"), u8("")},
    {"quotes show outer spaces", "[defaults]\nkey=\"  a b  \"\niv=\" \"\n", u8("  a b  "), u8(" ")},
    {"only one pair of quotes removed", "[defaults]\nkey=\"\"x\"\"\niv=\"\"\n", u8("\"x\""),
     u8("")},
    {"unbalanced or inner quotes kept", "[defaults]\nkey=\"abc\niv=a\"b\"\n", u8("\"abc"),
     u8("a\"b\"")},
    {"lone quote kept", "[defaults]\nkey=\"\n", u8("\""), u8("")},
    {"quotes not at the ends kept", "[defaults]\nkey= \"a\" \n", u8(" \"a\" "), u8("")},
    {"chinese", "[defaults]\nkey=视频加密密钥向量\niv=已加密 中文\n", u8("视频加密密钥向量"),
     u8("已加密 中文")},
    {"equals signs after the first belong to the value", "[defaults]\nkey=a=b==\niv==\n",
     u8("a=b=="), u8("=")},
    {"crlf line ends", "[defaults]\r\nkey=abc \r\niv=def\r\n", u8("abc "), u8("def")},
    {"utf-8 bom before the first header", "\xEF\xBB\xBF[defaults]\nkey=x\n", u8("x"), u8("")},
    {"bom inside a value is a character", "[defaults]\nkey=\xEF\xBB\xBFx\n",
     QStringLiteral(u"\uFEFFx"), u8("")},
    {"other sections ignored", "[other]\nkey=no\n[defaults]\nkey=yes\n[more]\niv=no\n", u8("yes"),
     u8("")},
    {"section name case and spaces", "[ DeFaults ]\nKEY=a\nIv=b\n", u8("a"), u8("b")},
    {"comment after a header", "[defaults] ; the window's texts\nkey=a\n", u8("a"), u8("")},
    {"keys before any section ignored", "key=no\niv=no\n[defaults]\n", u8(""), u8("")},
    {"no defaults section", "key=no\n[keys]\niv=no\n", u8(""), u8("")},
    {"comments", "[defaults]\n;key=no\n  # iv=no\n\t;iv=no\nkey=yes\n", u8("yes"), u8("")},
    {"last occurrence wins", "[defaults]\nkey=a\niv=x\n[other]\nkey=b\n[defaults]\nkey=c\niv=\n",
     u8("c"), u8("")},
    {"missing key", "[defaults]\niv=only\n", u8(""), u8("only")},
    {"unknown names ignored", "[defaults]\nkeys=no\nk=no\nivs=no\n", u8(""), u8("")},
    {"empty file", "", u8(""), u8("")},
    {"garbage lines skipped", "[defaults]\ngarbage\n=no name\n\x01\x02\nkey=ok\n\n   \niv\n",
     u8("ok"), u8("")},
    {"broken utf-8 line skipped", "[defaults]\nkey=good\nkey=\xFF\xFE\x80\niv=ok\n", u8("good"),
     u8("ok")},
    {"broken header ends the section", "[defaults]\nkey=a\n[other\nkey=no\n[x] y\niv=no\n", u8("a"),
     u8("")},
    {"binary line skipped, the rest read", withNuls("[defaults]\n\x00\xFF\x01\nkey=ok\n"), u8("ok"),
     u8("")},
};

// Each call overwrites the same ostrana.ini, so a content has to be read before the next one is
// written. The checks are EXPECT because GoogleTest's ASSERT macros need a function returning
// void.
QString writeFile(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("ostrana.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(file.write(content), content.size());
    return path;
}

} // namespace

TEST(ConversionDefaultsTest, ReadsTheDefaultsSectionExactly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const FileCase& c : FILE_CASES) {
        const ConversionDefaults defaults = ConversionDefaults::fromFile(writeFile(dir, c.content));
        EXPECT_EQ(defaults.keyText, c.key) << c.name;
        EXPECT_EQ(defaults.ivText, c.iv) << c.name;
    }
}

TEST(ConversionDefaultsTest, NoUsableFileGivesEmptyTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An absent file, a directory and an empty path.
    for (const QString& path :
         {dir.filePath(QStringLiteral("absent.ini")), dir.path(), QString()}) {
        const ConversionDefaults defaults = ConversionDefaults::fromFile(path);
        EXPECT_TRUE(defaults.keyText.isEmpty()) << path.toStdString();
        EXPECT_TRUE(defaults.ivText.isEmpty()) << path.toStdString();
    }
}

TEST(ConversionDefaultsTest, UnreadableFileGivesEmptyTexts)
{
    // Comes before the folder, so that under root the folder and the file belong to the
    // substituted user, who can then write there. It is also destroyed after the folder, which is
    // therefore removed by its owner.
    const OrdinaryUser user;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir, "[defaults]\nkey=secret\n");
    // With no permission bits set, even the file's owner cannot open it.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    EXPECT_TRUE(ConversionDefaults::fromFile(path).keyText.isEmpty());
}

TEST(ConversionDefaultsTest, SettingsFileSitsBesideTheExecutable)
{
    // Has to run before app is constructed below.
    EXPECT_TRUE(ConversionDefaults::settingsFilePath().isEmpty())
        << "without an application object there is no program directory to look in";

    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are
    // declared before app and outlive it.
    int argc = 1;
    char name[] = "text_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    // Found through /proc, independently of Qt, so the comparison does not repeat the code under
    // test.
    const std::filesystem::path directory =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::filesystem::path iniPath = directory / "ostrana.ini";
    EXPECT_EQ(ConversionDefaults::settingsFilePath(), QString::fromStdString(iniPath.string()));

    // Stops before an existing file would be overwritten here and deleted at the end.
    ASSERT_FALSE(std::filesystem::exists(iniPath)) << "leftover " << iniPath;
    {
        // The inner scope closes the file, which flushes it before load reads it.
        QFile file(QString::fromStdString(iniPath.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[defaults]\nkey=from beside\niv=\"  \"\n");
    }
    // Serves as a scope guard: the deleter removes the file from disk and frees no memory, since
    // iniPath is a local. It is declared after iniPath and so runs while the path still exists.
    const std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)>
        removeAfterwards(&iniPath,
                         [](const std::filesystem::path* p) { std::filesystem::remove(*p); });

    const ConversionDefaults defaults = ConversionDefaults::load();
    EXPECT_EQ(defaults.keyText, QStringLiteral("from beside"));
    EXPECT_EQ(defaults.ivText, QStringLiteral("  "));
}
