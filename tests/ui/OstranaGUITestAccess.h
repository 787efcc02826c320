#pragma once

#include "ui/OstranaGUI.h"

#include <QLineEdit>
#include <QPushButton>

// Lets the window tests read the window's state directly.
struct OstranaGUITestAccess {
    static QLineEdit* keyField(OstranaGUI& window) { return window.keyField; }
    static QLineEdit* ivField(OstranaGUI& window) { return window.ivField; }
    static QLineEdit* statusField(OstranaGUI& window) { return window.statusField; }
    static QPushButton* convertBtn(OstranaGUI& window) { return window.convertBtn; }
    static std::optional<std::filesystem::path>& selectedFile(OstranaGUI& window)
    {
        return window.selectedFile;
    }
    static std::optional<std::filesystem::path>& selectedDir(OstranaGUI& window)
    {
        return window.selectedDir;
    }
};
