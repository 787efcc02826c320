#pragma once

#include <string_view>

// The process's standard output as a raw byte stream. The tool opens no console, so its
// standard output may be missing, closed or a broken pipe: writing then quietly does nothing.
namespace StandardOutput {

// Call before any file is opened. Otherwise that file could take the place of a closed standard
// output and receive the progress lines.
void prepare();

// Unbuffered and untranslated.
void write(std::string_view bytes);

} // namespace StandardOutput
