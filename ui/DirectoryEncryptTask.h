#pragma once

#include "ui/CipherBytes.h"
#include "ui/PublishingTask.h"

#include <filesystem>
#include <vector>

class OstranaGUI;

// Encrypts the videos of a directory listing one after another, and prints one progress line per
// batch of finished files.
class DirectoryEncryptTask : public PublishingTask<std::filesystem::path> {
public:
    DirectoryEncryptTask(OstranaGUI* owner, std::vector<std::filesystem::path> listing,
                         KeyBytes keyBytes, IvBytes ivBytes);

protected:
    void doInBackground() override;
    void process(const std::vector<std::filesystem::path>& batch) override;
    void done() override;

private:
    OstranaGUI* const window;
    const std::vector<std::filesystem::path> files;
    const KeyBytes key;
    const IvBytes iv;
};
