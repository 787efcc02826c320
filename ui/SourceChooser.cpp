#include "ui/SourceChooser.h"

#include "ui/FileDialogSettingsGuard.h"
#include "ui/FilePaths.h"
#include "ui/VideoFileFilter.h"

#include <QChildEvent>
#include <QMessageBox>

#include <memory>

std::optional<std::filesystem::path> SourceChooser::choose(QWidget* parent, const QString& title,
                                                           FileMode mode, VideoFileFilter* filter)
{
    std::unique_ptr<SourceChooser> chooser(new SourceChooser(parent, title, mode));
    if (filter != nullptr)
        chooser->offerFileTypes(filter);

    std::optional<std::filesystem::path> chosen;
    if (chooser->exec() == Accepted && chooser->selectedFiles().size() == 1)
        chosen = FilePaths::toPath(chooser->selectedFiles().constFirst());

    // QFileDialog saves its state as it is destroyed: leave it no path to save, and undo the rest.
    chooser->forgetVisits();
    chooser->setSidebarUrls({});
    const FileDialogSettingsGuard guard;
    chooser.reset();
    return chosen;
}

SourceChooser::SourceChooser(QWidget* parent, const QString& title, FileMode mode)
    : QFileDialog(parent, title)
{
    setOption(DontUseNativeDialog); // a native dialog takes no proxy model and keeps a history
    setFileMode(mode);
    setOption(ShowDirsOnly, mode == Directory);
    forgetVisits();
}

void SourceChooser::childEvent(QChildEvent* event)
{
    // Qt's own messages ("file not found", "delete?") quote file names too.
    auto* box = event->polished() ? qobject_cast<QMessageBox*>(event->child()) : nullptr;
    if (box != nullptr)
        box->setTextFormat(Qt::PlainText);
    QFileDialog::childEvent(event);
}

void SourceChooser::offerFileTypes(VideoFileFilter* filter)
{
    // The proxy model does the filtering. The name filters only label the two types: their
    // pattern "(*)" matches everything and is not shown.
    setOption(HideNameFilterDetails);
    setNameFilters(
        {filter->getDescription() + QStringLiteral(" (*)"), QStringLiteral("所有文件 (*)")});
    setProxyModel(filter);
    connect(this, &QFileDialog::filterSelected, filter, [filter](const QString& type) {
        filter->setActive(type.startsWith(filter->getDescription()));
    });
}

void SourceChooser::forgetVisits()
{
    setDirectory(QDir::current()); // where Qt starts when it remembers nothing
    setHistory({});
}
