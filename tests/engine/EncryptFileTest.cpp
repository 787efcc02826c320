/*
 * Runs Ostrana::encryptFile on real files and compares the results with published AES-CTR vectors,
 * with the openssl command line tool and with counter blocks written out by hand. Other tests
 * cover failures: bad keys and IVs, unreadable sources, outputs that cannot be written or are the
 * source itself, and a write stopped by a file-size limit in a child process. The fixture gives
 * each of its tests a separate temporary folder. The tests need openssl on PATH and a Linux /proc.
 */
#include "engine/Ostrana.h"
#include "tests/FileTestSupport.h"
#include "tests/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. runProcess passes it on, so the child gets the
// same environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Reads two digits per byte, so "f0f1" gives 0xF0 and 0xF1; an odd last digit is dropped.
Bytes fromHex(std::string_view hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

// Writes lower-case digits, high half first, so 0xAE becomes "ae" and compares equal to the
// literals in the tests.
std::string toHex(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 0xF]);
    }
    return hex;
}

// Deterministic bytes that differ between positions, so a shifted or repeated slice shows.
Bytes patterned(std::size_t size, std::uint32_t seed = 0x9E3779B9u)
{
    Bytes bytes(size);
    std::uint32_t x = seed;
    for (auto& b : bytes) {
        // One xorshift step. It turns zero into zero, so a zero seed would fill the buffer with
        // zeros; the test that seeds from the size adds 1 because its sizes include 0.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}

// Runs a program found on PATH and waits for exactly the process it started.
int runProcess(const std::vector<std::string>& args)
{
    // The pointers refer to the strings in args, which must stay unchanged until the program is
    // started. The array itself has to end in a null pointer.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns its error number instead of setting errno, so that number goes to
    // strerror.
    const int spawned = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << args[0] << ": " << std::strerror(spawned);
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            ADD_FAILURE() << "waitpid " << pid << ": " << std::strerror(errno);
            return -1;
        }
    }
    // A child ended by a signal gives -1, so it cannot pass for a success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same bytes as produced by the openssl command line tool, as an independent reference.
Bytes opensslEncrypt(const std::string& cipher, const Bytes& key, const Bytes& iv,
                     const fs::path& in, const fs::path& out)
{
    // Without -nopad, ECB would append a whole padding block: the 48 bytes of the counter test
    // would come out as 64. CTR adds no padding in either case.
    std::vector<std::string> args = {"openssl",  "enc", "-" + cipher, "-nopad", "-K",
                                     toHex(key), "-in", in.string(),  "-out",   out.string()};
    // ECB has no IV, so its caller passes an empty one and the option is left out.
    if (!iv.empty()) {
        args.push_back("-iv");
        args.push_back(toHex(iv));
    }
    EXPECT_EQ(runProcess(args), 0) << "openssl " << cipher << " failed";
    return readFile(out);
}

// A key of 24 bytes gives "aes-192-ctr".
std::string ctrCipherName(std::size_t keyLength)
{
    return "aes-" + std::to_string(keyLength * 8) + "-ctr";
}

// These constants are built before main, so they are destroyed only after the handlers that tests
// register with atexit have run. The handler in the last test still reads KEY_128 and NIST_IV.
const Bytes KEY_128 = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes KEY_192 = fromHex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b");
const Bytes KEY_256 = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const Bytes NIST_IV = fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");

// GoogleTest constructs a new fixture for each test, so no test sees another's files.
class EncryptFileTest : public ::testing::Test {
protected:
    fs::path file(const std::string& name) const { return folder / name; }

    TemporaryFolder folder;
};

TEST_F(EncryptFileTest, MatchesNistCtrVectors)
{
    // Four blocks of 16 bytes. The first counter ends in feff and the second in ff00, so a carry
    // between bytes is already needed here.
    const Bytes plain = fromHex("6bc1bee22e409f96e93d7e117393172a"
                                "ae2d8a571e03ac9c9eb76fac45af8e51"
                                "30c81c46a35ce411e5fbc1191a0a52ef"
                                "f69f2445df4f9b17ad2b417be66c3710");
    const struct {
        const char* name;
        const Bytes& key;
        const char* cipherHex;
    } cases[] = {
        {"F.5.1 AES-128", KEY_128,
         "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
         "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee"},
        {"F.5.3 AES-192", KEY_192,
         "1abc932417521ca24f2b0459fe7e6e0b090339ec0aa6faefd5ccc2c6f4ce8e94"
         "1e36b26bd1ebc670d1bd1d665620abf74f78a7f6d29809585a97daec58c6b050"},
        {"F.5.5 AES-256", KEY_256,
         "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5"
         "2b0930daa23de94ce87017ba2d84988ddfc9c58db67aada613c2dd08457941a6"},
    };
    writeFile(file("plain.mp4"), plain);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ostrana::encryptFile(file("plain.mp4"), file("plain.kvz"), c.key, NIST_IV);
        EXPECT_EQ(toHex(readFile(file("plain.kvz"))), c.cipherHex);
        // Decryption is the same operation.
        Ostrana::encryptFile(file("plain.kvz"), file("back.mp4"), c.key, NIST_IV);
        EXPECT_EQ(readFile(file("back.mp4")), plain);
    }
}

// Sizes around the 8192-byte slice and the 16-byte block, with counters that carry across
// byte, 32-bit and 64-bit boundaries and wrap around 2^128.
TEST_F(EncryptFileTest, MatchesOpensslForSizesCountersAndKeyLengths)
{
    // The largest size makes 384 full slices and 7 bytes more, so a counter that restarted with a
    // slice would show. Size 0 has to give an output that exists and is empty.
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 8191, 8192, 8193, 3 * 1024 * 1024 + 7};
    // All of these end in ff, so the carry happens at the second block and every size from 17
    // bytes up goes through it.
    const Bytes ivs[] = {
        NIST_IV,
        fromHex("ffffffffffffffffffffffffffffffff"),
        fromHex("000102030405060708090a0b0c0d00ff"),
        fromHex("0102030405060708090a0b0cffffffff"),
        fromHex("0102030405060708ffffffffffffffff"),
    };
    const Bytes* keys[] = {&KEY_128, &KEY_192, &KEY_256};

    for (std::size_t size : sizes) {
        writeFile(file("in.mp4"), patterned(size, static_cast<std::uint32_t>(size) + 1));
        for (const Bytes& iv : ivs) {
            for (const Bytes* key : keys) {
                SCOPED_TRACE("size " + std::to_string(size) + ", iv " + toHex(iv) + ", key bits " +
                             std::to_string(key->size() * 8));
                Ostrana::encryptFile(file("in.mp4"), file("out.kvz"), *key, iv);
                const Bytes expected = opensslEncrypt(ctrCipherName(key->size()), *key, iv,
                                                      file("in.mp4"), file("ref.kvz"));
                const Bytes actual = readFile(file("out.kvz"));
                // A mismatch ends the test at the first failing one of 135 combinations, and the
                // trace names it.
                ASSERT_EQ(actual.size(), size);
                ASSERT_TRUE(actual == expected);
            }
        }
    }
}

// Checks the counter sequence against the block cipher alone: for a zero source each 16-byte
// block of the output is AES(key, counter block), with the counter blocks written out here.
TEST_F(EncryptFileTest, CounterIncrementsAsOne128BitNumber)
{
    // Three consecutive counter blocks each.
    const char* const cases[] = {
        "ffffffffffffffffffffffffffffffff"
        "00000000000000000000000000000000"
        "00000000000000000000000000000001",
        "000102030405060708090a0b0c0d00ff"
        "000102030405060708090a0b0c0d0100"
        "000102030405060708090a0b0c0d0101",
        "0102030405060708090a0b0cffffffff"
        "0102030405060708090a0b0d00000000"
        "0102030405060708090a0b0d00000001",
        "0102030405060708ffffffffffffffff"
        "01020304050607090000000000000000"
        "01020304050607090000000000000001",
        "fffffffffffffffffffffffffffffffe"
        "ffffffffffffffffffffffffffffffff"
        "00000000000000000000000000000000",
    };
    writeFile(file("zeros.mp4"), Bytes(48, 0));
    for (const auto& c : cases) {
        const Bytes counters = fromHex(c);
        // Three blocks of 16 bytes, the same length as the zero source.
        ASSERT_EQ(counters.size(), 48u) << c;
        SCOPED_TRACE(std::string(c).substr(0, 32));
        writeFile(file("counters.bin"), counters);
        // ECB encrypts each block by itself, so openssl receives the expected counters as plain
        // data and its own counting plays no part.
        const Bytes keystream =
            opensslEncrypt("aes-128-ecb", KEY_128, {}, file("counters.bin"), file("keystream.bin"));
        // Only the first counter is handed over; the engine has to work out the other two.
        const Bytes iv(counters.begin(), counters.begin() + 16);
        Ostrana::encryptFile(file("zeros.mp4"), file("zeros.kvz"), KEY_128, iv);
        EXPECT_EQ(toHex(readFile(file("zeros.kvz"))), toHex(keystream));
    }
}

TEST_F(EncryptFileTest, IsDeterministicAndItsOwnInverse)
{
    const Bytes source = patterned(3 * 8192 + 100);
    writeFile(file("a.mp4"), source);

    Ostrana::encryptFile(file("a.mp4"), file("first.kvz"), KEY_256, NIST_IV);
    Ostrana::encryptFile(file("a.mp4"), file("second.kvz"), KEY_256, NIST_IV);
    const Bytes first = readFile(file("first.kvz"));
    EXPECT_TRUE(first == readFile(file("second.kvz")));
    // A plain copy would pass both of the other comparisons, so this one rules it out.
    EXPECT_FALSE(first == source);

    Ostrana::encryptFile(file("first.kvz"), file("back.mp4"), KEY_256, NIST_IV);
    EXPECT_TRUE(readFile(file("back.mp4")) == source);
}

TEST_F(EncryptFileTest, ReplacesWhateverTheOutputHeldBefore)
{
    const Bytes source = patterned(10000);
    writeFile(file("a.mp4"), source);
    const Bytes expected =
        opensslEncrypt("aes-128-ctr", KEY_128, NIST_IV, file("a.mp4"), file("ref.kvz"));

    // The old output is empty, shorter than the new one, equally long or longer. In the last case
    // 40000 old bytes would remain at the end if the file were not cut.
    for (std::size_t oldSize :
         {std::size_t{0}, std::size_t{100}, std::size_t{10000}, std::size_t{50000}}) {
        SCOPED_TRACE("old output of " + std::to_string(oldSize) + " bytes");
        writeFile(file("a.kvz"), Bytes(oldSize, 0xAA));
        Ostrana::encryptFile(file("a.mp4"), file("a.kvz"), KEY_128, NIST_IV);
        EXPECT_TRUE(readFile(file("a.kvz")) == expected);
    }
}

// A bad key or IV is reported before any file is looked at: even with a missing source the
// complaint is about the key or IV, no output appears and an existing one keeps its bytes.
TEST_F(EncryptFileTest, RejectsBadKeyOrIvBeforeTouchingFiles)
{
    // Each case breaks one rule only: the bad keys come with a 16-byte IV and the bad IVs with a
    // valid key length, so the expected complaint is unambiguous.
    const struct {
        std::size_t keyLength;
        std::size_t ivLength;
        const char* complaint;
    } cases[] = {
        {0, 16, "key"},  {1, 16, "key"},  {15, 16, "key"}, {17, 16, "key"},
        {31, 16, "key"}, {33, 16, "key"}, {64, 16, "key"}, {16, 0, "IV"},
        {16, 15, "IV"},  {32, 17, "IV"},  {24, 32, "IV"},
    };
    writeFile(file("a.mp4"), patterned(1000));
    const Bytes oldOutput = patterned(50, 7);

    for (const auto& c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.keyLength) + ", iv " + std::to_string(c.ivLength));
        const Bytes key(c.keyLength, 0x11), iv(c.ivLength, 0x22);

        std::string message =
            failureOf([&] { Ostrana::encryptFile(file("missing.mp4"), file("new.kvz"), key, iv); });
        EXPECT_NE(message.find(c.complaint), std::string::npos) << message;
        // The source does not exist, so a message without its name shows that the lengths were
        // checked before it was opened.
        EXPECT_EQ(message.find("missing.mp4"), std::string::npos) << message;
        EXPECT_FALSE(fs::exists(file("new.kvz")));

        // This time the source is readable, so nothing but the length check keeps the old output
        // from being replaced.
        writeFile(file("old.kvz"), oldOutput);
        message = failureOf([&] { Ostrana::encryptFile(file("a.mp4"), file("old.kvz"), key, iv); });
        EXPECT_NE(message.find(c.complaint), std::string::npos) << message;
        EXPECT_TRUE(readFile(file("old.kvz")) == oldOutput);
    }
}

TEST_F(EncryptFileTest, UnreadableSourceNamesItAndLeavesOutputAlone)
{
    // A directory named like a video. Opening one for reading succeeds on POSIX, so the error has
    // to be found in a later step, yet before the output is created or changed.
    fs::create_directories(file("folder.mp4"));
    const struct {
        fs::path source;
        int error;
    } cases[] = {
        {file("missing.mp4"), ENOENT},
        {file("nowhere") / "a.mp4", ENOENT},
        {file("folder.mp4"), EISDIR},
    };
    const Bytes oldOutput = patterned(50, 7);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.string());
        // The whole message is compared: the path as it was passed in, a colon and the system's
        // text for the error.
        const std::string expected = c.source.string() + ": " + std::strerror(c.error);

        EXPECT_EQ(
            failureOf([&] { Ostrana::encryptFile(c.source, file("new.kvz"), KEY_128, NIST_IV); }),
            expected);
        EXPECT_FALSE(fs::exists(file("new.kvz")));

        writeFile(file("old.kvz"), oldOutput);
        EXPECT_EQ(
            failureOf([&] { Ostrana::encryptFile(c.source, file("old.kvz"), KEY_128, NIST_IV); }),
            expected);
        EXPECT_TRUE(readFile(file("old.kvz")) == oldOutput);
    }
}

TEST_F(EncryptFileTest, FailedReadIsNotTakenForTheEnd)
{
    // This opens, but nothing is mapped at the address where reading starts.
    fs::create_symlink("/proc/self/mem", file("a.mp4"));
    // If the failed read counted as the end of input, the call would return normally and failureOf
    // would report that nothing was thrown.
    EXPECT_EQ(
        failureOf([&] { Ostrana::encryptFile(file("a.mp4"), file("a.kvz"), KEY_128, NIST_IV); }),
        file("a.mp4").string() + ": " + std::strerror(EIO));
}

TEST_F(EncryptFileTest, UnwritableOutputNamesIt)
{
    const Bytes source = patterned(1000);
    writeFile(file("a.mp4"), source);
    fs::create_directories(file("folder.kvz"));
    // The outputs have no parent directory, are a directory, use a plain file as a directory, or
    // are a device. Linux lets /dev/null be opened for writing and refuses ftruncate on it with
    // EINVAL.
    const struct {
        fs::path output;
        int error;
    } cases[] = {
        {file("nowhere") / "a.kvz", ENOENT},
        {file("folder.kvz"), EISDIR},
        {file("a.mp4") / "a.kvz", ENOTDIR},
        {"/dev/null", EINVAL}, // as empty as a new file, but it would keep nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.string());
        EXPECT_EQ(
            failureOf([&] { Ostrana::encryptFile(file("a.mp4"), c.output, KEY_128, NIST_IV); }),
            c.output.string() + ": " + std::strerror(c.error));
        EXPECT_TRUE(readFile(file("a.mp4")) == source);
    }
}

TEST_F(EncryptFileTest, RefusesToWriteOverTheSourceItself)
{
    const Bytes source = patterned(20000);
    writeFile(file("a.mp4"), source);
    fs::create_symlink(file("a.mp4"), file("symlink.kvz"));
    fs::create_hard_link(file("a.mp4"), file("hardlink.kvz"));
    // The directory has to exist, because the system looks up sub before it follows the two dots.
    fs::create_directories(file("sub"));

    // Four names for one file. Comparing text would catch only the first, and resolving the paths
    // would still miss the hard link, so the files themselves have to be compared.
    const fs::path outputs[] = {
        file("a.mp4"),
        folder / "sub" / ".." / "a.mp4",
        file("symlink.kvz"),
        file("hardlink.kvz"),
    };
    for (const fs::path& out : outputs) {
        SCOPED_TRACE(out.string());
        const std::string message =
            failureOf([&] { Ostrana::encryptFile(file("a.mp4"), out, KEY_128, NIST_IV); });
        // The message gives the output as the caller wrote it, not the file it leads to.
        EXPECT_EQ(message, "输出文件与源文件相同！" + out.string());
        // Intact bytes also show that the refusal came before any truncation.
        EXPECT_TRUE(readFile(file("a.mp4")) == source);
    }
}

// A write that fails part-way (here the file-size limit) is reported with the output's name,
// and what was written before it stays: the first bytes of the correct output.
TEST_F(EncryptFileTest, WriteFailureMidCopyKeepsWhatWasWritten)
{
    // This is 82043 bytes, ten slices and 123 bytes, which makes the limits below 24576, 25576 and
    // 82042.
    const Bytes source = patterned(10 * Ostrana::BUFFER_SIZE + 123);
    writeFile(file("a.mp4"), source);
    const Bytes expected =
        opensslEncrypt("aes-128-ctr", KEY_128, NIST_IV, file("a.mp4"), file("ref.kvz"));

    // On a slice boundary the next write fails outright; inside a slice it is first cut short.
    // Inside the last slice, only writing the rest of it brings the failure to light.
    for (std::size_t limit :
         {3 * Ostrana::BUFFER_SIZE, 3 * Ostrana::BUFFER_SIZE + 1000, source.size() - 1}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const fs::path out = file("a.kvz");
        // The old output is longer than the new one and filled with 0xAA, so leftovers would show
        // in both the size and the bytes.
        writeFile(out, Bytes(source.size() + 5000, 0xAA));

        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        // The limit applies to a whole process, and an ordinary user cannot raise a lowered hard
        // limit again. A child takes it, and the test process keeps its own.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            // Going over the limit raises SIGXFSZ, which ends a process by default. With the
            // signal ignored, write fails with EFBIG instead.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            // The exit code tells the outcomes apart: 0 for no failure, 1 for the expected
            // std::exception, 2 for anything else thrown and 3 when the limit could not be set.
            int code = 3;
            std::string message = "setrlimit failed";
            if (::setrlimit(RLIMIT_FSIZE, &rl) == 0) {
                try {
                    Ostrana::encryptFile(file("a.mp4"), out, KEY_128, NIST_IV);
                    code = 0;
                    message.clear();
                } catch (const std::exception& e) {
                    code = 1;
                    message = e.what();
                } catch (...) {
                    code = 2;
                    message = "not a std::exception";
                }
            }
            // An exit status holds only a small number, so the text travels through the pipe. The
            // child then ends on the spot with _exit, so it never destroys the fixture and the
            // folder stays for the parent.
            [[maybe_unused]] const ssize_t ignored =
                ::write(pipeFds[1], message.data(), message.size());
            ::_exit(code);
        }
        ::close(pipeFds[1]);
        std::string message;
        char chunk[256];
        ssize_t n;
        // Ends when the child's write end closes. The parent had to close its own copy first, or
        // read would wait forever.
        while ((n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                message.append(chunk, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }

        ASSERT_TRUE(WIFEXITED(status)) << "child did not exit normally";
        EXPECT_EQ(WEXITSTATUS(status), 1) << message;
        EXPECT_EQ(message, out.string() + ": " + std::strerror(EFBIG));
        const Bytes written = readFile(out);
        // With the limit of 25576 these are three full slices and the 1000 bytes of the fourth
        // that still fitted.
        ASSERT_EQ(written.size(), limit);
        EXPECT_TRUE(std::equal(written.begin(), written.end(), expected.begin()));
    }
}

// Nothing waits for a worker thread to end, so the cipher library has to outlive the process's
// exit handlers. A handler registered before its first use runs after any of its own.
TEST(EncryptFileDeathTest, CipherLibraryStaysUsableWhileTheProcessExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a new process, with the library untouched
    // Captures nothing, so it converts to the plain function pointer that atexit takes. It runs
    // once directly and once more during exit, which is why the pattern asks for the name twice.
    const auto printFailure = [] {
        const auto call = [] { Ostrana::encryptFile("/missing.mp4", "/a.kvz", KEY_128, NIST_IV); };
        std::fprintf(stderr, "[%s]", failureOf(call).c_str());
    };
    // The source is opened only once the cipher is ready, so both calls must get as far as that.
    EXPECT_EXIT((std::atexit(printFailure), printFailure(), std::exit(0)),
                ::testing::ExitedWithCode(0), "missing.mp4.*missing.mp4");
}

} // namespace
