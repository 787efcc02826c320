#include "ui/OstranaGUI.h"

int main(int argc, char** argv)
{
    return OstranaGUI::main(argc, argv);
}
