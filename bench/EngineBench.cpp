// Times Ostrana::encryptFile on a large file against `dd bs=8k` (the cost of the I/O alone) and
// `openssl enc -aes-128-ctr` (the same cipher through the stock tool), and measures the engine's
// peak resident memory for a small and a large source.
//
// usage: engine_bench [--dir DIR] [--size BYTES[K|M|G]] [--runs N]
//   DIR defaults to /tmp/ostrana-bench, the size to 1G, the runs to 3. The source is created in
//   DIR (random-looking bytes) when missing or of another size, and reused otherwise.

#include "engine/Ostrana.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::vector<std::uint8_t> KEY = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                        0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
const std::vector<std::uint8_t> IV = {0xf0, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7,
                                       0xf8, 0xf9, 0xfa, 0xfb, 0xfc, 0xfd, 0xfe, 0xff};

std::string hex(const std::vector<std::uint8_t>& bytes)
{
    std::string s;
    char two[3];
    for (auto b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        s += two;
    }
    return s;
}

std::uintmax_t parseSize(const std::string& text)
{
    std::size_t used = 0;
    std::uintmax_t value = std::stoull(text, &used);
    const std::string suffix = text.substr(used);
    if (suffix == "K" || suffix == "k")
        value <<= 10;
    else if (suffix == "M" || suffix == "m")
        value <<= 20;
    else if (suffix == "G" || suffix == "g")
        value <<= 30;
    else if (!suffix.empty())
        throw std::invalid_argument("bad size: " + text);
    return value;
}

void writeWhole(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("write: ") + std::strerror(errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Creates `path` with `size` random-looking bytes unless it already has that size.
void ensureSource(const fs::path& path, std::uintmax_t size)
{
    std::error_code ec;
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == size)
        return;
    std::printf("creating %s (%ju bytes)\n", path.c_str(), size);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error(path.string() + ": " + std::strerror(errno));
    std::vector<std::uint8_t> chunk(1 << 20);
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (std::uintmax_t left = size; left > 0;) {
        for (std::size_t i = 0; i < chunk.size(); i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(&chunk[i], &x, 8);
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uintmax_t>(left, chunk.size()));
        writeWhole(fd, chunk.data(), n);
        left -= n;
    }
    ::close(fd);
}

// Reads the whole file once so every timed run starts from a warm page cache.
void warm(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(path.string() + ": " + std::strerror(errno));
    std::vector<char> buffer(1 << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

// Starts `args` and waits for exactly that process; returns its status and resource usage.
int spawnAndWait(const std::vector<std::string>& args, rusage* usage)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int err = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (err != 0)
        throw std::runtime_error(args[0] + ": " + std::strerror(err));
    int status = 0;
    rusage ignored {};
    while (::wait4(pid, &status, 0, usage ? usage : &ignored) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("wait4: ") + std::strerror(errno));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
    return status;
}

// Writes back every dirty page of the file system holding `dir` (untimed), so one run's output
// is not flushed while the next run is being timed.
void flush(const fs::path& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Timings {
    std::vector<double> runs;
    double best() const { return *std::min_element(runs.begin(), runs.end()); }
    double median() const
    {
        std::vector<double> sorted = runs;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};

bool sameContent(const fs::path& a, const fs::path& b)
{
    if (fs::file_size(a) != fs::file_size(b))
        return false;
    FILE* fa = std::fopen(a.c_str(), "rb");
    FILE* fb = std::fopen(b.c_str(), "rb");
    bool same = fa && fb;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    while (same) {
        const std::size_t na = std::fread(ba.data(), 1, ba.size(), fa);
        const std::size_t nb = std::fread(bb.data(), 1, bb.size(), fb);
        same = na == nb && std::memcmp(ba.data(), bb.data(), na) == 0;
        if (na == 0)
            break;
    }
    if (fa)
        std::fclose(fa);
    if (fb)
        std::fclose(fb);
    return same;
}

// Peak resident set of a fresh process that only runs the engine on `source`, in KiB.
long enginePeakRssKiB(const fs::path& source, const fs::path& output)
{
    rusage usage {};
    spawnAndWait({"/proc/self/exe", "--encrypt-child", source.string(), output.string()}, &usage);
    return usage.ru_maxrss;
}

void printRow(const char* name, const Timings& t, double engineBest, double engineMedian)
{
    std::printf("%-8s best %8.3f s  median %8.3f s   engine/this: best %.3f  median %.3f\n", name,
                t.best(), t.median(), engineBest / t.best(), engineMedian / t.median());
}

int run(int argc, char** argv)
{
    fs::path dir = "/tmp/ostrana-bench";
    std::uintmax_t size = 1ull << 30;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--encrypt-child" && i + 2 < argc) {
            Ostrana::encryptFile(argv[i + 1], argv[i + 2], KEY, IV);
            return 0;
        }
        if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (arg == "--size" && i + 1 < argc)
            size = parseSize(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--dir DIR] [--size BYTES[K|M|G]] [--runs N]\n", argv[0]);
            return 2;
        }
    }

    fs::create_directories(dir);
    const fs::path source = dir / "source.bin";
    const fs::path small = dir / "small.bin";
    const fs::path engineOut = dir / "engine.kvz";
    const fs::path ddOut = dir / "dd.out";
    const fs::path opensslOut = dir / "openssl.kvz";
    ensureSource(source, size);
    ensureSource(small, 1 << 20);
    warm(source);

    Timings engine, dd, openssl;
    const auto timeEngine = [&] {
        const auto start = Clock::now();
        Ostrana::encryptFile(source, engineOut, KEY, IV);
        engine.runs.push_back(seconds(start));
    };
    const auto timeDd = [&] {
        const auto start = Clock::now();
        spawnAndWait({"dd", "if=" + source.string(), "of=" + ddOut.string(), "bs=8k", "status=none"},
                     nullptr);
        dd.runs.push_back(seconds(start));
    };
    const auto timeOpenssl = [&] {
        const auto start = Clock::now();
        spawnAndWait({"openssl", "enc", "-aes-128-ctr", "-nopad", "-K", hex(KEY), "-iv", hex(IV),
                      "-in", source.string(), "-out", opensslOut.string()},
                     nullptr);
        openssl.runs.push_back(seconds(start));
    };
    // The order rotates from run to run so no tool always follows the same one.
    const std::vector<std::function<void()>> tools = {timeEngine, timeDd, timeOpenssl};
    for (int r = 0; r < runs; ++r) {
        for (std::size_t t = 0; t < tools.size(); ++t) {
            flush(dir);
            tools[(t + static_cast<std::size_t>(r)) % tools.size()]();
        }
    }

    std::printf("source %s, %ju bytes, %d runs each (warm cache)\n", source.c_str(), size, runs);
    printRow("engine", engine, engine.best(), engine.median());
    printRow("dd", dd, engine.best(), engine.median());
    printRow("openssl", openssl, engine.best(), engine.median());
    std::printf("goals: engine/dd <= 1.15, engine/openssl <= 0.50\n");
    std::printf("engine output %s openssl output\n",
                sameContent(engineOut, opensslOut) ? "matches" : "DIFFERS FROM");

    std::printf("engine peak RSS: 1 MiB source %ld KiB, %ju-byte source %ld KiB\n",
                enginePeakRssKiB(small, dir / "small.kvz"), size,
                enginePeakRssKiB(source, engineOut));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "engine_bench: %s\n", e.what());
        return 1;
    }
}
