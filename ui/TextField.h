#pragma once

#include <QLineEdit>

// A single-line text field whose preferred size is either a number of character columns wide
// or a size given outright.
class TextField : public QLineEdit {
public:
    explicit TextField(const QString& text, QWidget* parent = nullptr) : QLineEdit(text, parent) {}

    void setColumns(int count)
    {
        columns = count;
        updateGeometry();
    }

    void setPreferredSize(QSize size)
    {
        preferredSize = size;
        updateGeometry();
    }

    QSize sizeHint() const override;

private:
    int columns = 0;
    QSize preferredSize;
};
