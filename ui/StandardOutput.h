#pragma once

#include <QByteArray>

// The process's standard output as a raw byte stream. The tool opens no console, so its
// standard output may be missing, closed or a broken pipe: writing then quietly does nothing.
class StandardOutput {
public:
    StandardOutput() = delete;

    // Writes the bytes at once (nothing is buffered in the process); failures are ignored.
    static void write(const QByteArray& bytes);

    // Points any closed standard descriptor (0, 1, 2) at /dev/null and ignores SIGPIPE, so a
    // file opened later can never take over descriptor 1 and receive progress lines, and a
    // closed pipe cannot end the process.
    static void prepare();
};
