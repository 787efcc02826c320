#pragma once

#include "engine/File.h"

#include <QFile>
#include <QString>

#include <filesystem>

// Between Qt's texts and the engine's paths. A POSIX name that is not valid UTF-8 does not
// survive as a text, so paths become texts only to be shown, never to be opened.
namespace FilePaths {

inline std::filesystem::path toPath(const QString& text)
{
#ifdef _WIN32
    return text.toStdWString();
#else
    return QFile::encodeName(text).toStdString();
#endif
}

inline QString toText(const std::filesystem::path& path)
{
    return QString::fromStdString(File::pathText(path));
}

// The last name component; empty for a root.
inline QString nameOf(const std::filesystem::path& path)
{
    return toText(path.filename());
}

} // namespace FilePaths
