#pragma once

#include "ui/BackgroundTask.h"

#include <cstdint>
#include <filesystem>
#include <vector>

class OstranaGUI;

// Encrypts one chosen file on a worker thread; its completion reports to the window.
class FileEncryptTask : public BackgroundTask<std::filesystem::path> {
public:
    FileEncryptTask(OstranaGUI* window, std::filesystem::path sourceFile,
                    std::filesystem::path targetFile, std::vector<std::uint8_t> key,
                    std::vector<std::uint8_t> iv);

protected:
    void doInBackground() override;
    void done() override;

private:
    OstranaGUI* const window_;
    const std::filesystem::path sourceFile;
    const std::filesystem::path targetFile;
    const std::vector<std::uint8_t> key;
    const std::vector<std::uint8_t> iv;
};
