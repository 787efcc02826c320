#pragma once

#include <QPushButton>

// A push button that asks the layout for a given size instead of one computed from its text.
class PreferredSizeButton : public QPushButton {
public:
    PreferredSizeButton(const QString& text, QSize preferredSize, QWidget* parent = nullptr)
        : QPushButton(text, parent), preferredSize_(preferredSize)
    {
    }

    QSize sizeHint() const override { return preferredSize_; }

private:
    QSize preferredSize_;
};
