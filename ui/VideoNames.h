#pragma once

#include <filesystem>

// The one rule by which the chooser shows a file and a directory conversion takes it.
namespace VideoNames {

// Whether the extension, lower-cased by Unicode's rules rather than the user's, is supported.
bool hasVideoExtension(const std::filesystem::path& file);

} // namespace VideoNames
