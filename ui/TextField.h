#pragma once

#include <QLineEdit>

// A single-line text field whose preferred size is either a number of character columns wide
// or a size given outright.
class TextField : public QLineEdit {
public:
    explicit TextField(const QString& text, QWidget* parent = nullptr) : QLineEdit(text, parent) {}

    void setColumns(int columns)
    {
        columns_ = columns;
        updateGeometry();
    }

    void setPreferredSize(QSize size)
    {
        preferredSize_ = size;
        updateGeometry();
    }

    QSize sizeHint() const override;

private:
    int columns_ = 0;
    QSize preferredSize_;
};
