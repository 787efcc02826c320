#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

// Converts between Qt's path texts and the engine's paths without losing a byte of a name:
// on POSIX both sides use the local 8-bit file-name encoding.
namespace FilePaths {

inline std::filesystem::path toPath(const QString& text)
{
#ifdef _WIN32
    return std::filesystem::path(text.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

inline QString toText(const std::filesystem::path& path)
{
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace FilePaths
