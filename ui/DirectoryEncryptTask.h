#pragma once

#include "ui/BackgroundTask.h"

#include <cstdint>
#include <filesystem>
#include <vector>

class OstranaGUI;

// Encrypts every regular file with a supported video extension from a one-level listing, one
// after another on a worker thread, and prints one progress line per delivered batch.
class DirectoryEncryptTask : public BackgroundTask<std::filesystem::path> {
public:
    DirectoryEncryptTask(OstranaGUI* window, std::vector<std::filesystem::path> files,
                         std::vector<std::uint8_t> key, std::vector<std::uint8_t> iv);

    // "已加密: " and the file's name in code page 936, ended by CR LF.
    static QByteArray progressLine(const std::filesystem::path& file);

protected:
    void doInBackground() override;
    void process(const std::vector<std::filesystem::path>& batch) override;
    void done() override;

private:
    OstranaGUI* const window_;
    const std::vector<std::filesystem::path> files;
    const std::vector<std::uint8_t> key;
    const std::vector<std::uint8_t> iv;
};
