#include "ui/SourceChooser.h"

#include "ui/FileDialogSettingsGuard.h"
#include "ui/FilePaths.h"
#include "ui/VideoFileFilter.h"

#include <QChildEvent>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTreeView>

#include <memory>

std::optional<std::filesystem::path> SourceChooser::choose(QWidget* parent, const QString& title,
                                                           FileMode mode, VideoFileFilter* filter)
{
    std::unique_ptr<SourceChooser> chooser(new SourceChooser(parent, title, mode));
    if (filter != nullptr)
        chooser->offerFileTypes(filter);

    // Taken at the approval itself: a queued clearing may still run before exec() returns.
    std::optional<std::filesystem::path> chosen;
    connect(chooser.get(), &QFileDialog::fileSelected,
            [&chosen](const QString& path) { chosen = FilePaths::toPath(path); });
    chooser->exec();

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
    setOption(ShowDirsOnly, mode == Directory);
    setOption(ReadOnly);
    setFileMode(mode); // after ShowDirsOnly, by which it greys the file-type box
    forgetVisits();
    keepSelectionAsShown();
}

void SourceChooser::accept()
{
    if (selectedFiles().size() == 1)
        QFileDialog::accept();
}

void SourceChooser::childEvent(QChildEvent* event)
{
    // Qt's own messages ("file not found") quote file names too.
    auto* box = event->polished() ? qobject_cast<QMessageBox*>(event->child()) : nullptr;
    if (box != nullptr)
        box->setTextFormat(Qt::PlainText);
    QFileDialog::childEvent(event);
}

bool SourceChooser::eventFilter(QObject* watched, QEvent* event)
{
    // No dragging over the rows: a mouse that slips during a double click would highlight whatever
    // lies under it in the folder just entered.
    if (event->type() == QEvent::MouseMove &&
        static_cast<QMouseEvent*>(event)->buttons().testFlag(Qt::LeftButton))
        return true;
    return QFileDialog::eventFilter(watched, event);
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

// Qt copies the selection into the name field and adds what that field names to the selection.
// Whatever is left over in either would be approved with, or instead of, what the user sees.
void SourceChooser::keepSelectionAsShown()
{
    auto* nameField = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = findChild<QListView*>(QStringLiteral("listView"));
    auto* details = findChild<QTreeView*>(QStringLiteral("treeView")); // shares list's selection

    const auto clearChoice = [this, nameField, list] {
        const QSignalBlocker blocker(nameField); // or the empty name selects the folder's own row
        nameField->clear();
        list->clearSelection();
        setFileMode(fileMode()); // has Qt enable or disable the approving button anew
    };
    connect(this, &QFileDialog::directoryEntered, this, clearChoice);
    // Going back or forward only moves the model's root, and then restores an old selection.
    connect(findChild<QFileSystemModel*>(), &QFileSystemModel::rootPathChanged, this, clearChoice,
            Qt::QueuedConnection);
    connect(nameField, &QLineEdit::textEdited, list, &QListView::clearSelection);

    list->viewport()->installEventFilter(this);
    details->viewport()->installEventFilter(this);
}
