#pragma once

#include <QSettings>
#include <QVariantMap>

// Undoes what is written during its lifetime to the file-dialog settings that all of a user's Qt
// programs share. On Windows they are in the registry, which Qt cannot be steered away from.
class FileDialogSettingsGuard {
public:
    FileDialogSettingsGuard();
    ~FileDialogSettingsGuard();

private:
    QSettings settings;
    QVariantMap original;
};
