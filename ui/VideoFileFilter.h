#pragma once

#include <QFileInfo>
#include <QSortFilterProxyModel>

// Stands between the single-file chooser and its file-system model. While active, it lets only
// directories and videos through.
class VideoFileFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    bool accept(const QFileInfo& entry) const;
    QString getDescription() const;

    void setActive(bool isActive);

    void sort(int column, Qt::SortOrder order) override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool active = true;
};
