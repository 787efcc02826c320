// How long the UI thread goes without handling events while a large file is being encrypted.
//
// Builds the real window, clicks its start button for one file and, until the success box
// appears, records (a) the gaps between the ticks of a 1 ms timer on the UI thread and (b) the
// round trip of a call posted to the UI thread from another thread every millisecond. The box
// is then acknowledged programmatically. Goal: the longest stall at most 50 ms.
//
//   ui_stall_bench [--size MiB] [--dir DIR] [FILE]
//
// Without FILE, a file of --size MiB (default 1024) is written to DIR (default: the temporary
// directory) and removed afterwards; its output (.kvz) is removed too. Exit status 1 if the goal
// was missed, 2 on a usage or set-up error.

#include "engine/Ostrana.h"
#include "tests/ui/ModalDriver.h"
#include "tests/ui/OstranaGUITestAccess.h"
#include "ui/Application.h"
#include "ui/FilePaths.h"
#include "ui/OstranaGUI.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double GOAL_MS = 50.0;

void usage(FILE* to)
{
    std::fprintf(to, "usage: ui_stall_bench [--size MiB] [--dir DIR] [FILE]\n"
                     "  Encrypts FILE (or a new file of --size MiB, default 1024, in DIR) through\n"
                     "  the window's start button and reports the UI thread's longest stall.\n");
}

bool writeSource(const QString& path, qint64 mebibytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A few MiB of random bytes, repeated: the cipher's speed does not depend on the content.
    std::vector<quint32> words(4 * 1024 * 1024 / 4);
    QRandomGenerator::global()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    const auto* chunk = reinterpret_cast<const char*>(words.data());
    const qint64 chunkSize = static_cast<qint64>(words.size() * 4);
    qint64 remaining = mebibytes * 1024 * 1024;
    while (remaining > 0) {
        const qint64 n = std::min(remaining, chunkSize);
        if (file.write(chunk, n) != n)
            return false;
        remaining -= n;
    }
    return file.flush();
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

double maximum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    qint64 sizeMiB = 1024;
    QString dirArg;
    QString fileArg;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--size" && i + 1 < argc) {
            sizeMiB = std::atoll(argv[++i]);
        } else if (arg == "--dir" && i + 1 < argc) {
            dirArg = QString::fromLocal8Bit(argv[++i]);
        } else if (!arg.empty() && arg[0] != '-' && fileArg.isEmpty()) {
            fileArg = QString::fromLocal8Bit(argv[i]);
        } else {
            usage(stderr);
            return 2;
        }
    }
    if (sizeMiB <= 0) {
        usage(stderr);
        return 2;
    }

    const Application application;

    std::optional<QTemporaryDir> scratch;
    QString source = fileArg;
    if (source.isEmpty()) {
        scratch.emplace(dirArg.isEmpty()
                            ? QDir::tempPath() + QStringLiteral("/ui_stall_bench-XXXXXX")
                            : QDir(dirArg).filePath(QStringLiteral("ui_stall_bench-XXXXXX")));
        if (!scratch->isValid()) {
            std::fprintf(stderr, "cannot create a directory for the source file\n");
            return 2;
        }
        source = QDir(scratch->path()).filePath(QStringLiteral("source.mp4"));
        std::fprintf(stderr, "writing %lld MiB to %s\n", static_cast<long long>(sizeMiB),
                     qPrintable(source));
        if (!writeSource(source, sizeMiB)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
            return 2;
        }
    }
    const qint64 sourceBytes = QFileInfo(source).size();

    OstranaGUI window;
    window.show();
    OstranaGUITestAccess::selectedFile(window) = FilePaths::toPath(source);
    OstranaGUITestAccess::keyField(window)->setText(QStringLiteral("0123456789abcdef"));
    OstranaGUITestAccess::ivField(window)->setText(QStringLiteral("fedcba9876543210"));
    QPushButton* button = OstranaGUITestAccess::convertBtn(window);

    QElapsedTimer clock;
    clock.start();
    auto nowMs = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e6; };

    // (a) Gaps between the ticks of a 1 ms timer.
    std::vector<double> tickGaps;
    tickGaps.reserve(1 << 20);
    double lastTick = -1.0;
    std::atomic<bool> measuring{false};
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const double now = nowMs();
        if (measuring && lastTick >= 0.0)
            tickGaps.push_back(now - lastTick);
        lastTick = now;
    });

    // (b) Round trips of calls posted from another thread.
    QObject uiTarget;
    std::atomic<bool> probing{true};
    std::atomic<bool> proberEnded{false};
    std::vector<double> roundTrips; // read only once the prober has been joined
    std::thread prober([&] {
        while (probing) {
            const double sent = nowMs();
            QMetaObject::invokeMethod(
                &uiTarget, [] {}, Qt::BlockingQueuedConnection);
            const double back = nowMs();
            if (measuring)
                roundTrips.push_back(back - sent);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        proberEnded = true;
    });

    double clickedAt = 0.0;
    double boxAt = 0.0;
    auto message = ModalDriver::acknowledgeNextMessage([&] {
        boxAt = nowMs();
        measuring = false;
    });
    // Let the window settle, then click from inside the event loop, measuring from then on.
    QTimer::singleShot(200, [&] {
        ticker.start();
        measuring = true;
        // The click itself (the checks and starting the worker) falls into the first gap.
        clickedAt = nowMs();
        lastTick = clickedAt;
        button->click();
    });
    // A loop of its own: QApplication::quit() would close the window, which ends the process.
    QEventLoop loop;
    QTimer watcher;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (message->seen && button->isEnabled())
            loop.quit();
    });
    watcher.start();
    loop.exec();

    // The prober may be waiting for its last call: keep handling events until it has ended.
    probing = false;
    while (!proberEnded)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    prober.join();
    ticker.stop();

    const QFileInfo output(Ostrana::getEncryptedFile(FilePaths::toPath(source)));
    const bool outputComplete = output.size() == sourceBytes;

    const double wallMs = boxAt - clickedAt;
    const double longestTick = maximum(tickGaps);
    const double longestRoundTrip = maximum(roundTrips);
    const double longest = std::max(longestTick, longestRoundTrip);
    std::printf("source:                  %s (%.1f MiB)\n", qPrintable(source),
                static_cast<double>(sourceBytes) / (1024.0 * 1024.0));
    std::printf("result:                  box \"%s\", output %s\n",
                message->title.toUtf8().constData(), outputComplete ? "complete" : "INCOMPLETE");
    std::printf("conversion wall time:    %.1f ms (%.0f MiB/s)\n", wallMs,
                static_cast<double>(sourceBytes) / (1024.0 * 1024.0) / (wallMs / 1000.0));
    std::printf("timer ticks:             %zu, gap p50 %.2f ms, p99 %.2f ms, longest %.2f ms\n",
                tickGaps.size(), percentile(tickGaps, 0.50), percentile(tickGaps, 0.99),
                longestTick);
    std::printf("posted round trips:      %zu, p50 %.2f ms, p99 %.2f ms, longest %.2f ms\n",
                roundTrips.size(), percentile(roundTrips, 0.50), percentile(roundTrips, 0.99),
                longestRoundTrip);
    std::printf("longest UI stall:        %.2f ms (goal <= %.0f ms: %s)\n", longest, GOAL_MS,
                longest <= GOAL_MS ? "met" : "MISSED");
    return longest <= GOAL_MS && outputComplete ? 0 : 1;
}
