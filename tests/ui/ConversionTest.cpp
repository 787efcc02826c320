// Conversions started from the real window's start button: the checks that refuse to start,
// one chosen file, one chosen directory, and what the window shows at the end. Every output is
// compared with what the openssl command line tool makes of the same source.

#include "tests/OrdinaryUser.h"
#include "tests/ui/ConversionSupport.h"
#include "tests/ui/WindowTestMain.h"
#include "ui/FileEncryptTask.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

using Access = OstranaGUITestAccess;
using namespace ConversionSupport;

namespace {

// The exact texts the status field must show. They are compared whole, so a change of wording in
// the window has to be repeated here; BUSY ends in three ASCII full stops, not in the single
// ellipsis character.
const QString DONE = QStringLiteral("转换完成");
const QString FAILED = QStringLiteral("转换失败");
const QString READY = QStringLiteral("准备就绪");
const QString BUSY = QStringLiteral("转换中...");

// The system's own wording for an errno value. It is fetched at run time because the text depends
// on platform and locale, and the window's messages are compared with it literally.
QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QStringList namesIn(const QString& directory)
{
    // Hidden is needed for names such as .x.mp4, and System for links whose target does not exist,
    // which QDir otherwise leaves out. A stray output of either sort would go unnoticed without
    // them.
    QStringList names = QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                  QDir::NoDotAndDotDot);
    // QDir's default order ignores case. This sort goes by code units, as does the sort() that
    // callers apply to their expected lists, so both sides must keep using it or equal sets would
    // compare as different.
    names.sort();
    return names;
}

// The directory's entries in the order the file system lists them.
QStringList listingOrder(const QString& directory)
{
    QStringList names;
    // The iterator's order is unspecified, so tests must not assume creation or alphabetical
    // order. They read the order here and build their expectations from it, counting on a second
    // walk of the unchanged directory to list the same way.
    for (const auto& entry : std::filesystem::directory_iterator(FilePaths::toPath(directory)))
        names << FilePaths::toText(entry.path().filename());
    return names;
}

// The same without the outputs: the order in which a conversion takes the sources.
QStringList sourcesInOrder(const QString& directory)
{
    QStringList names = listingOrder(directory);
    // Only names ending in .kvz are dropped, whatever they are, links included. The rest are the
    // sources only if the folder holds nothing but videos and outputs; other files have to be
    // removed by the caller.
    names.removeIf([](const QString& name) { return name.endsWith(QStringLiteral(".kvz")); });
    return names;
}

// Replaces the field's text as an input method does, subject to whatever limits the field has.
void enterText(QLineEdit* field, const QString& text)
{
    // A commit string is inserted at the cursor and does not replace the text, so the old text has
    // to go first.
    field->clear();
    QInputMethodEvent input;
    input.setCommitString(text);
    // sendEvent delivers before it returns, so the event can live on the stack and the field
    // already holds the text when the caller goes on.
    QCoreApplication::sendEvent(field, &input);
}

// KvzFile stands for a source already named .kvz: the output name of x.kvz is x.kvz again, so
// source and output are the same file.
enum class Selection { None, File, KvzFile, Directory };
enum class Link { None, Symbolic, Hard };

// Puts `link` in place as another name for `target`; Link::None does nothing. A symbolic link may
// be made before its target exists, but a hard link needs an existing file. The overloads used
// here throw on failure instead of returning an error.
void makeLink(Link kind, const QString& target, const QString& link)
{
    if (kind == Link::Symbolic)
        std::filesystem::create_symlink(FilePaths::toPath(target), FilePaths::toPath(link));
    else if (kind == Link::Hard)
        std::filesystem::create_hard_link(FilePaths::toPath(target), FilePaths::toPath(link));
}

// A file encryption whose body fails with whatever `fail` throws; its completion is the real
// one of a single-file conversion.
class FailingFileTask : public FileEncryptTask {
public:
    // The paths and the two empty arguments are there for the base constructor; the body that
    // replaces the real one uses none of them.
    FailingFileTask(OstranaGUI* owner, std::function<void()> body)
        : FileEncryptTask(owner, "/nonexistent/a.mp4", "/nonexistent/a.kvz", {}, {}),
          fail(std::move(body))
    {
    }

protected:
    // The exception is meant to leave this method: how the base class turns it into a message and
    // a status is what the test looks at.
    void doInBackground() override { fail(); }

private:
    std::function<void()> fail;
};

} // namespace

// Qt Test runs each private slot as a test, once per row if a slot of the same name ending in
// _data supplies rows. init() and cleanup() surround every single row, so a row starts with an
// empty folder and a new window. In the private helpers a failed QVERIFY or QCOMPARE marks the
// test as failed but returns from the helper only.
class ConversionTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusesToStart_data();
    void refusesToStart();
    void acceptsTextsByTheirGbkBytes_data();
    void acceptsTextsByTheirGbkBytes();

    void encryptsOneFile_data();
    void encryptsOneFile();
    void reportsAMissingSource();
    void repeatsAndIgnoresEditsWhileRunning();
    void reportsWhatEndedTheBody_data();
    void reportsWhatEndedTheBody();

    void encryptsTheSupportedFilesOfADirectory();
    void laterListedSourceWinsASharedOutput_data();
    void laterListedSourceWinsASharedOutput();
    void namesOnlyTheFirstSharedOutputs();
    void refusesAnOutputThatIsASource_data();
    void refusesAnOutputThatIsASource();
    void replacesOutputsThatAreNoSource();
    void directoryWithoutVideosSucceeds_data();
    void directoryWithoutVideosSucceeds();
    void refusesWhatIsNotADirectory_data();
    void refusesWhatIsNotADirectory();
    void reportsAnEmptyDirectory();
    void reportsAnUnreadableDirectoryAsEmpty();
    void stopsAtTheFirstFailure();

private:
    // A shown window with the usual key and IV texts and no selection.
    void prepareWindow();
    void expectEarlyExit(const QString& title, const QString& text, QMessageBox::Icon icon);
    void expectBox(const Run& run, const QString& title, const QString& text,
                   QMessageBox::Icon icon, const QString& statusAfter);
    void expectEncrypted(const QString& source);
    // The absolute path of an entry in this row's folder. It also goes into expected message
    // texts, so it must be spelled as the window spells it.
    QString path(const QString& name) const { return QDir(folder->path()).filePath(name); }
    void setTexts(const QString& key, const QString& iv);

    // Declared before the window, so that destruction of the members also ends the window before
    // its folder.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<OstranaGUI> window;
};

void ConversionTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    // If this fails, Qt Test skips the test function for the row, so the tests can take the folder
    // for granted.
    QVERIFY(folder->isValid());
    prepareWindow();
}

void ConversionTest::cleanup()
{
    // The reverse of init(): the window's selection points into the folder, and deleting the
    // QTemporaryDir removes the files with it.
    window.reset();
    folder.reset();
}

void ConversionTest::prepareWindow()
{
    window = std::make_unique<OstranaGUI>();
    window->show();
    // The tests press the start button with mouse events, so the window has to be on the screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    setTexts(KEY, IV);
}

void ConversionTest::setTexts(const QString& key, const QString& iv)
{
    // Through enterText, because texts of the wrong length must reach the window's own check
    // uncut. refusesToStart() later compares the fields with the full texts it entered here.
    enterText(Access::keyField(*window), key);
    enterText(Access::ivField(*window), iv);
}

// ---------------------------------------------------------------------------------------------
// Checks before anything starts

void ConversionTest::refusesToStart_data()
{
    // Rows with two faults fix the order of the checks: a missing selection is reported before
    // wrong texts, a wrong key before a wrong IV, and a wrong key before an output equal to its
    // source.
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("iv");
    QTest::addColumn<QString>("expected");

    const QString noSource = QStringLiteral("请先选择要加密的文件或目录！");
    const QString badKey = QStringLiteral("密钥长度必须为16字节！");
    const QString badIv = QStringLiteral("IV向量长度必须为16字节！");
    const QString sameFile = QStringLiteral("输出文件与源文件相同！");
    // 16 characters of two GBK bytes each, 32 bytes in all. A check that counted characters would
    // let this key through.
    const QString sixteenChinese = QStringLiteral("加密视频文件测试加密视频文件测试");

    QTest::newRow("nothing selected") << Selection::None << KEY << IV << noSource;
    QTest::newRow("nothing selected, both texts wrong")
        << Selection::None << QString() << QStringLiteral("x") << noSource;
    QTest::newRow("empty key") << Selection::File << QString() << IV << badKey;
    QTest::newRow("key of 17 ASCII") << Selection::File << KEY + u'x' << IV << badKey;
    QTest::newRow("IV of 17 ASCII") << Selection::File << KEY << IV + u'x' << badIv;
    QTest::newRow("16 Chinese characters are 32 bytes")
        << Selection::File << sixteenChinese << IV << badKey;
    // 15 digits and one two-byte character: 16 by characters, but 15 + 2 = 17 by bytes.
    QTest::newRow("15 ASCII and 1 Chinese are 17 bytes")
        << Selection::File << QStringLiteral("012345678901234中") << IV << badKey;
    // 14 digits and a surrogate pair give a QString of length 16, but the pair becomes a single
    // '?' byte, so the key has only 14 + 1 = 15 bytes.
    QTest::newRow("16 characters but an emoji as two units")
        << Selection::File << QStringLiteral("01234567890123😀") << IV << badKey;
    QTest::newRow("short IV") << Selection::File << KEY << QStringLiteral("0123456789abcde")
                              << badIv;
    // Too long by one byte, 8 * 2 + 1 = 17, although it has only nine characters.
    QTest::newRow("IV of 8 Chinese and 1 ASCII")
        << Selection::File << KEY << QStringLiteral("加密视频文件测试x") << badIv;
    QTest::newRow("both wrong: the key is named")
        << Selection::File << QStringLiteral("k") << QStringLiteral("i") << badKey;
    QTest::newRow("directory with a wrong IV") << Selection::Directory << KEY << QString() << badIv;
    QTest::newRow("source is its own output") << Selection::KvzFile << KEY << IV << sameFile;
    QTest::newRow("own output, but the key is checked first")
        << Selection::KvzFile << QString() << IV << badKey;
}

void ConversionTest::refusesToStart()
{
    QFETCH(Selection, selection);
    QFETCH(QString, key);
    QFETCH(QString, iv);
    QFETCH(QString, expected);

    // A finished conversion first, so that the status shows something other than the start.
    QVERIFY(writeFile(path(QStringLiteral("earlier.mp4")), randomBytes(1000)));
    Access::selectedFile(*window) = FilePaths::toPath(path(QStringLiteral("earlier.mp4")));
    const Run earlier = clickConvert(*window);
    QVERIFY(earlier.finished);
    QCOMPARE(Access::statusField(*window)->text(), DONE);

    const QString sub = path(QStringLiteral("videos"));
    QVERIFY(QDir().mkpath(sub));
    QVERIFY(writeFile(sub + QStringLiteral("/in.mp4"), randomBytes(100)));
    QVERIFY(writeFile(path(QStringLiteral("src.mp4")), randomBytes(100)));
    const QByteArray kvzBytes = randomBytes(100);
    QVERIFY(writeFile(path(QStringLiteral("x.kvz")), kvzBytes));

    // References to the window's own selection, so assigning to them is what selects. Both are
    // cleared first because earlier.mp4 is still selected after its conversion, and the row
    // without a selection would otherwise start from it.
    auto& file = Access::selectedFile(*window);
    auto& dir = Access::selectedDir(*window);
    file.reset();
    dir.reset();
    if (selection == Selection::File)
        file = FilePaths::toPath(path(QStringLiteral("src.mp4")));
    else if (selection == Selection::KvzFile)
        file = FilePaths::toPath(path(QStringLiteral("x.kvz")));
    else if (selection == Selection::Directory)
        dir = FilePaths::toPath(sub);
    const auto fileBefore = file;
    const auto dirBefore = dir;
    setTexts(key, iv);
    // Taken after the last file has been set up, so it already contains earlier.kvz and any
    // further name must come from the refused click.
    const QStringList namesBefore = namesIn(folder->path());

    const Run run = clickConvert(*window);
    QVERIFY(run.finished);
    QCOMPARE(run.message->title, QStringLiteral("错误"));
    QCOMPARE(run.message->text, expected);
    QCOMPARE(run.message->icon, QMessageBox::Critical);
    QCOMPARE(run.message->buttons, 1);
    // Refused before the busy state: the window is as it was.
    QCOMPARE(*run.statusWhileOpen, DONE);
    QVERIFY(*run.buttonEnabledWhileOpen);
    QCOMPARE(Access::statusField(*window)->text(), DONE);
    QVERIFY(Access::convertBtn(*window)->isEnabled());
    QCOMPARE(file, fileBefore);
    QCOMPARE(dir, dirBefore);
    QCOMPARE(Access::keyField(*window)->text(), key);
    QCOMPARE(Access::ivField(*window)->text(), iv);

    // Nothing written, not even later.
    QTest::qWait(50);
    QCOMPARE(namesIn(folder->path()), namesBefore);
    QCOMPARE(namesIn(sub), QStringList{QStringLiteral("in.mp4")});
    // Here the listing proves nothing: had x.kvz been converted onto itself, its name would still
    // be the same. Only its bytes show that it was left alone.
    QCOMPARE(readFile(path(QStringLiteral("x.kvz"))), kvzBytes);
}

void ConversionTest::acceptsTextsByTheirGbkBytes_data()
{
    // Each row gives texts of exactly 16 GBK bytes, and the same bytes in hex for openssl. A wrong
    // encoding of the right length therefore still shows, as different ciphertext.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("iv");
    QTest::addColumn<QString>("keyHex");
    QTest::addColumn<QString>("ivHex");

    // The hex is from the published GBK table; '?' is 3f.
    QTest::newRow("8 Chinese characters")
        << QStringLiteral("加密视频文件测试") << IV
        << QStringLiteral("bcd3c3dccad3c6b5cec4bcfeb2e2cad4") << IV_HEX;
    // 15 digits and the emoji make 17 UTF-16 units but 15 + 1 = 16 bytes, so this key is accepted,
    // while the refused row with 14 digits and an emoji has 16 units and 15 bytes.
    QTest::newRow("emoji is one unmappable byte") << QStringLiteral("012345678901234😀") << IV
                                                  << QStringLiteral("303132333435363738393031323334"
                                                                    "3f")
                                                  << IV_HEX;
    QTest::newRow("zero-width space is one unmappable byte")
        << KEY << QStringLiteral("abcdefghijklmno\u200B") << KEY_HEX
        << QStringLiteral("6162636465666768696a6b6c6d6e6f"
                          "3f");
    // A lone high surrogate between ordinary characters: 14 + 1 + 1 = 16 bytes. The x after it
    // must survive as 78 and not be swallowed as the missing half of a pair.
    QTest::newRow("unpaired surrogate is one unmappable byte")
        << (QStringLiteral("01234567890123") + QChar(0xD800) + QStringLiteral("x")) << IV
        << QStringLiteral("3031323334353637383930313233"
                          "3f"
                          "78")
        << IV_HEX;
    // 14 characters between two spaces. Trimming the texts would leave 14 bytes and turn this row
    // into a refusal.
    QTest::newRow("spaces at both ends count")
        << QStringLiteral(" 0123456789abcd ") << QStringLiteral(" dcba9876543210 ")
        << QStringLiteral("20303132333435363738396162636420")
        << QStringLiteral("20646362613938373635343332313020");
    // 14 ASCII characters and a2e3 for the euro sign make 16 bytes. Code page 936 has the single
    // byte 80 for it, which would give 15 bytes and a refusal.
    QTest::newRow("euro sign is two bytes, unlike in code page 936")
        << QStringLiteral("0123456789abcd€") << QStringLiteral("€dcba9876543210")
        << QStringLiteral("3031323334353637383961626364a2e3")
        << QStringLiteral("a2e36463626139383736353433323130");
    QTest::newRow("Chinese IV and key")
        << QStringLiteral("视频视频视频视频") << QStringLiteral("片片片片abcdefgh")
        << QStringLiteral("cad3c6b5cad3c6b5cad3c6b5cad3c6b5")
        << QStringLiteral("c6acc6acc6acc6ac6162636465666768");
}

void ConversionTest::acceptsTextsByTheirGbkBytes()
{
    QFETCH(QString, key);
    QFETCH(QString, iv);
    QFETCH(QString, keyHex);
    QFETCH(QString, ivHex);

    const QString source = path(QStringLiteral("clip.mp4"));
    // 70001 is 4375 blocks of 16 bytes and one byte more, so the last block is a partial one.
    QVERIFY(writeFile(source, randomBytes(70001)));
    Access::selectedFile(*window) = FilePaths::toPath(source);
    setTexts(key, iv);

    const Run run = clickConvert(*window);
    QVERIFY(run.finished);
    QCOMPARE(run.message->title, QStringLiteral("成功"));
    // The helpers answer a failure with a text in angle brackets, a different one for a file that
    // cannot be read than for openssl. Two failures thus cannot compare as equal, and the report
    // shows what went wrong.
    QCOMPARE(readFile(path(QStringLiteral("clip.kvz"))), opensslCiphertext(source, keyHex, ivHex));
}

// ---------------------------------------------------------------------------------------------
// One chosen file

void ConversionTest::encryptsOneFile_data()
{
    // A single chosen file is converted whatever its extension, unlike the files of a directory.
    // Only the last suffix is replaced, so 视频.片.avi becomes 视频.片.kvz, and a name without a dot
    // just gains .kvz. The sizes include 0 and 1 byte as well as lengths that do not end on a
    // 16-byte block.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("outputName");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<int>("size");

    QTest::newRow("video") << QStringLiteral("clip.mp4") << QStringLiteral("clip.kvz") << false
                           << 300 * 1024 + 17;
    QTest::newRow("unsupported extension")
        << QStringLiteral("notes.txt") << QStringLiteral("notes.kvz") << false << 4096;
    QTest::newRow("no extension") << QStringLiteral("movie") << QStringLiteral("movie.kvz") << false
                                  << 1;
    QTest::newRow("empty, Chinese name")
        << QStringLiteral("视频.片.avi") << QStringLiteral("视频.片.kvz") << false << 0;
    QTest::newRow("relative path")
        << QStringLiteral("rel.mkv") << QStringLiteral("rel.kvz") << true << 20000;
}

void ConversionTest::encryptsOneFile()
{
    QFETCH(QString, name);
    QFETCH(QString, outputName);
    QFETCH(bool, relative);
    QFETCH(int, size);

    const QString source = path(name);
    QVERIFY(writeFile(source, randomBytes(size)));
    // The current directory belongs to the whole process, so it has to be put back for the rows
    // and tests that follow.
    const QString previousDir = QDir::currentPath();
    if (relative)
        QVERIFY(QDir::setCurrent(folder->path()));
    Access::selectedFile(*window) = FilePaths::toPath(relative ? name : source);

    const Run run = clickConvert(*window);
    // Put back before the first check on the result, because a failed check returns at once and
    // would leave the process in a folder about to be deleted.
    if (relative)
        QDir::setCurrent(previousDir);
    // path() is absolute, so the box must give the full output path even if the source was chosen
    // as plain rel.mkv.
    expectBox(run, QStringLiteral("成功"),
              QStringLiteral("文件加密成功！\n输出路径：") + path(outputName),
              QMessageBox::Information, DONE);

    QCOMPARE(readFile(path(outputName)), opensslCiphertext(source, KEY_HEX, IV_HEX));
    QStringList expectedNames{name, outputName};
    expectedNames.sort();
    // Exactly source and output: a temporary file left behind would fail here.
    QCOMPARE(namesIn(folder->path()), expectedNames);
    QCOMPARE(Access::selectedFile(*window), FilePaths::toPath(relative ? name : source));
}

void ConversionTest::reportsAMissingSource()
{
    const QString source = path(QStringLiteral("gone.mp4"));
    Access::selectedFile(*window) = FilePaths::toPath(source);

    const Run run = clickConvert(*window);
    expectBox(run, QStringLiteral("错误"),
              QStringLiteral("加密失败：") + source + QStringLiteral(": ") + systemMessage(ENOENT),
              QMessageBox::Critical, FAILED);
    // Not even an empty gone.kvz may remain, so a source that cannot be opened must leave no
    // output.
    QCOMPARE(namesIn(folder->path()), QStringList());
}

void ConversionTest::repeatsAndIgnoresEditsWhileRunning()
{
    const QString source = path(QStringLiteral("big.mov"));
    const QString output = path(QStringLiteral("big.kvz"));
    // Large enough to keep the worker occupied while the texts are edited, with five bytes beyond
    // the last full block.
    QVERIFY(writeFile(source, randomBytes(48 * 1024 * 1024 + 5)));
    Access::selectedFile(*window) = FilePaths::toPath(source);
    const QByteArray expected = opensslCiphertext(source, KEY_HEX, IV_HEX);

    // The texts are taken when the button is clicked: edits while the file is being encrypted
    // change neither this conversion nor the texts themselves.
    bool busyWhenEdited = false;
    // The callback runs after the click and before clickConvert() starts to wait for the message
    // box, which is the time at which the window has to be busy.
    const Run first = clickConvert(*window, [&] {
        setTexts(QStringLiteral("ffffffffffffffff"), QStringLiteral("short"));
        busyWhenEdited = Access::statusField(*window)->text() == BUSY &&
                         !Access::convertBtn(*window)->isEnabled();
        // Only the start button may be disabled during a conversion; the other push buttons, found
        // at any depth in the window, stay usable.
        for (const QPushButton* button : window->findChildren<QPushButton*>())
            QVERIFY2(button->isEnabled() || button == Access::convertBtn(*window),
                     qPrintable(button->text()));
    });
    QVERIFY(first.finished);
    QVERIFY(busyWhenEdited);
    QCOMPARE(first.message->title, QStringLiteral("成功"));
    QCOMPARE(readFile(output), expected);
    QCOMPARE(Access::keyField(*window)->text(), QStringLiteral("ffffffffffffffff"));
    QCOMPARE(Access::ivField(*window)->text(), QStringLiteral("short"));

    // Clicking again converts the same source again, over a longer leftover output.
    setTexts(KEY, IV);
    // The leftover is the right ciphertext with 1000 bytes too many. If the output were
    // overwritten without being cut to length, the first part would match and the old tail would
    // remain.
    QVERIFY(writeFile(output, expected + randomBytes(1000)));
    const Run second = clickConvert(*window);
    QVERIFY(second.finished);
    QCOMPARE(second.message->title, QStringLiteral("成功"));
    QCOMPARE(second.message->text, QStringLiteral("文件加密成功！\n输出路径：") + output);
    QVERIFY(readFile(output) == expected);
    QCOMPARE(Access::statusField(*window)->text(), DONE);
}

void ConversionTest::reportsWhatEndedTheBody_data()
{
    // The kind chooses what the body throws: 0 a runtime_error with a text, 1 an int, 2 a
    // runtime_error with an empty text. What is not a std::exception is reported as "null", while
    // an empty text leaves nothing after the colon.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("std::runtime_error") << 0 << QStringLiteral("加密失败：boom");
    QTest::newRow("not a std::exception") << 1 << QStringLiteral("加密失败：null");
    QTest::newRow("empty what()") << 2 << QStringLiteral("加密失败：");
}

void ConversionTest::reportsWhatEndedTheBody()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);

    // The busy state as the start button leaves it.
    Access::convertBtn(*window)->setEnabled(false);
    Access::statusField(*window)->setText(BUSY);

    // Has to be set up before the task starts, since the box that ends the task waits for somebody
    // to acknowledge it.
    auto message = ModalDriver::acknowledgeNextMessage();
    (new FailingFileTask(window.get(), [kind] {
        if (kind == 0)
            throw std::runtime_error("boom");
        if (kind == 1)
            throw 42;
        throw std::runtime_error("");
    }))->execute();
    // Both conditions are needed, as in clickConvert(): the box is seen while the window is still
    // busy, so the status read below is final only once the button is enabled again.
    QTRY_VERIFY_WITH_TIMEOUT(message->seen && Access::convertBtn(*window)->isEnabled(), 20000);
    QCOMPARE(message->title, QStringLiteral("错误"));
    QCOMPARE(message->text, expected);
    QCOMPARE(message->icon, QMessageBox::Critical);
    QCOMPARE(Access::statusField(*window)->text(), FAILED);
}

// ---------------------------------------------------------------------------------------------
// One chosen directory

void ConversionTest::encryptsTheSupportedFilesOfADirectory()
{
    // The Kelvin sign U+212A has the ordinary k as its lower case, so this suffix counts as mkv
    // when case is ignored by Unicode rules. A comparison that folds only ASCII letters would
    // leave the file out.
    const QString kelvinMkv = QStringLiteral("e.M\u212AV");
    struct Entry {
        QString name;
        QString output; // empty: left alone
    };
    // The suffix decides, in any case and after the last dot only: h.avi.bak and i.mp4v are left
    // alone, and the hidden .x.mp4 is converted to .x.kvz.
    const QList<Entry> entries = {
        {QStringLiteral("A.MP4"), QStringLiteral("A.kvz")},
        {QStringLiteral("notes.txt"), {}},
        {QStringLiteral("b.Mkv"), QStringLiteral("b.kvz")},
        {QStringLiteral(".x.mp4"), QStringLiteral(".x.kvz")},
        {QStringLiteral("old.kvz"), {}},
        {QStringLiteral("movie"), {}},
        {QStringLiteral("c.rmvb"), QStringLiteral("c.kvz")},
        {kelvinMkv, QStringLiteral("e.kvz")},
        {QStringLiteral("f.flv"), QStringLiteral("f.kvz")},
        {QStringLiteral("g.WMV"), QStringLiteral("g.kvz")},
        {QStringLiteral("h.avi.bak"), {}},
        {QStringLiteral("i.mp4v"), {}},
    };
    QHash<QString, QByteArray> contents;
    QStringList expectedNames{QStringLiteral("sub.mp4")};
    for (const Entry& entry : entries) {
        // expectedNames grows on each pass, so the files differ in length as well as content: the
        // first has 10000 + 777 bytes, the second 10000 + 3 * 777. An output made from the wrong
        // source cannot match.
        contents[entry.name] = randomBytes(10000 + expectedNames.size() * 777);
        QVERIFY(writeFile(path(entry.name), contents[entry.name]));
        expectedNames << entry.name;
        if (!entry.output.isEmpty())
            expectedNames << entry.output;
    }
    // A directory with a video name is not entered.
    QVERIFY(QDir().mkpath(path(QStringLiteral("sub.mp4"))));
    QVERIFY(writeFile(path(QStringLiteral("sub.mp4/inner.mp4")), randomBytes(10)));
    expectedNames.sort();
    Access::selectedDir(*window) = FilePaths::toPath(folder->path());

    const Run run = clickConvert(*window);
    expectBox(run, QStringLiteral("完成"), QStringLiteral("目录下所有视频文件加密完成！"),
              QMessageBox::Information, DONE);

    QCOMPARE(namesIn(folder->path()), expectedNames);
    // If the walk went into subdirectories, inner.kvz would appear here.
    QCOMPARE(namesIn(path(QStringLiteral("sub.mp4"))), QStringList{QStringLiteral("inner.mp4")});
    for (const Entry& entry : entries) {
        QVERIFY2(readFile(path(entry.name)) == contents[entry.name], qPrintable(entry.name));
        if (!entry.output.isEmpty())
            QVERIFY2(readFile(path(entry.output)) ==
                         opensslCiphertext(path(entry.name), KEY_HEX, IV_HEX),
                     qPrintable(entry.name));
    }
    QCOMPARE(Access::selectedDir(*window), FilePaths::toPath(folder->path()));
}

void ConversionTest::laterListedSourceWinsASharedOutput_data()
{
    // With the same base name, a.mp4 and a.avi both lead to a.kvz. In the link rows b.kvz is
    // another name for a.kvz, so the outputs differ by name and are still one file.
    QTest::addColumn<QStringList>("others"); // the rivals of a.mp4
    QTest::addColumn<Link>("link");          // from the first one's output to a.kvz
    QTest::newRow("same base name") << QStringList{"a.avi"} << Link::None;
    QTest::newRow("three sources") << QStringList{"a.avi", "a.mkv"} << Link::None;
    QTest::newRow("outputs joined by a symbolic link") << QStringList{"b.avi"} << Link::Symbolic;
    QTest::newRow("outputs joined by a hard link") << QStringList{"b.avi"} << Link::Hard;
}

void ConversionTest::laterListedSourceWinsASharedOutput()
{
    QFETCH(QStringList, others);
    QFETCH(Link, link);
    const QStringList bystanders = {QStringLiteral("x.mov"), QStringLiteral("y.mkv")};
    for (const QString& name : bystanders + QStringList{QStringLiteral("a.mp4")} + others)
        QVERIFY(writeFile(path(name), randomBytes(5000)));
    // A hard link needs an existing file, so a.kvz is created beforehand. The symbolic link is
    // left without a target until the conversion writes one.
    if (link == Link::Hard)
        QVERIFY(writeFile(path(QStringLiteral("a.kvz")), "old"));
    makeLink(link, path(QStringLiteral("a.kvz")), path(outputNameOf(others.first())));
    // Read only now, because the link or old output just added can change the listing. The rivals
    // remain in the order in which the walk will meet them.
    QStringList rivals = sourcesInOrder(folder->path());
    rivals.removeIf([&](const QString& name) { return bystanders.contains(name); });
    Access::selectedDir(*window) = FilePaths::toPath(folder->path());

    // The box names the output of the rival listed first and then the rivals in listing order, for
    // example a.kvz（a.avi、a.mkv、a.mp4）.
    expectBox(clickConvert(*window), QStringLiteral("错误"),
              QStringLiteral("加密失败：多个源文件对应同一个输出文件：%1（%2）")
                  .arg(outputNameOf(rivals.first()), rivals.join(u'、')),
              QMessageBox::Critical, FAILED);
    // The clash does not stop the walk: the bystanders are converted as well, and the shared file
    // holds the ciphertext of the rival listed last, read here under that rival's own output name.
    for (const QString& name : bystanders + QStringList{rivals.last()})
        expectEncrypted(name);
}

void ConversionTest::namesOnlyTheFirstSharedOutputs()
{
    for (int i = 0; i < 40; ++i) {
        QVERIFY(writeFile(path(QStringLiteral("%1.mp4").arg(i)), "mp4"));
        QVERIFY(writeFile(path(QStringLiteral("%1.avi").arg(i)), "avi"));
    }
    const QString first = outputNameOf(sourcesInOrder(folder->path()).constFirst());
    Access::selectedDir(*window) = FilePaths::toPath(folder->path());

    const Run run = clickConvert(*window);
    QVERIFY(run.finished);
    const QString text = run.message->text;
    QVERIFY2(text.startsWith(QStringLiteral("加密失败：多个源文件对应同一个输出文件：") + first),
             qPrintable(text));
    // The sources end in .mp4 and .avi, so each .kvz in the text is a named output: three of the
    // 40 are spelled out, and the ending gives the total.
    QCOMPARE(text.count(QStringLiteral(".kvz")), 3);
    QVERIFY2(text.endsWith(QStringLiteral("共 40 个输出文件")), qPrintable(text));
    // The walk went on to the end.
    QCOMPARE(namesIn(folder->path()).size(), 120);
}

void ConversionTest::refusesAnOutputThatIsASource_data()
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<int>("victim"); // its place among three sources; the second one's output is it
    QTest::newRow("symbolic link to an earlier source") << Link::Symbolic << 0;
    QTest::newRow("symbolic link to its own source") << Link::Symbolic << 1;
    QTest::newRow("symbolic link to a later source") << Link::Symbolic << 2;
    QTest::newRow("hard link to an earlier source") << Link::Hard << 0;
    QTest::newRow("hard link to a later source") << Link::Hard << 2;
}

void ConversionTest::refusesAnOutputThatIsASource()
{
    QFETCH(Link, link);
    QFETCH(int, victim);
    QHash<QString, QByteArray> contents;
    for (const char* name : {"p.mp4", "q.mp4", "r.mp4"}) {
        contents[name] = randomBytes(5000);
        QVERIFY(writeFile(path(name), contents[name]));
    }
    const QStringList sources = sourcesInOrder(folder->path());
    const QString output = path(outputNameOf(sources[1]));
    // The link stands where the second source's output belongs and leads to the victim. With
    // victim 2, for example, converting the second source would write over the third before its
    // turn came.
    makeLink(link, path(sources[victim]), output);
    Access::selectedDir(*window) = FilePaths::toPath(folder->path());

    expectBox(clickConvert(*window), QStringLiteral("错误"),
              QStringLiteral("加密失败：输出文件与源文件相同！") + output, QMessageBox::Critical,
              FAILED);
    // A write through the link would show as changed bytes in the victim.
    for (const QString& name : sources)
        QVERIFY2(readFile(path(name)) == contents[name], qPrintable(name));
    // The refusal comes when the walk reaches the second source, and it ends the walk: the first
    // already has its output and the third gets none.
    expectEncrypted(sources[0]);
    QVERIFY(!exists(path(outputNameOf(sources[2]))));
}

void ConversionTest::replacesOutputsThatAreNoSource()
{
    // a.kvz is left from an earlier conversion, and b.kvz leads to a file that is no video.
    for (const char* name : {"a.mp4", "a.kvz", "b.mp4", "elsewhere.bin"})
        QVERIFY(writeFile(path(name), randomBytes(5000)));
    // elsewhere.bin is not a source, which is all that separates this link from the refused ones
    // in refusesAnOutputThatIsASource().
    makeLink(Link::Symbolic, path(QStringLiteral("elsewhere.bin")), path(QStringLiteral("b.kvz")));
    Access::selectedDir(*window) = FilePaths::toPath(folder->path());

    expectBox(clickConvert(*window), QStringLiteral("完成"),
              QStringLiteral("目录下所有视频文件加密完成！"), QMessageBox::Information, DONE);
    expectEncrypted(QStringLiteral("a.mp4"));
    expectEncrypted(QStringLiteral("b.mp4"));
    // Equal bytes show that the output was written through the link. Had the link been replaced by
    // a new file, elsewhere.bin would still hold its random bytes.
    QCOMPARE(readFile(path(QStringLiteral("elsewhere.bin"))),
             readFile(path(QStringLiteral("b.kvz"))));
}

void ConversionTest::expectEncrypted(const QString& source)
{
    // The expected bytes are made from the source as it is now. Whether the source itself was left
    // unchanged has to be checked separately.
    QVERIFY2(readFile(path(outputNameOf(source))) ==
                 opensslCiphertext(path(source), KEY_HEX, IV_HEX),
             qPrintable(source));
}

void ConversionTest::directoryWithoutVideosSucceeds_data()
{
    // A directory with entries but nothing to convert is a success, unlike an empty one, which
    // gets its own message. A subdirectory does not count as a video even if it is named a.mp4.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("directories");
    QTest::newRow("only subdirectories")
        << QStringList() << QStringList{QStringLiteral("a.mp4"), QStringLiteral("b")};
    QTest::newRow("only other files")
        << QStringList{QStringLiteral("x.kvz"), QStringLiteral("readme"), QStringLiteral("y.txt")}
        << QStringList();
}

void ConversionTest::directoryWithoutVideosSucceeds()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, directories);
    for (const QString& name : files)
        QVERIFY(writeFile(path(name), "unchanged"));
    for (const QString& name : directories)
        QVERIFY(QDir().mkpath(path(name)));
    const QStringList before = namesIn(folder->path());
    Access::selectedDir(*window) = FilePaths::toPath(folder->path());

    const Run run = clickConvert(*window);
    QVERIFY(run.finished);
    QCOMPARE(run.message->title, QStringLiteral("完成"));
    QCOMPARE(run.message->text, QStringLiteral("目录下所有视频文件加密完成！"));
    QCOMPARE(Access::statusField(*window)->text(), DONE);
    QCOMPARE(namesIn(folder->path()), before);
    for (const QString& name : files)
        QCOMPARE(readFile(path(name)), QByteArray("unchanged"));
}

void ConversionTest::refusesWhatIsNotADirectory_data()
{
    QTest::addColumn<bool>("plainFile");
    QTest::newRow("removed after choosing") << false;
    QTest::newRow("a plain file") << true;
}

void ConversionTest::refusesWhatIsNotADirectory()
{
    QFETCH(bool, plainFile);
    const QString chosen = path(QStringLiteral("chosen.mp4"));
    if (plainFile)
        QVERIFY(writeFile(chosen, randomBytes(100)));
    else
        QVERIFY(QDir().mkpath(chosen));
    // Selected while it still exists and removed afterwards, so the click meets a selection that
    // has gone stale.
    Access::selectedDir(*window) = FilePaths::toPath(chosen);
    if (!plainFile)
        QVERIFY(QDir().rmdir(chosen));
    // A status other than the one expected at the end, so that finding READY afterwards proves it
    // was set and not merely left over.
    Access::statusField(*window)->setText(FAILED);

    expectEarlyExit(QStringLiteral("错误"), QStringLiteral("选择的不是有效目录！"),
                    QMessageBox::Critical);
    QCOMPARE(namesIn(folder->path()),
             plainFile ? QStringList{QStringLiteral("chosen.mp4")} : QStringList());
}

void ConversionTest::reportsAnEmptyDirectory()
{
    Access::selectedDir(*window) = FilePaths::toPath(folder->path());
    Access::statusField(*window)->setText(DONE);

    expectEarlyExit(QStringLiteral("提示"), QStringLiteral("目录下无文件！"),
                    QMessageBox::Information);
}

void ConversionTest::reportsAnUnreadableDirectoryAsEmpty()
{
    // The folder does hold a video, so the message about no files can only come from the failure
    // to list it.
    QVERIFY(writeFile(path(QStringLiteral("a.mp4")), "unseen"));
    Access::selectedDir(*window) = FilePaths::toPath(folder->path());
    // Set up before the permissions are taken away, so they come back even when a check returns
    // early. Without them the test's folder could not be emptied and removed.
    const auto restore = qScopeGuard([this, before = QFile::permissions(folder->path())] {
        QFile::setPermissions(folder->path(), before);
    });
    QVERIFY(QFile::setPermissions(folder->path(), {}));

    // Locals are destroyed in reverse order, so this object is gone before `restore` gives the
    // permissions back.
    const OrdinaryUser user;
    expectEarlyExit(QStringLiteral("提示"), QStringLiteral("目录下无文件！"),
                    QMessageBox::Information);
}

// A directory conversion that ends before its task starts: the box shows over the busy
// window, then the window is ready again.
void ConversionTest::expectEarlyExit(const QString& title, const QString& text,
                                     QMessageBox::Icon icon)
{
    expectBox(clickConvert(*window), title, text, icon, READY);
}

// The one box that ended a started conversion: shown while the window was still busy, with
// one button; afterwards the status reads `statusAfter` and the start button is back.
void ConversionTest::expectBox(const Run& run, const QString& title, const QString& text,
                               QMessageBox::Icon icon, const QString& statusAfter)
{
    // Comes first because after a timeout the box may never have appeared, and the message would
    // hold nothing worth comparing.
    QVERIFY(run.finished);
    QCOMPARE(run.message->title, title);
    QCOMPARE(run.message->text, text);
    QCOMPARE(run.message->icon, icon);
    QCOMPARE(run.message->buttons, 1);
    // Recorded by the callback while the box was open, whereas the status below is read now, after
    // the window has become idle.
    QCOMPARE(*run.statusWhileOpen, BUSY);
    QVERIFY(!*run.buttonEnabledWhileOpen);
    QCOMPARE(Access::statusField(*window)->text(), statusAfter);
    QVERIFY(Access::convertBtn(*window)->isEnabled());
}

void ConversionTest::stopsAtTheFirstFailure()
{
    for (const char* name : {"v1.mp4", "v2.avi", "v3.mov", "v4.mkv", "v5.flv", "v6.wmv"})
        QVERIFY(writeFile(path(QString::fromLatin1(name)), randomBytes(20000)));
    // The third video's output place is taken by a directory.
    const QString failing = sourcesInOrder(folder->path()).at(2);
    const QString blocked = outputNameOf(failing);
    // A directory cannot be opened for writing as a file, which yields the EISDIR expected in the
    // message.
    QVERIFY(QDir().mkpath(path(blocked)));
    // The new entry may move others in the listing; the order the walk sees is the one now.
    const QStringList videos = sourcesInOrder(folder->path());
    const qsizetype failingAt = videos.indexOf(failing);
    // The video may have moved from third place, but at least one has to come before it, or
    // nothing would show that earlier videos are converted.
    QVERIFY(failingAt >= 1);
    Access::selectedDir(*window) = FilePaths::toPath(folder->path());

    const Run run = clickConvert(*window);
    QVERIFY(run.finished);
    QCOMPARE(run.message->title, QStringLiteral("错误"));
    QCOMPARE(run.message->text, QStringLiteral("加密失败：") + path(blocked) +
                                    QStringLiteral(": ") + systemMessage(EISDIR));
    QCOMPARE(run.message->icon, QMessageBox::Critical);
    QCOMPARE(Access::statusField(*window)->text(), FAILED);
    QVERIFY(Access::convertBtn(*window)->isEnabled());

    // Earlier videos must be complete and later ones must have no output. The failing one is
    // passed over, since its output name exists as the blocking directory.
    for (qsizetype i = 0; i < videos.size(); ++i) {
        if (i < failingAt)
            expectEncrypted(videos[i]);
        else if (i > failingAt)
            QVERIFY2(!exists(path(outputNameOf(videos[i]))), qPrintable(videos[i]));
    }
    QCOMPARE(namesIn(path(blocked)), QStringList());
}

// The .moc include after this function supplies the meta-object code for the Q_OBJECT class.
// Because the class is defined in this source file and not in a header, the include has to stay
// below it.
int main(int argc, char** argv)
{
    return windowTestMain<ConversionTest>(argc, argv);
}

#include "ConversionTest.moc"
