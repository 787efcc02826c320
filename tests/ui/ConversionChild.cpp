// The real program's entry point with a user simulated inside it: once the window is up, it
// chooses a file or directory, types the key and IV, clicks the start button, acknowledges the
// message box, writes what the box and the status showed to a result file, and closes the
// window, which ends the process. Standard output is left entirely to the program.
//
//   conversion_child file|dir <path> <key> <iv> <result file>

#include "tests/ui/ModalDriver.h"
#include "tests/ui/OstranaGUITestAccess.h"
#include "ui/FilePaths.h"
#include "ui/OstranaGUI.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

QStringList childArguments;

OstranaGUI* findWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<OstranaGUI*>(widget);
            window != nullptr && window->isVisible())
            return window;
    return nullptr;
}

void finish(OstranaGUI* window, const ModalDriver::Message& message)
{
    QFile result(childArguments.at(4));
    if (result.open(QIODevice::WriteOnly)) {
        result.write((message.title + QLatin1Char('\n') + message.text + QLatin1Char('\n') +
                      OstranaGUITestAccess::statusField(*window)->text())
                         .toUtf8());
        result.close();
    }
    window->close();
    // Only reached if closing the window did not end the process.
    std::_Exit(3);
}

void drive()
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        OstranaGUI* window = findWindow();
        if (window == nullptr)
            return;
        timer->stop();
        timer->deleteLater();

        if (childArguments.at(0) == QLatin1String("file"))
            OstranaGUITestAccess::selectedFile(*window) = FilePaths::toPath(childArguments.at(1));
        else
            OstranaGUITestAccess::selectedDir(*window) = FilePaths::toPath(childArguments.at(1));
        OstranaGUITestAccess::keyField(*window)->setText(childArguments.at(2));
        OstranaGUITestAccess::ivField(*window)->setText(childArguments.at(3));

        auto message = ModalDriver::acknowledgeNextMessage();
        QPushButton* button = OstranaGUITestAccess::convertBtn(*window);
        button->click();
        // No event runs until the worker is done, so all that it publishes forms one batch.
        QThreadPool::globalInstance()->waitForDone();
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, window, button, message] {
            if (message->seen && button->isEnabled()) {
                poll->stop();
                finish(window, *message);
            }
        });
        poll->start();
    });
    timer->start();
}

// Runs while the program's QApplication is being built; the timer fires once its loop runs.
void arm()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &drive, Qt::QueuedConnection);
}
Q_COREAPP_STARTUP_FUNCTION(arm)

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: conversion_child file|dir <path> <key> <iv> <result file>\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        childArguments << QString::fromLocal8Bit(argv[i]);
    return OstranaGUI::main();
}
