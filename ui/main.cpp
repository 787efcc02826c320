#include "ui/OstranaGUI.h"

int main()
{
    return OstranaGUI::main();
}
