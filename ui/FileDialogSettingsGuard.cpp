#include "ui/FileDialogSettingsGuard.h"

FileDialogSettingsGuard::FileDialogSettingsGuard()
    : settings(QSettings::UserScope, QStringLiteral("QtProject"))
{
    settings.setFallbacksEnabled(false); // or system-wide values would become the user's own
    settings.beginGroup(QStringLiteral("FileDialog"));
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys)
        original.insert(key, settings.value(key));
}

FileDialogSettingsGuard::~FileDialogSettingsGuard()
{
    settings.remove(QString()); // the whole group
    for (auto entry = original.cbegin(); entry != original.cend(); ++entry)
        settings.setValue(entry.key(), entry.value());
}
