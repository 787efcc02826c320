#pragma once

#include "engine/File.h"

#include <filesystem>
#include <stdexcept>

// Writing `output` would have destroyed a source.
class SameFileError : public std::runtime_error {
public:
    static constexpr const char* TEXT = "输出文件与源文件相同！";

    explicit SameFileError(const std::filesystem::path& output)
        : std::runtime_error(TEXT + File::pathText(output))
    {
    }
};
