#include "ui/StandardOutput.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

void StandardOutput::write(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    auto remaining = static_cast<std::size_t>(bytes.size());
    while (remaining > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, remaining);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        remaining -= static_cast<std::size_t>(n);
    }
}

void StandardOutput::prepare()
{
    std::signal(SIGPIPE, SIG_IGN);
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // open() returns the lowest free descriptor, which is this one.
            const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd)
                ::close(opened);
        }
    }
}
