#include "ui/OstranaGUI.h"

#include "config/ConversionDefaults.h"
#include "engine/File.h"
#include "engine/SameFileError.h"
#include "ui/Application.h"
#include "ui/DirectoryEncryptTask.h"
#include "ui/FileEncryptTask.h"
#include "ui/FilePaths.h"
#include "ui/PreferredSizeButton.h"
#include "ui/SourceChooser.h"
#include "ui/StandardOutput.h"
#include "ui/TextEncoder.h"
#include "ui/TextField.h"
#include "ui/VideoFileFilter.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace {

constexpr QSize OUTER_SIZE(350, 400);

const QString READY_TEXT = QStringLiteral("准备就绪");
const QString BUSY_TEXT = QStringLiteral("转换中...");
const QString FINISHED_TEXT = QStringLiteral("转换完成");
const QString FAILED_TEXT = QStringLiteral("转换失败");

void showMessage(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText); // a file name may look like markup
    box.exec();
}

QString messageOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("null");
    }
}

bool isItsOwnOutput(const std::filesystem::path& source)
{
    const std::filesystem::path output = Ostrana::getEncryptedFile(source);
    const auto identity = File::identityOf(source);
    return output == source || (identity && identity == File::identityOf(output));
}

// One level, in the file system's own order, hidden entries included; empty if it cannot be read.
std::vector<std::filesystem::path> listDirectory(const std::filesystem::path& dir)
{
    try {
        return {std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()};
    } catch (const std::filesystem::filesystem_error&) {
        return {};
    }
}

} // namespace

OstranaGUI::OstranaGUI()
{
    initFrame();
    initComponents();
}

int OstranaGUI::main()
{
    StandardOutput::prepare();
    Application application;
    QMetaObject::invokeMethod(
        &application, [] { (new OstranaGUI)->show(); }, Qt::QueuedConnection);
    return Application::exec();
}

void OstranaGUI::initFrame()
{
    setWindowTitle(QStringLiteral("Ostrana"));
    // Qt sizes the inside of a window; the frame is added back once the window manager has
    // told its size (fitOuterSizeToFrame), so that the outer size is 350 x 400.
    setFixedSize(OUTER_SIZE);
    centreOnScreen();
}

void OstranaGUI::initComponents()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(40, 20, 40, 20);
    layout->setSpacing(0);

    const QSize preferredSize(200, 30);

    auto* fileButton =
        new PreferredSizeButton(QStringLiteral("选择单个视频文件"), preferredSize, panel);
    connect(fileButton, &QPushButton::clicked, this, &OstranaGUI::selectSingleFile);
    auto* dirButton =
        new PreferredSizeButton(QStringLiteral("选择目录（批量加密）"), preferredSize, panel);
    connect(dirButton, &QPushButton::clicked, this, &OstranaGUI::selectDirectory);

    const ConversionDefaults defaults = ConversionDefaults::load();
    auto* key = new TextField(defaults.keyText, panel);
    key->setEchoMode(QLineEdit::Password);
    key->setColumns(20);
    keyField = key;

    auto* iv = new TextField(defaults.ivText, panel);
    iv->setColumns(20);
    ivField = iv;

    convertBtn = new PreferredSizeButton(QStringLiteral("开始转换"), preferredSize, panel);
    connect(convertBtn, &QPushButton::clicked, this, &OstranaGUI::startConversion);

    auto* status = new TextField(READY_TEXT, panel);
    status->setPreferredSize(preferredSize);
    status->setReadOnly(true);
    status->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    statusField = status;

    layout->addWidget(fileButton);
    layout->addSpacing(10);
    layout->addWidget(dirButton);
    layout->addSpacing(20);
    layout->addWidget(new QLabel(QStringLiteral("密钥 (16字节):"), panel));
    layout->addWidget(keyField);
    layout->addSpacing(10);
    layout->addWidget(new QLabel(QStringLiteral("IV向量 (16字节):"), panel));
    layout->addWidget(ivField);
    layout->addSpacing(20);
    layout->addWidget(convertBtn);
    layout->addSpacing(10);
    layout->addWidget(statusField);

    setCentralWidget(panel);
}

void OstranaGUI::centreOnScreen()
{
    const QRect available = screen()->availableGeometry();
    // move() places the frame's top-left corner, so this centres the outer rectangle.
    move(available.x() + (available.width() - OUTER_SIZE.width()) / 2,
         available.y() + (available.height() - OUTER_SIZE.height()) / 2);
}

void OstranaGUI::fitOuterSizeToFrame()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame == appliedFrame || frame.width() < 0 || frame.height() < 0)
        return;
    appliedFrame = frame;
    setFixedSize(OUTER_SIZE - frame);
    centreOnScreen();
}

void OstranaGUI::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    fitOuterSizeToFrame();
}

void OstranaGUI::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    fitOuterSizeToFrame();
}

void OstranaGUI::closeEvent(QCloseEvent* event)
{
    // Closing the window ends the process at once, also while a conversion runs: exiting
    // normally would wait for the worker pool to finish the running file.
    event->accept();
    std::_Exit(0);
}

void OstranaGUI::showInformation(const QString& title, const QString& text)
{
    showMessage(this, QMessageBox::Information, title, text);
}

void OstranaGUI::showError(const QString& text)
{
    showMessage(this, QMessageBox::Critical, QStringLiteral("错误"), text);
}

void OstranaGUI::selectSingleFile()
{
    const auto chosen = SourceChooser::choose(this, QStringLiteral("选择要加密的视频文件"),
                                              QFileDialog::ExistingFile, new VideoFileFilter(this));
    if (!chosen)
        return;
    selectedFile = chosen;
    selectedDir.reset();
    confirmChoice(QStringLiteral("已选择文件："), *chosen);
}

void OstranaGUI::selectDirectory()
{
    const auto chosen =
        SourceChooser::choose(this, QStringLiteral("选择要批量加密的目录"), QFileDialog::Directory);
    if (!chosen)
        return;
    selectedDir = chosen;
    selectedFile.reset();
    confirmChoice(QStringLiteral("已选择目录："), *chosen);
}

void OstranaGUI::confirmChoice(const QString& prefix, const std::filesystem::path& chosen)
{
    showInformation(QStringLiteral("选择成功"), prefix + FilePaths::nameOf(chosen));
}

void OstranaGUI::startConversion()
{
    if (!selectedFile && !selectedDir) {
        showError(QStringLiteral("请先选择要加密的文件或目录！"));
        return;
    }
    const KeyBytes key{TextEncoder::toGbk(keyField->text())};
    const IvBytes iv{TextEncoder::toGbk(ivField->text())};
    if (!key.hasRequiredLength()) {
        showError(QStringLiteral("密钥长度必须为16字节！"));
        return;
    }
    if (!iv.hasRequiredLength()) {
        showError(QStringLiteral("IV向量长度必须为16字节！"));
        return;
    }
    if (selectedFile && isItsOwnOutput(*selectedFile)) {
        showError(QString::fromUtf8(SameFileError::TEXT));
        return;
    }

    convertBtn->setEnabled(false);
    statusField->setText(BUSY_TEXT);
    if (selectedFile)
        encryptFileAsync(*selectedFile, Ostrana::getEncryptedFile(*selectedFile), key, iv);
    else
        traverseAndEncryptDir(*selectedDir, key, iv);
}

void OstranaGUI::encryptFileAsync(const std::filesystem::path& sourceFile,
                                  const std::filesystem::path& targetFile, const KeyBytes& key,
                                  const IvBytes& iv)
{
    (new FileEncryptTask(this, sourceFile, targetFile, key, iv))->execute();
}

void OstranaGUI::traverseAndEncryptDir(const std::filesystem::path& dir, const KeyBytes& key,
                                       const IvBytes& iv)
{
    std::error_code ignored;
    if (!std::filesystem::is_directory(dir, ignored)) {
        showError(QStringLiteral("选择的不是有效目录！"));
        leaveBusyState();
        return;
    }
    std::vector<std::filesystem::path> files = listDirectory(dir);
    if (files.empty()) {
        showInformation(QStringLiteral("提示"), QStringLiteral("目录下无文件！"));
        leaveBusyState();
        return;
    }
    (new DirectoryEncryptTask(this, std::move(files), key, iv))->execute();
}

void OstranaGUI::leaveBusyState()
{
    convertBtn->setEnabled(true);
    statusField->setText(READY_TEXT);
}

void OstranaGUI::completeConversion(const std::exception_ptr& failure, const QString& successTitle,
                                    const QString& successText)
{
    const auto enableStartButton = qScopeGuard([this] { convertBtn->setEnabled(true); });
    if (failure)
        showError(QStringLiteral("加密失败：") + messageOf(failure));
    else
        showInformation(successTitle, successText);
    statusField->setText(failure ? FAILED_TEXT : FINISHED_TEXT);
}
