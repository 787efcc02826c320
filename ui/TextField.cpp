#include "ui/TextField.h"

#include <QStyle>
#include <QStyleOptionFrame>

QSize TextField::sizeHint() const
{
    if (preferredSize.isValid())
        return preferredSize;
    QSize hint = QLineEdit::sizeHint();
    if (columns > 0) {
        // One column is the width of an 'm', plus the frame and text margins of the style.
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QMargins margins = textMargins();
        const int textWidth = columns * fontMetrics().horizontalAdvance(QLatin1Char('m')) +
                              margins.left() + margins.right() + 4;
        hint.setWidth(style()
                          ->sizeFromContents(QStyle::CT_LineEdit, &option,
                                             QSize(textWidth, hint.height()), this)
                          .width());
    }
    return hint;
}
