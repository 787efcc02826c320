#pragma once

#include "ui/BackgroundTask.h"
#include "ui/CipherBytes.h"

#include <filesystem>

class OstranaGUI;

// Encrypts the one chosen file.
class FileEncryptTask : public BackgroundTask {
public:
    FileEncryptTask(OstranaGUI* owner, std::filesystem::path source, std::filesystem::path target,
                    KeyBytes keyBytes, IvBytes ivBytes);

protected:
    void doInBackground() override;
    void done() override;

private:
    OstranaGUI* const window;
    const std::filesystem::path sourceFile;
    const std::filesystem::path targetFile;
    const KeyBytes key;
    const IvBytes iv;
};
