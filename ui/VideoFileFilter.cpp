#include "ui/VideoFileFilter.h"

#include "engine/Ostrana.h"
#include "ui/FilePaths.h"
#include "ui/VideoNames.h"

#include <QFileSystemModel>
#include <QStringList>

bool VideoFileFilter::accept(const QFileInfo& entry) const
{
    return entry.isDir() || VideoNames::hasVideoExtension(FilePaths::toPath(entry.filePath()));
}

QString VideoFileFilter::getDescription() const
{
    QStringList extensions;
    for (const std::string_view extension : Ostrana::VIDEO_EXTENSIONS)
        extensions << QString::fromLatin1(extension);
    return QStringLiteral("视频文件 (%1)").arg(extensions.join(QStringLiteral(", ")));
}

void VideoFileFilter::setActive(bool isActive)
{
    active = isActive;
    invalidateRowsFilter();
}

void VideoFileFilter::sort(int column, Qt::SortOrder order)
{
    // A proxy compares the texts it shows. The file-system model knows better: folders first,
    // ep2 before ep10, sizes and dates by value.
    if (sourceModel() != nullptr)
        sourceModel()->sort(column, order);
}

bool VideoFileFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
    return !active || model == nullptr ||
           accept(model->fileInfo(model->index(sourceRow, 0, sourceParent)));
}
