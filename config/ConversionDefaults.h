#pragma once

#include <QString>

// The key and IV texts that prefill the window, handed over by the deployment in ostrana.ini
// beside the program:
//
//     [defaults]
//     key=<key text>
//     iv=<iv text>
//
// The program carries no key or IV of its own: whatever is absent stays empty.
class ConversionDefaults {
public:
    QString keyText;
    QString ivText;

    // <directory of the executable>/ostrana.ini; empty when no QCoreApplication exists yet.
    static QString settingsFilePath();

    static ConversionDefaults load();

    // Reads the [defaults] section of the file at path. Never throws: a missing or unreadable
    // file gives empty texts, and a malformed line is skipped. Needs no QCoreApplication.
    static ConversionDefaults fromFile(const QString& path);
};
