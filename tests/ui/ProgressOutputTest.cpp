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

#include <filesystem>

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
    // Each name with the code page 936 bytes its line must carry ('?' for the emoji).
    const QList<QPair<QString, QByteArray>> videos = {
        {QStringLiteral("视频.mp4"), QByteArray::fromHex("cad3c6b5") + ".mp4"},
        {QStringLiteral("片🎬.mkv"), QByteArray::fromHex("c6ac") + "?.mkv"},
        {QStringLiteral("plain.avi"), "plain.avi"},
        {QStringLiteral("Big.MOV"), "Big.MOV"},
        {QStringLiteral("last.flv"), "last.flv"},
    };
    for (const auto& video : videos)
        QVERIFY(writeFile(path(video.first), randomBytes(2 * 1024 * 1024 + 3)));
    QVERIFY(writeFile(path(QStringLiteral("notes.txt")), "not a video"));

    // The walk's order is the file system's.
    QList<QByteArray> expectedOrder;
    for (const auto& entry :
         std::filesystem::directory_iterator(FilePaths::toPath(folder->path()))) {
        const QString name = FilePaths::toText(entry.path().filename());
        for (const auto& video : videos)
            if (video.first == name)
                expectedOrder << video.second;
    }
    QCOMPARE(expectedOrder.size(), videos.size());

    const ChildRun run =
        runChild(QStringLiteral("dir"), folder->path(), Stdout::Pipe, resultFile());
    expectDirectoryConverted(run);

    // Lines ended by CR LF, each naming a later file than the one before, the last naming the
    // last file of the walk.
    QVERIFY2(run.out.endsWith("\r\n"), run.out.toHex().constData());
    QList<QByteArray> lines = run.out.split('\n');
    lines.removeLast();
    QVERIFY(!lines.isEmpty());
    qsizetype previous = -1;
    for (const QByteArray& line : lines) {
        QVERIFY2(line.startsWith(PREFIX) && line.endsWith('\r'), line.toHex().constData());
        const QByteArray name = line.mid(PREFIX.size(), line.size() - PREFIX.size() - 1);
        const qsizetype at = expectedOrder.indexOf(name);
        QVERIFY2(at > previous, line.toHex().constData());
        previous = at;
    }
    QCOMPARE(previous, expectedOrder.size() - 1);

    // The emoji stays in the output's name.
    for (const auto& video : videos) {
        const QString output = path(outputNameOf(video.first));
        QVERIFY2(readFile(output) == opensslCiphertext(path(video.first), KEY_HEX, IV_HEX),
                 qPrintable(video.first));
    }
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
    // No progress line ended up in a file that took over descriptor 1.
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
