#pragma once

#include "engine/Ostrana.h"
#include "ui/CipherBytes.h"

#include <QMainWindow>

#include <exception>
#include <filesystem>
#include <optional>

class QLineEdit;
class QPushButton;

// The tool's only window: choose a video file or a directory, keep or edit the key and IV
// texts, and start a conversion that runs on a worker thread.
class OstranaGUI : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const auto& VIDEO_EXTENSIONS = Ostrana::VIDEO_EXTENSIONS;

    // The process's entry point: shows the window and runs the event loop.
    static int main();

    OstranaGUI();

    void selectSingleFile();
    void selectDirectory();
    void startConversion();
    // Where every task ends: reports the outcome, sets the status and enables the start button.
    void completeConversion(const std::exception_ptr& failure, const QString& successTitle,
                            const QString& successText);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend struct OstranaGUITestAccess;

    void initFrame();
    void initComponents();
    void centreOnScreen();
    void fitOuterSizeToFrame();

    // These return once the user has acknowledged the message.
    void showInformation(const QString& title, const QString& text);
    void showError(const QString& text);
    void confirmChoice(const QString& prefix, const std::filesystem::path& chosen);

    void encryptFileAsync(const std::filesystem::path& sourceFile,
                          const std::filesystem::path& targetFile, const KeyBytes& key,
                          const IvBytes& iv);
    void traverseAndEncryptDir(const std::filesystem::path& dir, const KeyBytes& key,
                               const IvBytes& iv);
    void leaveBusyState();

    QLineEdit* keyField = nullptr;
    QLineEdit* ivField = nullptr;
    QLineEdit* statusField = nullptr;
    QPushButton* convertBtn = nullptr;
    std::optional<std::filesystem::path> selectedFile;
    std::optional<std::filesystem::path> selectedDir;

    QSize appliedFrame;
};
