// The progress lines a directory conversion writes to standard output, read as raw bytes from a
// child process that runs the real program (conversion_child), and the same conversion with its
// standard output closed or a pipe whose reader is gone.

#include "tests/ui/ConversionSupport.h"
#include "tests/ui/WindowTestMain.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace ConversionSupport;

namespace {

enum class Stdout { Pipe, Closed, ReaderGone };

struct ChildRun {
    bool ended = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QStringList result; // the box's title, its text, the status afterwards
};

// Runs the program on `path` and waits for it; the child is ended by its own process id only if
// it hangs.
ChildRun runChild(const QString& mode, const QString& path, Stdout stdoutKind,
                  const QString& resultFile)
{
    ChildRun run;
    QProcess child;
    child.setProgram(QStringLiteral(CONVERSION_CHILD));
    child.setArguments({mode, path, KEY, IV, resultFile});
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    int brokenPipe[2] = {-1, -1};
    if (stdoutKind == Stdout::Closed) {
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    } else if (stdoutKind == Stdout::ReaderGone) {
        if (::pipe2(brokenPipe, O_CLOEXEC) != 0)
            return run;
        ::close(brokenPipe[0]);
        const int writeEnd = brokenPipe[1];
        child.setStandardOutputFile(QProcess::nullDevice());
        child.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    }

    child.start();
    const bool started = child.waitForStarted(10000);
    if (brokenPipe[1] >= 0)
        ::close(brokenPipe[1]);
    if (!started)
        return run;
    const qint64 pid = child.processId();
    run.ended = child.waitForFinished(120000);
    if (!run.ended) {
        qWarning("conversion_child (pid %lld) hung; ending it", static_cast<long long>(pid));
        child.kill();
        child.waitForFinished(5000);
        return run;
    }
    run.exitStatus = child.exitStatus();
    run.exitCode = child.exitCode();
    run.out = child.readAllStandardOutput();
    run.result = QString::fromUtf8(readFile(resultFile)).split(QLatin1Char('\n'));
    return run;
}

void expectDirectoryConverted(const ChildRun& run)
{
    QVERIFY(run.ended);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.result,
             (QStringList{QStringLiteral("完成"), QStringLiteral("目录下所有视频文件加密完成！"),
                          QStringLiteral("转换完成")}));
}

const QByteArray PREFIX = QByteArray::fromHex("d2d1bcd3c3dc3a20"); // "已加密: " in code page 936

} // namespace

class ProgressOutputTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { folder.reset(); }

    void linesNameEachBatchsLastFile();
    void failingFileGivesNoLine();
    void singleFileWritesNoLines();
    void missingOrBrokenOutputIsIgnored_data();
    void missingOrBrokenOutputIsIgnored();

private:
    QString path(const QString& name) const { return QDir(folder->path()).filePath(name); }
    QString resultFile() const { return QDir(results.path()).filePath(QStringLiteral("result")); }

    std::unique_ptr<QTemporaryDir> folder;
    QTemporaryDir results;
};

void ProgressOutputTest::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QVERIFY(results.isValid());
    QFile::remove(resultFile());
}

void ProgressOutputTest::linesNameEachBatchsLastFile()
{
    const QString stem = QStringLiteral("视频🎬");
    const QByteArray stemInLine = QByteArray::fromHex("cad3c6b5") + '?'; // code page 936
    for (const char* ending : {"1.mp4", "2.mkv", "3.MOV"})
        QVERIFY(writeFile(path(stem + ending), randomBytes(20000)));
    QVERIFY(writeFile(path(QStringLiteral("notes.txt")), "not a video"));
    // The walk's order is the file system's.
    const QStringList videos =
        QDir(folder->path()).entryList({stem + u'*'}, QDir::Files, QDir::Unsorted);
    QCOMPARE(videos.size(), 3);

    const ChildRun run =
        runChild(QStringLiteral("dir"), folder->path(), Stdout::Pipe, resultFile());
    expectDirectoryConverted(run);
    // The child sees to it that there is just one batch.
    QCOMPARE(run.out, PREFIX + stemInLine + videos.last().mid(stem.size()).toLatin1() + "\r\n");

    // The emoji stays in the output's name.
    for (const QString& video : videos) {
        const QString output = path(outputNameOf(video));
        QVERIFY2(readFile(output) == opensslCiphertext(path(video), KEY_HEX, IV_HEX),
                 qPrintable(video));
    }
}

void ProgressOutputTest::failingFileGivesNoLine()
{
    QVERIFY(writeFile(path(QStringLiteral("a.mp4")), randomBytes(100)));
    QVERIFY(QDir().mkdir(path(QStringLiteral("a.kvz"))));
    const ChildRun run =
        runChild(QStringLiteral("dir"), folder->path(), Stdout::Pipe, resultFile());
    QCOMPARE(run.result.value(2), QStringLiteral("转换失败"));
    QCOMPARE(run.out, QByteArray());
}

void ProgressOutputTest::singleFileWritesNoLines()
{
    const QString source = path(QStringLiteral("one.mp4"));
    QVERIFY(writeFile(source, randomBytes(100000)));
    const ChildRun run = runChild(QStringLiteral("file"), source, Stdout::Pipe, resultFile());
    QVERIFY(run.ended);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.result.value(0), QStringLiteral("成功"));
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(readFile(path(QStringLiteral("one.kvz"))), opensslCiphertext(source, KEY_HEX, IV_HEX));
}

void ProgressOutputTest::missingOrBrokenOutputIsIgnored_data()
{
    QTest::addColumn<Stdout>("kind");
    QTest::newRow("standard output closed") << Stdout::Closed;
    QTest::newRow("pipe without a reader") << Stdout::ReaderGone;
}

void ProgressOutputTest::missingOrBrokenOutputIsIgnored()
{
    QFETCH(Stdout, kind);
    const QStringList names = {QStringLiteral("a.mp4"), QStringLiteral("b.avi"),
                               QStringLiteral("c.mkv"), QStringLiteral("d.wmv")};
    for (const QString& name : names)
        QVERIFY(writeFile(path(name), randomBytes(300000)));

    const ChildRun run = runChild(QStringLiteral("dir"), folder->path(), kind, resultFile());
    expectDirectoryConverted(run);
    // The copies are whole. That no line can land in an open file which took over descriptor 1 is
    // shown by tests/platform/test_standard_output.py, not here.
    for (const QString& name : names) {
        const QString output = path(outputNameOf(name));
        QVERIFY2(readFile(output) == opensslCiphertext(path(name), KEY_HEX, IV_HEX),
                 qPrintable(name));
    }
}

int main(int argc, char** argv)
{
    return windowTestMain<ProgressOutputTest>(argc, argv);
}

#include "ProgressOutputTest.moc"
