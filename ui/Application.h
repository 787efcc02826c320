#pragma once

#include <QApplication>
#include <QTranslator>

// Qt as this program wants it: deaf to the command line, speaking Simplified Chinese whatever
// the desktop's language, and apart from the settings that all Qt programs share.
class Application : public QApplication {
public:
    Application();

private:
    QTranslator qtTranslation;
};
