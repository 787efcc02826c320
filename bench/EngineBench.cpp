// Times Ostrana::encryptFile against `dd bs=8k` (the cost of the I/O alone) and `openssl enc`
// (the same cipher through the stock tool), each writing a new output as a first conversion
// does, and measures the engine's peak memory for a small and a large source.

#include "engine/Ostrana.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* USAGE =
    "usage: engine_bench [--dir DIR] [--size MiB] [--runs N]\n"
    "  Works in a new folder inside DIR (default: the temporary directory) and removes it\n"
    "  afterwards. The size defaults to 512, the runs to 9.\n";

const std::vector<std::uint8_t> KEY(16, 0x11);
const std::vector<std::uint8_t> IV(16, 0x22);
const std::string KEY_HEX(32, '1');
const std::string IV_HEX(32, '2');

struct Tool {
    const char* name;
    fs::path output;
    std::function<void(const fs::path& output)> write;
    std::vector<double> seconds = {};

    double best() const { return *std::min_element(seconds.begin(), seconds.end()); }

    double median() const
    {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return (sorted[(sorted.size() - 1) / 2] + sorted[sorted.size() / 2]) / 2;
    }
};

// Runs a program to its end; gives its peak resident memory in KiB.
long runProgram(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = 0;
    rusage usage{};
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
        ::wait4(pid, &status, 0, &usage) != pid || status != 0)
        throw std::runtime_error(args[0] + " failed");
    return usage.ru_maxrss;
}

fs::path makeSource(const fs::path& path, int mebibytes)
{
    runProgram({"dd", "if=/dev/urandom", "of=" + path.string(), "bs=1M", "iflag=fullblock",
                "count=" + std::to_string(mebibytes), "status=none"});
    return path;
}

void timeNewOutput(Tool& tool)
{
    fs::remove(tool.output);
    ::sync(); // or the previous output would be written back during this run
    const auto start = std::chrono::steady_clock::now();
    tool.write(tool.output);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    tool.seconds.push_back(elapsed.count());
}

long enginePeakMemory(const fs::path& source)
{
    return runProgram({"/proc/self/exe", "--encrypt", source});
}

void measure(const fs::path& dir, int mebibytes, int runs)
{
    const fs::path source = makeSource(dir / "large.mp4", mebibytes);
    std::vector<Tool> tools = {
        {"engine", Ostrana::getEncryptedFile(source),
         [&](const fs::path& output) { Ostrana::encryptFile(source, output, KEY, IV); }},
        {"dd", dir / "dd.out",
         [&](const fs::path& output) {
             runProgram(
                 {"dd", "if=" + source.string(), "of=" + output.string(), "bs=8k", "status=none"});
         }},
        {"openssl", dir / "openssl.out", [&](const fs::path& output) {
             runProgram({"openssl", "enc", "-aes-128-ctr", "-K", KEY_HEX, "-iv", IV_HEX, "-in",
                         source, "-out", output});
         }}};
    // The order rotates, so that no tool always goes first.
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < tools.size(); ++i)
            timeNewOutput(tools[(i + run) % tools.size()]);
    }
    const Tool& engine = tools.front();
    runProgram({"cmp", engine.output, tools.back().output});

    std::printf("%d MiB from a warm cache to a new output, %d runs each\n", mebibytes, runs);
    for (const Tool& tool : tools) {
        std::printf("%-8s best %.3f s, median %.3f s, engine/this %.2f\n", tool.name, tool.best(),
                    tool.median(), engine.median() / tool.median());
    }
    std::printf("goals (medians): engine/dd <= 1.25, engine/openssl <= 0.70\n");
    std::printf("engine peak memory: %ld KiB for 1 MiB, %ld KiB for %d MiB\n",
                enginePeakMemory(makeSource(dir / "small.mp4", 1)), enginePeakMemory(source),
                mebibytes);
}

} // namespace

int main(int argc, char** argv)
{
    fs::path parent = fs::temp_directory_path();
    int mebibytes = 512;
    int runs = 9;
    for (int i = 1; i < argc; i += 2) {
        const std::string option = i + 1 < argc ? argv[i] : "";
        const char* value = argv[i + 1];
        if (option == "--encrypt") { // the child of enginePeakMemory
            Ostrana::encryptFile(value, Ostrana::getEncryptedFile(value), KEY, IV);
            return 0;
        }
        if (option == "--dir") {
            parent = value;
        } else if (option == "--size") {
            mebibytes = std::max(1, std::atoi(value));
        } else if (option == "--runs") {
            runs = std::max(1, std::atoi(value));
        } else {
            std::fputs(USAGE, stderr);
            return 2;
        }
    }

    std::string dir = parent / "engine_bench-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) {
        std::perror(parent.c_str());
        return 1;
    }
    int status = 0;
    try {
        measure(dir, mebibytes, runs);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "engine_bench: %s\n", failure.what());
        status = 1;
    }
    fs::remove_all(dir);
    return status;
}
