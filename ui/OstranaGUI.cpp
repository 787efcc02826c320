#include "ui/OstranaGUI.h"

#include "config/ConversionDefaults.h"
#include "engine/File.h"
#include "engine/SameFileError.h"
#include "ui/DirectoryEncryptTask.h"
#include "ui/FileEncryptTask.h"
#include "ui/FilePaths.h"
#include "ui/PreferredSizeButton.h"
#include "ui/Application.h"
#include "ui/SourceChooser.h"
#include "ui/StandardOutput.h"
#include "ui/TextEncoder.h"
#include "ui/TextField.h"
#include "ui/VideoFileFilter.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace {

const QSize OUTER_SIZE(350, 400);
const QString READY_TEXT = QStringLiteral("准备就绪");
const QString BUSY_TEXT = QStringLiteral("转换中...");

bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    const auto identity = File::identityOf(a);
    return a == b || (identity && identity == File::identityOf(b));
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
    QMetaObject::invokeMethod(&application, [] { (new OstranaGUI)->show(); }, Qt::QueuedConnection);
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

    auto* fileButton = new PreferredSizeButton(QStringLiteral("选择单个视频文件"), preferredSize, panel);
    connect(fileButton, &QPushButton::clicked, this, [this] { selectSingleFile(); });
    auto* dirButton = new PreferredSizeButton(QStringLiteral("选择目录（批量加密）"), preferredSize, panel);
    connect(dirButton, &QPushButton::clicked, this, [this] { selectDirectory(); });

    const ConversionDefaults defaults = ConversionDefaults::load();
    auto* key = new TextField(defaults.keyText, panel);
    key->setObjectName(QStringLiteral("keyField"));
    key->setEchoMode(QLineEdit::Password);
    key->setColumns(20);
    keyField = key;

    auto* iv = new TextField(defaults.ivText, panel);
    iv->setObjectName(QStringLiteral("ivField"));
    iv->setColumns(20);
    ivField = iv;

    convertBtn = new PreferredSizeButton(QStringLiteral("开始转换"), preferredSize, panel);
    convertBtn->setObjectName(QStringLiteral("convertBtn"));
    connect(convertBtn, &QPushButton::clicked, this, [this] { startConversion(); });

    auto* status = new TextField(READY_TEXT, panel);
    status->setObjectName(QStringLiteral("statusField"));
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
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    // move() places the frame's top-left corner, so this centres the outer rectangle.
    move(available.x() + (available.width() - OUTER_SIZE.width()) / 2,
         available.y() + (available.height() - OUTER_SIZE.height()) / 2);
}

void OstranaGUI::fitOuterSizeToFrame()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame == appliedFrame_ || frame.width() < 0 || frame.height() < 0)
        return;
    appliedFrame_ = frame;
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
    std::fflush(nullptr);
    std::_Exit(0);
}

void OstranaGUI::showMessage(MessageKind kind, const QString& title, const QString& text)
{
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::Information,
                    title, text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText); // a file name may look like markup
    box.exec();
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
    showMessage(MessageKind::Information, QStringLiteral("选择成功"),
                prefix + FilePaths::nameOf(chosen));
}

void OstranaGUI::startConversion()
{
    const QString errorTitle = QStringLiteral("错误");
    if (!selectedFile && !selectedDir) {
        showMessage(MessageKind::Error, errorTitle, QStringLiteral("请先选择要加密的文件或目录！"));
        return;
    }

    std::vector<std::uint8_t> key = TextEncoder::toGbk(keyField->text());
    std::vector<std::uint8_t> iv = TextEncoder::toGbk(ivField->text());
    if (key.size() != 16) {
        showMessage(MessageKind::Error, errorTitle, QStringLiteral("密钥长度必须为16字节！"));
        return;
    }
    if (iv.size() != 16) {
        showMessage(MessageKind::Error, errorTitle, QStringLiteral("IV向量长度必须为16字节！"));
        return;
    }

    std::filesystem::path targetFile;
    if (selectedFile) {
        targetFile = Ostrana::getEncryptedFile(*selectedFile);
        // A ".kvz" source would be its own output; refuse before anything is touched.
        if (isSameFile(*selectedFile, targetFile)) {
            showMessage(MessageKind::Error, errorTitle, QString::fromUtf8(SameFileError::TEXT));
            return;
        }
    }

    convertBtn->setEnabled(false);
    statusField->setText(BUSY_TEXT);

    if (selectedFile)
        encryptFileAsync(*selectedFile, targetFile, std::move(key), std::move(iv));
    else
        traverseAndEncryptDir(*selectedDir, std::move(key), std::move(iv));
}

void OstranaGUI::encryptFileAsync(const std::filesystem::path& sourceFile,
                                  const std::filesystem::path& targetFile,
                                  std::vector<std::uint8_t> key, std::vector<std::uint8_t> iv)
{
    (new FileEncryptTask(this, sourceFile, targetFile, std::move(key), std::move(iv)))->execute();
}

void OstranaGUI::traverseAndEncryptDir(const std::filesystem::path& dir,
                                       std::vector<std::uint8_t> key, std::vector<std::uint8_t> iv)
{
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error)) {
        showMessage(MessageKind::Error, QStringLiteral("错误"), QStringLiteral("选择的不是有效目录！"));
        leaveBusyState();
        return;
    }

    // One level, in the file system's own order, hidden entries included.
    std::vector<std::filesystem::path> files;
    std::filesystem::directory_iterator it(dir, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error))
        files.push_back(it->path());
    if (error || files.empty()) {
        showMessage(MessageKind::Information, QStringLiteral("提示"), QStringLiteral("目录下无文件！"));
        leaveBusyState();
        return;
    }

    (new DirectoryEncryptTask(this, std::move(files), std::move(key), std::move(iv)))->execute();
}

void OstranaGUI::leaveBusyState()
{
    convertBtn->setEnabled(true);
    statusField->setText(READY_TEXT);
}

void OstranaGUI::completeConversion(const std::function<void()>& fetchOutcome,
                                    const QString& successTitle,
                                    const std::function<QString()>& successText)
{
    try {
        bool succeeded = false;
        QString failureMessage;
        try {
            fetchOutcome();
            succeeded = true;
        } catch (const std::exception& failure) {
            const char* message = failure.what();
            failureMessage = message != nullptr ? QString::fromUtf8(message) : QStringLiteral("null");
        } catch (...) {
            failureMessage = QStringLiteral("null");
        }

        if (succeeded) {
            showMessage(MessageKind::Information, successTitle, successText());
            statusField->setText(QStringLiteral("转换完成"));
        } else {
            showMessage(MessageKind::Error, QStringLiteral("错误"),
                        QStringLiteral("加密失败：") + failureMessage);
            statusField->setText(QStringLiteral("转换失败"));
        }
    } catch (...) {
        // A failure inside the handler itself is not reported; the button comes back anyway.
    }
    convertBtn->setEnabled(true);
}
