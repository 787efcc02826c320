// Choosing what to convert: the video filter on its own, then the two choosers driven through
// the real widget-based QFileDialog and the real confirmation box, as a user would.

#include "tests/ui/ModalDriver.h"
#include "ui/OstranaGUI.h"
#include "tests/ui/OstranaGUITestAccess.h"
#include "ui/VideoFileFilter.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <memory>
#include <optional>

using Access = OstranaGUITestAccess;

namespace {

const QString VIDEO_DESCRIPTION = QStringLiteral("视频文件 (mp4, avi, mov, mkv, flv, wmv, rmvb)");
const QString ALL_FILES = QStringLiteral("所有文件");

bool makeFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// What a file dialog looked like while it was open.
struct DialogView {
    bool seen = false;
    QString title;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    bool showDirsOnly = false;
    QString nameFilter;          // the selected file type
    QStringList nameFilters;     // every file type offered
    QStringList namesUnderVideo; // entries listed with the video type selected
    QStringList namesUnderAll;   // entries listed after switching to the accept-all type
    QStringList namesUnderVideoAgain; // and after switching back
};

// The names the dialog's view lists in `directory`, once `expected` is among them (or after
// the wait gave up, so that the caller's comparison reports what was there).
QStringList listedNames(QFileDialog* dialog, const QString& directory, const QString& expected)
{
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    auto* source = dialog->findChild<QFileSystemModel*>();
    QAbstractProxyModel* proxy = dialog->proxyModel();
    if (view == nullptr || source == nullptr)
        return {QStringLiteral("<no list view or model>")};
    auto names = [&] {
        const QModelIndex sourceRoot = source->index(directory);
        const QModelIndex root = proxy != nullptr ? proxy->mapFromSource(sourceRoot) : sourceRoot;
        const QAbstractItemModel* model = proxy != nullptr ? static_cast<QAbstractItemModel*>(proxy)
                                                           : source;
        QStringList result;
        for (int row = 0; row < model->rowCount(root); ++row)
            result << model->index(row, 0, root).data().toString();
        result.sort();
        return result;
    };
    (void)QTest::qWaitFor([&] { return names().contains(expected); }, 5000);
    // Let the file system model deliver the rest of the listing.
    QTest::qWait(50);
    return names();
}

// Switches the file type as a user does: the arrow keys on the dialog's combo box.
void chooseFileType(QFileDialog* dialog, const QString& label)
{
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (combo == nullptr)
        return;
    const int target = combo->findText(label);
    for (int step = 0; target >= 0 && combo->currentIndex() != target && step < combo->count(); ++step)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

void recordDialog(QFileDialog* dialog, DialogView& view)
{
    view.seen = true;
    view.title = dialog->windowTitle();
    view.fileMode = dialog->fileMode();
    view.showDirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
    view.nameFilter = dialog->selectedNameFilter();
    view.nameFilters = dialog->nameFilters();
}

// Chooses `path` by typing it into the dialog's name field and pressing Return; the
// confirmation box that follows is recorded into `message` and acknowledged.
void typeAndAccept(QFileDialog* dialog, const QString& path,
                   std::shared_ptr<ModalDriver::Message>& message)
{
    message = ModalDriver::acknowledgeNextMessage();
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (edit == nullptr) {
        dialog->reject();
        return;
    }
    edit->setText(path);
    QTest::keyClick(edit, Qt::Key_Return);
    // Should the dialog refuse the name, it must not stay open and block the test.
    if (dialog->isVisible())
        dialog->reject();
}

// Presses the dialog's accepting button ("Open" or "Choose"); a dialog that refuses the
// selection is cancelled so that it cannot block the test.
void pressOpen(QFileDialog* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (buttons != nullptr && buttons->button(QDialogButtonBox::Open) != nullptr)
        buttons->button(QDialogButtonBox::Open)->click();
    if (dialog->isVisible())
        dialog->reject();
}

// Clicks away any message box while it exists, remembering whether one came.
class UnexpectedMessageGuard {
public:
    UnexpectedMessageGuard()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen_ = box->text();
                box->buttons().constFirst()->click();
            }
        });
        timer_.start();
    }
    std::optional<QString> seen() const { return seen_; }

private:
    QTimer timer_;
    std::optional<QString> seen_;
};

} // namespace

class ChooseSourceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void filterAcceptsVideosAndDirectories_data();
    void filterAcceptsVideosAndDirectories();
    void filterIgnoresTheUserLocale();
    void filterDescription();

    void fileDialogOffersVideoTypeAndAllFiles();
    void choicesReplaceEachOther();
    void rootDirectoryHasNoName();
    void sameFileTwiceConfirmsTwice();

private:
    QTemporaryDir dir_;
    QString sub_; // a subdirectory of dir_
};

void ChooseSourceTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    QDir root(dir_.path());
    // Directories pass whatever their names look like.
    QVERIFY(root.mkpath(QStringLiteral("批量/notes.txt")));
    sub_ = root.filePath(QStringLiteral("批量"));
    for (const char* name : {"clip.MP4", "a.Mkv", "b.rmvb", "c.tar.mp4", ".mp4", "a.txt", "mp4",
                             "c.", "a.mp4.bak", "old.kvz", "notes.txt", "CLIP.AVI", "X.MKV"})
        QVERIFY(makeFile(root.filePath(QString::fromUtf8(name))));
    QVERIFY(makeFile(root.filePath(QStringLiteral("d.M\u212AV"))));
}

void ChooseSourceTest::cleanup()
{
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C.UTF-8");
}

void ChooseSourceTest::filterAcceptsVideosAndDirectories_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("upper-case mp4") << QStringLiteral("clip.MP4") << true;
    QTest::newRow("mixed-case mkv") << QStringLiteral("a.Mkv") << true;
    QTest::newRow("rmvb") << QStringLiteral("b.rmvb") << true;
    QTest::newRow("last extension counts") << QStringLiteral("c.tar.mp4") << true;
    QTest::newRow("name is only the extension") << QStringLiteral(".mp4") << true;
    QTest::newRow("Kelvin sign lower-cases to k") << QStringLiteral("d.M\u212AV") << true;
    QTest::newRow("directory with a text name") << QStringLiteral("批量/notes.txt") << true;
    QTest::newRow("directory with a dotless name") << QStringLiteral("批量") << true;
    QTest::newRow("text file") << QStringLiteral("a.txt") << false;
    QTest::newRow("extension without a dot") << QStringLiteral("mp4") << false;
    QTest::newRow("empty extension") << QStringLiteral("c.") << false;
    QTest::newRow("video extension not last") << QStringLiteral("a.mp4.bak") << false;
    QTest::newRow("encrypted output") << QStringLiteral("old.kvz") << false;
}

void ChooseSourceTest::filterAcceptsVideosAndDirectories()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    OstranaGUI window;
    VideoFileFilter filter(&window);
    const QFileInfo entry(QDir(dir_.path()).filePath(name));
    QVERIFY2(entry.exists(), qPrintable(entry.filePath()));
    QCOMPARE(filter.accept(entry), accepted);
}

void ChooseSourceTest::filterIgnoresTheUserLocale()
{
    // Under Turkish rules a capital I lower-cases to a dotless ı, which would turn "AVI" and
    // "MKV"'s neighbours into unknown extensions if the filter followed the user's locale.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    std::setlocale(LC_ALL, "tr_TR.UTF-8"); // not installed everywhere; QLocale is enough then
    QCOMPARE(QLocale().toLower(QStringLiteral("I")), QStringLiteral("\u0131"));

    OstranaGUI window;
    VideoFileFilter filter(&window);
    for (const char* name : {"CLIP.AVI", "X.MKV", "clip.MP4"}) {
        const QFileInfo entry(QDir(dir_.path()).filePath(QString::fromUtf8(name)));
        QVERIFY2(filter.accept(entry), name);
    }
    QVERIFY(!filter.accept(QFileInfo(QDir(dir_.path()).filePath(QStringLiteral("a.txt")))));
}

void ChooseSourceTest::filterDescription()
{
    OstranaGUI window;
    QCOMPARE(VideoFileFilter(&window).getDescription(), VIDEO_DESCRIPTION);
}

void ChooseSourceTest::fileDialogOffersVideoTypeAndAllFiles()
{
    OstranaGUI window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Opened twice: the second dialog starts over with the video type, even though the first
    // was left with the accept-all type selected.
    for (int round = 0; round < 2; ++round) {
        DialogView view;
        ModalDriver::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
            recordDialog(dialog, view);
            dialog->setDirectory(dir_.path());
            view.namesUnderVideo = listedNames(dialog, dir_.path(), QStringLiteral("clip.MP4"));
            chooseFileType(dialog, ALL_FILES);
            view.namesUnderAll = listedNames(dialog, dir_.path(), QStringLiteral("a.txt"));
            chooseFileType(dialog, VIDEO_DESCRIPTION);
            view.namesUnderVideoAgain = listedNames(dialog, dir_.path(), QStringLiteral("clip.MP4"));
            if (round == 0)
                chooseFileType(dialog, ALL_FILES);
            dialog->reject();
        });
        UnexpectedMessageGuard noMessage;
        window.selectSingleFile();

        QVERIFY(view.seen);
        QCOMPARE(view.title, QStringLiteral("选择要加密的视频文件"));
        QCOMPARE(view.fileMode, QFileDialog::ExistingFile);
        QVERIFY2(view.nameFilter.startsWith(VIDEO_DESCRIPTION), qPrintable(view.nameFilter));
        QCOMPARE(view.nameFilters.size(), 2);
        QVERIFY2(view.nameFilters.at(1).startsWith(ALL_FILES), qPrintable(view.nameFilters.at(1)));

        // Hidden entries (".mp4") are not listed by the dialog under either type.
        const QStringList videos = {QStringLiteral("CLIP.AVI"),  QStringLiteral("X.MKV"),
                                    QStringLiteral("a.Mkv"),     QStringLiteral("b.rmvb"),
                                    QStringLiteral("c.tar.mp4"), QStringLiteral("clip.MP4"),
                                    QStringLiteral("d.M\u212AV"), QStringLiteral("批量")};
        for (const QString& name : videos) {
            QVERIFY2(view.namesUnderVideo.contains(name), qPrintable(name));
            QVERIFY2(view.namesUnderAll.contains(name), qPrintable(name));
            QVERIFY2(view.namesUnderVideoAgain.contains(name), qPrintable(name));
        }
        for (const char* name : {"a.txt", "notes.txt", "mp4", "c.", "a.mp4.bak", "old.kvz"}) {
            QVERIFY2(!view.namesUnderVideo.contains(QString::fromUtf8(name)), name);
            QVERIFY2(view.namesUnderAll.contains(QString::fromUtf8(name)), name);
            QVERIFY2(!view.namesUnderVideoAgain.contains(QString::fromUtf8(name)), name);
        }

        QVERIFY(!noMessage.seen());
        QVERIFY(!Access::selectedFile(window) && !Access::selectedDir(window));
    }
}

void ChooseSourceTest::choicesReplaceEachOther()
{
    OstranaGUI window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString notes = QDir(dir_.path()).filePath(QStringLiteral("notes.txt"));

    // A file the video type hides, chosen after switching to the accept-all type.
    std::shared_ptr<ModalDriver::Message> message;
    ModalDriver::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->setDirectory(dir_.path());
        chooseFileType(dialog, ALL_FILES);
        listedNames(dialog, dir_.path(), QStringLiteral("notes.txt"));
        typeAndAccept(dialog, notes, message);
    });
    window.selectSingleFile();
    QVERIFY(message && message->seen);
    QCOMPARE(message->title, QStringLiteral("选择成功"));
    QCOMPARE(message->text, QStringLiteral("已选择文件：notes.txt"));
    QCOMPARE(message->icon, QMessageBox::Information);
    QCOMPARE(message->buttons, 1);
    QVERIFY(Access::selectedFile(window).has_value());
    QCOMPARE(QString::fromStdString(Access::selectedFile(window)->string()), notes);
    QVERIFY(!Access::selectedDir(window));

    // A directory replaces the file.
    message.reset();
    DialogView view;
    ModalDriver::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        recordDialog(dialog, view);
        message = ModalDriver::acknowledgeNextMessage();
        dialog->selectFile(sub_);
        pressOpen(dialog);
    });
    window.selectDirectory();
    QVERIFY(view.seen);
    QCOMPARE(view.title, QStringLiteral("选择要批量加密的目录"));
    QCOMPARE(view.fileMode, QFileDialog::Directory);
    QVERIFY(view.showDirsOnly);
    QVERIFY(message && message->seen);
    QCOMPARE(message->title, QStringLiteral("选择成功"));
    QCOMPARE(message->text, QStringLiteral("已选择目录：批量"));
    QCOMPARE(message->icon, QMessageBox::Information);
    QCOMPARE(message->buttons, 1);
    QVERIFY(!Access::selectedFile(window));
    QVERIFY(Access::selectedDir(window).has_value());
    QCOMPARE(QDir(QString::fromStdString(Access::selectedDir(window)->string())).canonicalPath(),
             QDir(sub_).canonicalPath());

    // Cancelling either chooser leaves the directory chosen and says nothing.
    UnexpectedMessageGuard noMessage;
    for (auto choose : {&OstranaGUI::selectSingleFile, &OstranaGUI::selectDirectory}) {
        bool opened = false;
        ModalDriver::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
            opened = true;
            dialog->selectFile(notes);
            dialog->reject();
        });
        (window.*choose)();
        QVERIFY(opened);
    }
    QVERIFY(!noMessage.seen());
    QVERIFY(!Access::selectedFile(window));
    QCOMPARE(QDir(QString::fromStdString(Access::selectedDir(window)->string())).canonicalPath(),
             QDir(sub_).canonicalPath());
}

void ChooseSourceTest::rootDirectoryHasNoName()
{
    OstranaGUI window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    std::shared_ptr<ModalDriver::Message> message;
    ModalDriver::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        message = ModalDriver::acknowledgeNextMessage();
        dialog->setDirectory(QStringLiteral("/"));
        dialog->selectFile(QStringLiteral("/"));
        pressOpen(dialog);
    });
    window.selectDirectory();
    QVERIFY(message && message->seen);
    QCOMPARE(message->title, QStringLiteral("选择成功"));
    QCOMPARE(message->text, QStringLiteral("已选择目录："));
    QVERIFY(Access::selectedDir(window).has_value());
    QCOMPARE(QString::fromStdString(Access::selectedDir(window)->string()), QStringLiteral("/"));
}

void ChooseSourceTest::sameFileTwiceConfirmsTwice()
{
    OstranaGUI window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString clip = QDir(dir_.path()).filePath(QStringLiteral("clip.MP4"));

    for (int round = 0; round < 2; ++round) {
        std::shared_ptr<ModalDriver::Message> message;
        ModalDriver::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(dir_.path());
            typeAndAccept(dialog, clip, message);
        });
        window.selectSingleFile();
        QVERIFY2(message && message->seen, qPrintable(QString::number(round)));
        QCOMPARE(message->text, QStringLiteral("已选择文件：clip.MP4"));
        QCOMPARE(QString::fromStdString(Access::selectedFile(window)->string()), clip);
    }
}

QTEST_MAIN(ChooseSourceTest)
#include "ChooseSourceTest.moc"
