#pragma once

#include <filesystem>
#include <vector>

// One output file that was written for several sources, and so holds only the last of them.
struct SharedOutput {
    std::filesystem::path output; // as the first source spells it
    std::vector<std::filesystem::path> sources;

    // The shared outputs of sources that have all been encrypted, in the sources' order.
    static std::vector<SharedOutput> findAmong(const std::vector<std::filesystem::path>& encrypted);
};
