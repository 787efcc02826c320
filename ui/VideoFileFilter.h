#pragma once

#include <QFileInfo>
#include <QSortFilterProxyModel>

class OstranaGUI;

// The single-file dialog's video filter: while it is the dialog's selected file type, the
// dialog shows directories and files with a supported video extension only. With the dialog's
// accept-all type selected, every entry passes.
class VideoFileFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit VideoFileFilter(OstranaGUI* window, QObject* parent = nullptr);

    bool accept(const QFileInfo& entry) const;
    QString getDescription() const;

    void setActive(bool active);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    OstranaGUI* window_;
    bool active_ = true;
};
