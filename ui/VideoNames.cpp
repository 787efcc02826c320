#include "ui/VideoNames.h"

#include "engine/Ostrana.h"

#include <QString>

bool VideoNames::hasVideoExtension(const std::filesystem::path& file)
{
    const QString extension = QString::fromStdString(Ostrana::getFileExtension(file));
    return Ostrana::isVideoExtension(extension.toLower().toStdString());
}
