// Choosing what to convert: the video filter on its own, then the two choosers driven through
// the real widget-based QFileDialog and the real confirmation box, as a user would.

#include "tests/ui/ChooserUser.h"
#include "tests/ui/ModalDriver.h"
#include "tests/ui/OstranaGUITestAccess.h"
#include "tests/ui/WindowTestMain.h"
#include "ui/OstranaGUI.h"
#include "ui/VideoFileFilter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <algorithm>
#include <clocale>
#include <memory>
#include <optional>

using Access = OstranaGUITestAccess;

namespace {

const QString VIDEO_DESCRIPTION = QStringLiteral("视频文件 (mp4, avi, mov, mkv, flv, wmv, rmvb)");
const QString ALL_FILES = QStringLiteral("所有文件");

const QString MARKUP_NAME = QStringLiteral("<h1>big<img src=x>.mp4");

bool makeFile(const QString& path, qint64 size = 1)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// Makes the entries (folders end in a slash) in `root`, where the next chooser then opens.
bool startIn(const QTemporaryDir& root, const QStringList& entries)
{
    return QDir::setCurrent(root.path()) &&
           std::all_of(entries.begin(), entries.end(), [](const QString& entry) {
               return QDir().mkpath(QFileInfo(entry).path()) &&
                      (entry.endsWith(u'/') || makeFile(entry));
           });
}

// What a file dialog looked like while it was open.
struct DialogView {
    bool seen = false;
    QString title;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    bool showDirsOnly = false;
    QString nameFilter;               // the selected file type
    QStringList nameFilters;          // every file type offered
    QStringList namesUnderVideo;      // entries listed with the video type selected
    QStringList namesUnderAll;        // entries listed after switching to the accept-all type
    QStringList namesUnderVideoAgain; // and after switching back
};

// The names that the dialog lists, from top to bottom.
QStringList listedNames(QFileDialog* dialog)
{
    const auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    return names;
}

// The same once all of `awaited` are there, for the listing arrives in parts from another thread.
// If the wait gives up, the caller's comparison reports what was there.
QStringList listedNames(QFileDialog* dialog, const QStringList& awaited)
{
    const auto isListed = [&](const QString& name) { return listedNames(dialog).contains(name); };
    (void)QTest::qWaitFor([&] { return std::all_of(awaited.begin(), awaited.end(), isListed); });
    return listedNames(dialog);
}

// Switches the file type as a user does: the arrow keys on the dialog's combo box.
void chooseFileType(QFileDialog* dialog, const QString& label)
{
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (combo == nullptr)
        return;
    const int target = combo->findText(label);
    for (int step = 0; target >= 0 && combo->currentIndex() != target && step < combo->count();
         ++step)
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
        QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    if (dialog->isVisible())
        dialog->reject();
}

// Opens a chooser, lets `use` work it and cancels it, whether or not the checks in `use` held.
void inChooser(OstranaGUI& window, void (OstranaGUI::*choose)(),
               const std::function<void(QFileDialog*)>& use)
{
    ModalDriver::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        use(dialog);
        dialog->reject();
    });
    (window.*choose)();
}

QVariantMap valuesIn(const QString& settingsFile)
{
    const QSettings settings(settingsFile, QSettings::NativeFormat);
    QVariantMap values;
    for (const QString& key : settings.allKeys())
        values[key] = settings.value(key);
    return values;
}

// Clicks away any message box while it exists, remembering whether one came.
class MessageGuard {
public:
    MessageGuard()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                lastText = box->text();
                box->buttons().constFirst()->click();
            }
        });
        timer.start();
    }
    std::optional<QString> seen() const { return lastText; }

private:
    QTimer timer;
    std::optional<QString> lastText;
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
    void approvalGivesWhatIsShown_data();
    void approvalGivesWhatIsShown();
    void choosersChangeNothingOnDisk_data();
    void choosersChangeNothingOnDisk();
    void rootDirectoryHasNoName();
    void sameFileTwiceConfirmsTwice_data();
    void sameFileTwiceConfirmsTwice();
    void choosersOwnMessagesArePlainText();
    void everyClickStartsAfresh();
    void listIsInTheOrderUsersExpect_data();
    void listIsInTheOrderUsersExpect();
    void toolkitLabelsAreChinese();
    void sharedSettingsStayAsTheyWere_data();
    void sharedSettingsStayAsTheyWere();

private:
    const QLocale programLocale;
    const QString programDirectory = QDir::currentPath();
    QTemporaryDir media;
    QString subfolder; // a subdirectory of media
};

void ChooseSourceTest::initTestCase()
{
    QVERIFY(media.isValid());
    QDir root(media.path());
    // Directories pass whatever their names look like.
    QVERIFY(root.mkpath(QStringLiteral("批量/notes.txt")));
    subfolder = root.filePath(QStringLiteral("批量"));
    for (const char* name : {"clip.MP4", "a.Mkv", "b.rmvb", "c.tar.mp4", ".mp4", "a.txt", "mp4",
                             "c.", "a.mp4.bak", "old.kvz", "notes.txt", "CLIP.AVI", "X.MKV"})
        QVERIFY(makeFile(root.filePath(QString::fromUtf8(name))));
    QVERIFY(makeFile(root.filePath(QStringLiteral("d.M\u212AV"))));
    QVERIFY(makeFile(root.filePath(MARKUP_NAME)));
}

void ChooseSourceTest::cleanup()
{
    QDir::setCurrent(programDirectory);
    QLocale::setDefault(programLocale);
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
    const QFileInfo entry(QDir(media.path()).filePath(name));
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
        const QFileInfo entry(QDir(media.path()).filePath(QString::fromUtf8(name)));
        QVERIFY2(filter.accept(entry), name);
    }
    QVERIFY(!filter.accept(QFileInfo(QDir(media.path()).filePath(QStringLiteral("a.txt")))));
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

    // Hidden entries (".mp4") are not listed by the dialog under either type.
    const QStringList videos = {QStringLiteral("CLIP.AVI"),   QStringLiteral("X.MKV"),
                                QStringLiteral("a.Mkv"),      QStringLiteral("b.rmvb"),
                                QStringLiteral("c.tar.mp4"),  QStringLiteral("clip.MP4"),
                                QStringLiteral("d.M\u212AV"), QStringLiteral("批量")};
    const QStringList others = {"a.txt", "notes.txt", "mp4", "c.", "a.mp4.bak", "old.kvz"};

    // Opened twice: the second dialog starts over with the video type, even though the first
    // was left with the accept-all type selected.
    for (int round = 0; round < 2; ++round) {
        DialogView view;
        ModalDriver::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
            recordDialog(dialog, view);
            dialog->setDirectory(media.path());
            view.namesUnderVideo = listedNames(dialog, videos);
            chooseFileType(dialog, ALL_FILES);
            view.namesUnderAll = listedNames(dialog, videos + others);
            chooseFileType(dialog, VIDEO_DESCRIPTION);
            view.namesUnderVideoAgain = listedNames(dialog, videos);
            if (round == 0)
                chooseFileType(dialog, ALL_FILES);
            dialog->reject();
        });
        MessageGuard noMessage;
        window.selectSingleFile();

        QVERIFY(view.seen);
        QCOMPARE(view.title, QStringLiteral("选择要加密的视频文件"));
        QCOMPARE(view.fileMode, QFileDialog::ExistingFile);
        QVERIFY2(view.nameFilter.startsWith(VIDEO_DESCRIPTION), qPrintable(view.nameFilter));
        QCOMPARE(view.nameFilters.size(), 2);
        QVERIFY2(view.nameFilters.at(1).startsWith(ALL_FILES), qPrintable(view.nameFilters.at(1)));

        for (const QString& name : videos) {
            QVERIFY2(view.namesUnderVideo.contains(name), qPrintable(name));
            QVERIFY2(view.namesUnderAll.contains(name), qPrintable(name));
            QVERIFY2(view.namesUnderVideoAgain.contains(name), qPrintable(name));
        }
        for (const QString& name : others) {
            QVERIFY2(!view.namesUnderVideo.contains(name), qPrintable(name));
            QVERIFY2(view.namesUnderAll.contains(name), qPrintable(name));
            QVERIFY2(!view.namesUnderVideoAgain.contains(name), qPrintable(name));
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
    QVERIFY(QDir::setCurrent(media.path()));
    const QString notes = QDir(media.path()).filePath(QStringLiteral("notes.txt"));

    // A file the video type hides, chosen after switching to the accept-all type.
    std::shared_ptr<ModalDriver::Message> message;
    ModalDriver::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        chooseFileType(dialog, ALL_FILES);
        listedNames(dialog, {QStringLiteral("notes.txt")});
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
        ChooserUser(dialog).perform("click 批量");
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
             QDir(subfolder).canonicalPath());

    // Cancelling either chooser leaves the directory chosen and says nothing.
    MessageGuard noMessage;
    for (auto choose : {&OstranaGUI::selectSingleFile, &OstranaGUI::selectDirectory}) {
        bool opened = false;
        ModalDriver::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
            opened = true;
            ChooserUser(dialog).perform("type notes.txt");
            dialog->reject();
        });
        (window.*choose)();
        QVERIFY(opened);
    }
    QVERIFY(!noMessage.seen());
    QVERIFY(!Access::selectedFile(window));
    QCOMPARE(QDir(QString::fromStdString(Access::selectedDir(window)->string())).canonicalPath(),
             QDir(subfolder).canonicalPath());
}

void ChooseSourceTest::approvalGivesWhatIsShown_data()
{
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("highlighted");
    QTest::addColumn<QString>("chosen"); // empty: the chooser stays open

    const char* const nested = "课程/课程/课程/";
    const struct {
        bool directory;
        const char *entries, *steps, *highlighted, *chosen;
    } cases[] = {
        {true, nested, "open 课程", "", "课程"},
        {true, "x.mp4/x.mp4", "open x.mp4", "", "x.mp4"},
        {true, "~/", "open ~", "", "~"},
        {true, nested, "slip 课程", "", "课程"},
        {true, nested, "click 课程, key Return", "", "课程"},
        {true, nested, "open 课程, click 课程", "课程", "课程/课程"},
        {true, "a/a/b/", "open a, click a, type a/b/", "", "a/a/b"},
        {true, nested, "open 课程, click 课程, reenter", "", "课程"},
        {true, nested, "open 课程, open 课程, click 课程, press toParentButton", "", "课程"},
        {true, nested, "open 课程, open 课程, click 课程, key Backspace", "", "课程"},
        {true, "a/b/", "open a, open b, type missing, press toParentButton", "", "a"},
        {true, nested, "open 课程, press backButton, press forwardButton", "", "课程"},
        {true, "a/b/", "open a, type .., key Return, press backButton", "", "a"},
        {false, "x.mp4/x.mp4", "open x.mp4, click x.mp4", "x.mp4", "x.mp4/x.mp4"},
        {false, "d/a.mp4", "open d, click a.mp4, press backButton, press forwardButton", "", ""},
        {false, "a.mp4 b.mp4", R"(type "a.mp4" "b.mp4")", "a.mp4 b.mp4", ""},
        {false, "a.mp4 bb.mp4", R"(type "a.mp4" "bb.mp4")", "a.mp4 bb.mp4", ""},
    };
    for (const auto& c : cases)
        QTest::newRow(c.steps) << c.directory << c.entries << c.steps << c.highlighted << c.chosen;
}

void ChooseSourceTest::approvalGivesWhatIsShown()
{
    QFETCH(bool, directory);
    QFETCH(QString, entries);
    QFETCH(QString, steps);
    QFETCH(QString, highlighted);
    QFETCH(QString, chosen);
    const QTemporaryDir root;
    QVERIFY(startIn(root, entries.split(u' ')));

    OstranaGUI window;
    const MessageGuard message;
    QString wasHighlighted;
    bool stayedOpen = false;
    ModalDriver::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        ChooserUser user(dialog);
        user.perform(steps);
        wasHighlighted = user.highlighted();
        pressOpen(dialog);
        stayedOpen = dialog->result() != QDialog::Accepted;
    });
    directory ? window.selectDirectory() : window.selectSingleFile();

    QCOMPARE(stayedOpen, chosen.isEmpty());
    const auto stored = directory ? Access::selectedDir(window) : Access::selectedFile(window);
    QCOMPARE(stored.has_value(), !stayedOpen);
    if (stored) {
        QCOMPARE(QString::fromStdString(stored->string()), QDir::current().filePath(chosen));
        QCOMPARE(message.seen().value_or(QString()).section(u'：', 1), chosen.section(u'/', -1));
    }
    QCOMPARE(wasHighlighted, highlighted);
}

void ChooseSourceTest::choosersChangeNothingOnDisk_data()
{
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QString>("steps");
    for (const bool directory : {false, true}) {
        const char* const chooser = directory ? "directory" : "file";
        QTest::addRow("%s: delete", chooser) << directory << "click a.mp4, key Del";
        QTest::addRow("%s: rename", chooser) << directory << "click a.mp4, key F2, key B, key Tab";
        QTest::addRow("%s: create", chooser) << directory << "press newFolderButton";
    }
}

void ChooseSourceTest::choosersChangeNothingOnDisk()
{
    QFETCH(bool, directory);
    QFETCH(QString, steps);
    const QTemporaryDir root;
    QVERIFY(startIn(root, {directory ? "a.mp4/" : "a.mp4"}));

    OstranaGUI window;
    const MessageGuard saysYes;
    inChooser(window, directory ? &OstranaGUI::selectDirectory : &OstranaGUI::selectSingleFile,
              [&](QFileDialog* dialog) { ChooserUser(dialog).perform(steps); });
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"a.mp4"});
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
        pressOpen(dialog);
    });
    window.selectDirectory();
    QVERIFY(message && message->seen);
    QCOMPARE(message->title, QStringLiteral("选择成功"));
    QCOMPARE(message->text, QStringLiteral("已选择目录："));
    QVERIFY(Access::selectedDir(window).has_value());
    QCOMPARE(QString::fromStdString(Access::selectedDir(window)->string()), QStringLiteral("/"));
}

void ChooseSourceTest::sameFileTwiceConfirmsTwice_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ordinary name") << QStringLiteral("clip.MP4");
    QTest::newRow("name that looks like markup") << MARKUP_NAME;
}

void ChooseSourceTest::sameFileTwiceConfirmsTwice()
{
    QFETCH(QString, name);
    OstranaGUI window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString clip = media.filePath(name);

    for (int round = 0; round < 2; ++round) {
        std::shared_ptr<ModalDriver::Message> message;
        ModalDriver::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setDirectory(media.path());
            typeAndAccept(dialog, clip, message);
        });
        window.selectSingleFile();
        QVERIFY2(message && message->seen, qPrintable(QString::number(round)));
        QCOMPARE(message->text, QStringLiteral("已选择文件：") + name);
        QCOMPARE(QString::fromStdString(Access::selectedFile(window)->string()), clip);
    }
}

void ChooseSourceTest::choosersOwnMessagesArePlainText()
{
    OstranaGUI window;
    const QString missing = QStringLiteral("<h1>gone.mp4");
    std::shared_ptr<ModalDriver::Message> message;
    inChooser(window, &OstranaGUI::selectSingleFile,
              [&](QFileDialog* dialog) { typeAndAccept(dialog, missing, message); });
    QVERIFY(message && message->seen);
    QVERIFY2(message->text.contains(missing), qPrintable(message->text));
}

void ChooseSourceTest::everyClickStartsAfresh()
{
    OstranaGUI window;
    ModalDriver::onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        ModalDriver::acknowledgeNextMessage();
        dialog->setDirectory(subfolder);
        pressOpen(dialog);
    });
    window.selectDirectory();
    QVERIFY(Access::selectedDir(window));

    for (auto choose : {&OstranaGUI::selectSingleFile, &OstranaGUI::selectDirectory}) {
        inChooser(window, choose, [&](QFileDialog* dialog) {
            QCOMPARE(dialog->directory().path(), QDir::currentPath());
            QCOMPARE(dialog->history(), QStringList{QDir::currentPath()});
            dialog->setDirectory(media.path());
        });
    }
}

void ChooseSourceTest::listIsInTheOrderUsersExpect_data()
{
    QTest::addColumn<int>("column"); // the heading clicked; -1 for none
    QTest::addColumn<QString>("order");
    QTest::newRow("as opened") << -1 << "adir zdir Ep1.mp4 ep2.mp4 ep10.mp4";
    QTest::newRow("by size") << 1 << "adir zdir ep2.mp4 ep10.mp4 Ep1.mp4";
    QTest::newRow("by date") << 3 << "ep10.mp4 Ep1.mp4 ep2.mp4 adir zdir";
}

void ChooseSourceTest::listIsInTheOrderUsersExpect()
{
    QFETCH(int, column);
    QFETCH(QString, order);
    const QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("adir")));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("zdir")));
    // Sizes and months whose texts sort otherwise than their values.
    const struct {
        const char* name;
        qint64 size;
        int month;
    } files[] = {{"Ep1.mp4", 1 << 20, 10}, {"ep2.mp4", 900, 11}, {"ep10.mp4", 20000, 9}};
    for (const auto& entry : files) {
        QFile file(folder.filePath(entry.name));
        QVERIFY(makeFile(file.fileName(), entry.size) && file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDate(2020, entry.month, 5).startOfDay(),
                                 QFile::FileModificationTime));
    }

    OstranaGUI window;
    inChooser(window, &OstranaGUI::selectSingleFile, [&](QFileDialog* dialog) {
        dialog->setDirectory(folder.path());
        listedNames(dialog, order.split(u' '));
        if (column >= 0)
            dialog->findChild<QTreeView*>(QStringLiteral("treeView"))
                ->sortByColumn(column, Qt::AscendingOrder);
        QTRY_COMPARE(listedNames(dialog).join(u' '), order);
    });
}

void ChooseSourceTest::toolkitLabelsAreChinese()
{
    OstranaGUI window;
    const auto message = ModalDriver::acknowledgeNextMessage();
    window.startConversion();
    QVERIFY2(message->buttonText.startsWith(QStringLiteral("确定")),
             qPrintable(message->buttonText));

    inChooser(window, &OstranaGUI::selectSingleFile, [](QFileDialog* dialog) {
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        for (const QPushButton* button : dialog->findChildren<QPushButton*>())
            texts << button->text();
        QVERIFY(!texts.isEmpty());
        for (const QString& text : texts)
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\p{Han}"))),
                     qPrintable(text));
    });
}

void ChooseSourceTest::sharedSettingsStayAsTheyWere_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::newRow("none yet") << QVariantMap();
    QTest::newRow("another program's")
        << QVariantMap{{"FileDialog/history", QStringList{"file:///usr", "file:///etc"}},
                       {"FileDialog/lastVisited", "file:///usr"},
                       {"FileDialog/viewMode", "List"},
                       {"Colours/custom", "red"}};
}

// The Windows registry is a store that Qt cannot be steered away from; a file plays its part.
void ChooseSourceTest::sharedSettingsStayAsTheyWere()
{
    QFETCH(QVariantMap, values);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       media.filePath(QTest::currentDataTag()));
    QSettings shared(QSettings::UserScope, QStringLiteral("QtProject"));
    for (const QString& key : values.keys())
        shared.setValue(key, values[key]);
    shared.sync();

    OstranaGUI window;
    QByteArray savedByTheDialog;
    inChooser(window, &OstranaGUI::selectSingleFile, [&](QFileDialog* dialog) {
        QCOMPARE(dialog->history(), QStringList{QDir::currentPath()});
        dialog->setDirectory(subfolder);
        dialog->setHistory({media.path()});
        dialog->setSidebarUrls({QUrl::fromLocalFile(subfolder)});
        connect(dialog, &QObject::destroyed, [&] {
            QFile file(shared.fileName());
            QVERIFY(file.open(QIODevice::ReadOnly));
            savedByTheDialog = file.readAll();
        });
    });
    // Not even for a moment: what is deleted from a store can linger in it.
    QVERIFY2(!savedByTheDialog.contains(media.path().toUtf8()), savedByTheDialog);
    QCOMPARE(valuesIn(shared.fileName()), values);
}

int main(int argc, char** argv)
{
    return windowTestMain<ChooseSourceTest>(argc, argv);
}

#include "ChooseSourceTest.moc"
