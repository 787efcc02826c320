#pragma once

// What the conversion tests share: source files of random bytes, the expected ciphertext from
// the openssl command line tool, and a start button clicked with the next message box handled.

#include "tests/ui/ModalDriver.h"
#include "tests/ui/OstranaGUITestAccess.h"
#include "ui/FilePaths.h"
#include "ui/OstranaGUI.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace ConversionSupport {

inline QByteArray randomBytes(qsizetype size)
{
    std::vector<quint32> words(static_cast<std::size_t>(size / 4 + 1));
    QRandomGenerator::global()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    return QByteArray(reinterpret_cast<const char*>(words.data()), size);
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable: ") + QFile::encodeName(path) + '>';
    return file.readAll();
}

inline bool exists(const QString& path)
{
    std::error_code error;
    return std::filesystem::exists(FilePaths::toPath(path), error);
}

inline QString outputNameOf(const QString& source)
{
    return QFileInfo(source).completeBaseName() + QStringLiteral(".kvz");
}

// What `openssl enc -aes-128-ctr -nopad` makes of the file with the key and IV given in hex.
// The process is waited for, and ended by its own handle if it hangs.
inline QByteArray opensslCiphertext(const QString& path, const QString& keyHex,
                                    const QString& ivHex)
{
    QProcess openssl;
    openssl.setProgram(QStringLiteral("openssl"));
    openssl.setArguments({QStringLiteral("enc"), QStringLiteral("-aes-128-ctr"),
                          QStringLiteral("-nopad"), QStringLiteral("-K"), keyHex,
                          QStringLiteral("-iv"), ivHex, QStringLiteral("-in"), path});
    openssl.start();
    if (!openssl.waitForStarted(10000))
        return QByteArrayLiteral("<openssl did not start>");
    if (!openssl.waitForFinished(60000)) {
        openssl.kill();
        openssl.waitForFinished(5000);
        return QByteArrayLiteral("<openssl hung>");
    }
    if (openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return QByteArrayLiteral("<openssl failed: ") + openssl.readAllStandardError() + '>';
    return openssl.readAllStandardOutput();
}

// The key and IV texts most tests use, with their bytes in hex.
inline const QString KEY = QStringLiteral("0123456789abcdef");
inline const QString KEY_HEX = QStringLiteral("30313233343536373839616263646566");
inline const QString IV = QStringLiteral("fedcba9876543210");
inline const QString IV_HEX = QStringLiteral("66656463626139383736353433323130");

// One click on the start button and what followed it.
struct Run {
    std::shared_ptr<ModalDriver::Message> message;
    std::shared_ptr<QString> statusWhileOpen = std::make_shared<QString>();
    std::shared_ptr<bool> buttonEnabledWhileOpen = std::make_shared<bool>(true);
    bool finished = false; // the box was acknowledged and the button is enabled again
};

// Clicks the start button as a user would, acknowledges the one message box that follows and
// waits until the window is idle again. `afterClick` runs as soon as the click has returned.
inline Run clickConvert(OstranaGUI& window, const std::function<void()>& afterClick = {},
                        int timeoutMs = 60000)
{
    Run run;
    QLineEdit* status = OstranaGUITestAccess::statusField(window);
    QPushButton* button = OstranaGUITestAccess::convertBtn(window);
    auto statusWhileOpen = run.statusWhileOpen;
    auto enabledWhileOpen = run.buttonEnabledWhileOpen;
    run.message = ModalDriver::acknowledgeNextMessage([=] {
        *statusWhileOpen = status->text();
        *enabledWhileOpen = button->isEnabled();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    if (afterClick)
        afterClick();
    auto message = run.message;
    run.finished = QTest::qWaitFor([&] { return message->seen && button->isEnabled(); }, timeoutMs);
    return run;
}

} // namespace ConversionSupport
