// Prints as a directory conversion does, with a file open meanwhile, and is linked as the program
// is. Run by test_standard_output.py.
//
//   standard_output_probe <file to create> [closed]

#include "engine/File.h"
#include "ui/StandardOutput.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>

int main(int argc, char** argv)
{
    const File source = File::openSource(argv[0]);
    if (argc > 2) {
#ifdef _WIN32
        CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE)); // leaves its number for the next file
#else
        std::fclose(stdout);
#endif
    }
    StandardOutput::prepare();

    const File output = File::openOutput(argv[1], source);
    StandardOutput::write("\xD2\xD1\xBC\xD3\xC3\xDC: a.mp4\r\n");
    StandardOutput::write("\x1A\n");
}
