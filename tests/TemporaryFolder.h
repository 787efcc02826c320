/*
 * Gives a test a randomly named directory under the system's temporary path and deletes it with
 * the object.
 */
#pragma once

#include <filesystem>
#include <random>
#include <string>

// A new, empty folder that is removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::random_device random;
        do {
            // create_directory returns false for a directory that already exists, so a taken name
            // leads to another draw.
            root = std::filesystem::temp_directory_path() / ("ostrana-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(root));
    }

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    ~TemporaryFolder()
    {
        // With an error_code, a failed removal does not throw from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path operator/(const std::string& utf8Name) const
    {
        return root / std::filesystem::u8path(utf8Name);
    }

private:
    std::filesystem::path root;
};
