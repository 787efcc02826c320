#include "ui/VideoFileFilter.h"

#include "ui/FilePaths.h"
#include "engine/Ostrana.h"
#include "ui/VideoNames.h"

#include <QFileSystemModel>
#include <QStringList>

VideoFileFilter::VideoFileFilter(OstranaGUI* window, QObject* parent)
    : QSortFilterProxyModel(parent), window_(window)
{
}

bool VideoFileFilter::accept(const QFileInfo& entry) const
{
    if (entry.isDir())
        return true;
    return VideoNames::hasVideoExtension(FilePaths::toPath(entry.filePath()));
}

QString VideoFileFilter::getDescription() const
{
    QStringList extensions;
    for (auto extension : Ostrana::VIDEO_EXTENSIONS)
        extensions << QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size()));
    return QStringLiteral("视频文件 (") + extensions.join(QStringLiteral(", ")) + QStringLiteral(")");
}

void VideoFileFilter::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    invalidateRowsFilter();
}

bool VideoFileFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!active_)
        return true;
    const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (model == nullptr)
        return true;
    return accept(model->fileInfo(model->index(sourceRow, 0, sourceParent)));
}
