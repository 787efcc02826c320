#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Drives modal dialogs from the tests: the handler runs inside the dialog's own event loop, as
// soon as a modal widget of the wanted type has the keyboard focus. A user never meets a dialog
// before that moment, and Qt's chooser behaves otherwise before it than after.
namespace ModalDriver {

template <typename Dialog>
void onNextModal(std::function<void(Dialog*)> handle, int timeoutMs = 20000)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, handle, timeoutMs] {
        *waited += timer->interval();
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog == QApplication::activeWindow()) {
            timer->stop();
            timer->deleteLater();
            handle(dialog);
        } else if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// What the user reads in the box, which is not its text() when that is taken for markup.
inline QString shownText(const QMessageBox& box)
{
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
    QTextDocument rendered;
    rendered.setHtml(label->text());
    return rendered.toPlainText();
}

// What a message box showed.
struct Message {
    QString title;
    QString text;
    QString buttonText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool seen = false;
};

// Records the next message box and acknowledges it with its button, as a user would.
// `whileOpen` runs before the box is acknowledged.
inline std::shared_ptr<Message> acknowledgeNextMessage(std::function<void()> whileOpen = {})
{
    auto message = std::make_shared<Message>();
    onNextModal<QMessageBox>([message, whileOpen](QMessageBox* box) {
        message->title = box->windowTitle();
        message->text = shownText(*box);
        message->buttonText = box->buttons().constFirst()->text();
        message->icon = box->icon();
        message->buttons = static_cast<int>(box->buttons().size());
        message->seen = true;
        if (whileOpen)
            whileOpen();
        box->buttons().constFirst()->click();
    });
    return message;
}

} // namespace ModalDriver
