#pragma once

#include "engine/Ostrana.h"

#include <QMainWindow>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;

// The tool's only window: choose a video file or a directory, keep or edit the key and IV
// texts, and start a conversion that runs on a worker thread.
class OstranaGUI : public QMainWindow {
    Q_OBJECT
public:
    OstranaGUI();

    // The process's entry point: shows the window and runs the event loop.
    static int main();

    static constexpr const auto& VIDEO_EXTENSIONS = Ostrana::VIDEO_EXTENSIONS;

    enum class MessageKind { Error, Information };
    // A modal message owned by this window; returns once the user has acknowledged it.
    void showMessage(MessageKind kind, const QString& title, const QString& text);

    void selectSingleFile();
    void selectDirectory();
    void startConversion();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class FileEncryptTask;
    friend class DirectoryEncryptTask;
    friend struct OstranaGUITestAccess;

    void initFrame();
    void initComponents();
    void fitOuterSizeToFrame();
    void centreOnScreen();
    void confirmChoice(const QString& prefix, const std::filesystem::path& chosen);

    void encryptFileAsync(const std::filesystem::path& sourceFile,
                          const std::filesystem::path& targetFile, std::vector<std::uint8_t> key,
                          std::vector<std::uint8_t> iv);
    void traverseAndEncryptDir(const std::filesystem::path& dir, std::vector<std::uint8_t> key,
                               std::vector<std::uint8_t> iv);
    void leaveBusyState();

    // The completion of every conversion: fetches the body's outcome, reports it, sets the
    // status text and enables the start button again, whatever happened before.
    void completeConversion(const std::function<void()>& fetchOutcome, const QString& successTitle,
                            const std::function<QString()>& successText);

    QLineEdit* keyField = nullptr;
    QLineEdit* ivField = nullptr;
    QLineEdit* statusField = nullptr;
    QPushButton* convertBtn = nullptr;
    std::optional<std::filesystem::path> selectedFile;
    std::optional<std::filesystem::path> selectedDir;

    QSize appliedFrame_;
};
