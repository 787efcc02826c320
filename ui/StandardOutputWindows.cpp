#include "ui/StandardOutput.h"

#include <windows.h>

void StandardOutput::prepare()
{
    // A windowed program can be left with the number of a handle that it does not have.
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN)
        SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
}

void StandardOutput::write(std::string_view bytes)
{
    // Not through the C runtime, whose text mode would turn CR LF into CR CR LF.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
        DWORD count = 0;
        if (!WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr) ||
            count == 0)
            return;
        bytes.remove_prefix(count);
    }
}
