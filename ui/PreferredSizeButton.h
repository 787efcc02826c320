#pragma once

#include <QPushButton>

// A push button that asks the layout for a given size instead of one computed from its text.
class PreferredSizeButton : public QPushButton {
public:
    PreferredSizeButton(const QString& text, QSize size, QWidget* parent = nullptr)
        : QPushButton(text, parent), preferredSize(size)
    {
    }

    QSize sizeHint() const override { return preferredSize; }

private:
    QSize preferredSize;
};
