// The main window as built: frame, layout, prefilled fields, and what each button starts.
// Runs in-process on the offscreen platform, which gives a top-level window a thin frame of
// its own: the outer size must be 350 x 400 with the inside shrunk by that frame.

#include "tests/ui/ModalDriver.h"
#include "tests/ui/OstranaGUITestAccess.h"
#include "tests/ui/WindowTestMain.h"
#include "ui/OstranaGUI.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using Access = OstranaGUITestAccess;

namespace {

QString settingsPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ostrana.ini");
}

void removeSettings()
{
    QFile::remove(settingsPath());
}

// The title of the next file dialog, which is then cancelled as a user would.
std::shared_ptr<QString> cancelNextFileDialog()
{
    auto title = std::make_shared<QString>();
    ModalDriver::onNextModal<QFileDialog>([title](QFileDialog* dialog) {
        *title = dialog->windowTitle();
        dialog->reject();
    });
    return title;
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { removeSettings(); }
    void cleanup() { removeSettings(); }

    void frameIsFixedCentredAndTitled();
    void layoutHoldsTheControlsInOrder();
    void fieldsAndStatusStartAsConfigured();
    void defaultsComeFromSettingsBesideTheProgram_data();
    void defaultsComeFromSettingsBesideTheProgram();
    void eachButtonStartsItsOperation();
};

void WindowTest::frameIsFixedCentredAndTitled()
{
    OstranaGUI window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("Ostrana"));
    QCOMPARE(window.frameGeometry().size(), QSize(350, 400));
    const QSize inner = window.geometry().size();
    QCOMPARE(window.size(), inner);
    QCOMPARE(window.minimumSize(), inner);
    QCOMPARE(window.maximumSize(), inner);

    const QRect available = window.screen()->availableGeometry();
    QCOMPARE(window.frameGeometry().topLeft(),
             QPoint(available.x() + (available.width() - 350) / 2,
                    available.y() + (available.height() - 400) / 2));
}

void WindowTest::layoutHoldsTheControlsInOrder()
{
    OstranaGUI window;
    QWidget* panel = window.centralWidget();
    QVERIFY(panel != nullptr);
    auto* layout = qobject_cast<QVBoxLayout*>(panel->layout());
    QVERIFY(layout != nullptr);
    QCOMPARE(layout->contentsMargins(), QMargins(40, 20, 40, 20));

    // What each row must be: a button or label with its text, one of the window's fields, or a
    // vertical strut of the given height.
    enum Kind { Button, Label, Field, Strut };
    struct Row {
        Kind kind;
        QString text;
        QWidget* field;
        int height;
    };
    const QList<Row> rows = {
        {Button, QStringLiteral("选择单个视频文件"), nullptr, 0},
        {Strut, {}, nullptr, 10},
        {Button, QStringLiteral("选择目录（批量加密）"), nullptr, 0},
        {Strut, {}, nullptr, 20},
        {Label, QStringLiteral("密钥 (16字节):"), nullptr, 0},
        {Field, {}, Access::keyField(window), 0},
        {Strut, {}, nullptr, 10},
        {Label, QStringLiteral("IV向量 (16字节):"), nullptr, 0},
        {Field, {}, Access::ivField(window), 0},
        {Strut, {}, nullptr, 20},
        {Field, {}, Access::convertBtn(window), 0},
        {Strut, {}, nullptr, 10},
        {Field, {}, Access::statusField(window), 0},
    };
    QCOMPARE(layout->count(), rows.size());

    for (int i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        QLayoutItem* item = layout->itemAt(i);
        const QByteArray where = "row " + QByteArray::number(i);
        switch (row.kind) {
        case Button: {
            auto* button = qobject_cast<QPushButton*>(item->widget());
            QVERIFY2(button != nullptr, where);
            QCOMPARE(button->text(), row.text);
            break;
        }
        case Label: {
            auto* label = qobject_cast<QLabel*>(item->widget());
            QVERIFY2(label != nullptr, where);
            QCOMPARE(label->text(), row.text);
            break;
        }
        case Field: QVERIFY2(row.field != nullptr && item->widget() == row.field, where); break;
        case Strut: {
            QSpacerItem* strut = item->spacerItem();
            QVERIFY2(strut != nullptr, where);
            QCOMPARE(strut->sizeHint().height(), row.height);
            QCOMPARE(strut->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
            break;
        }
        }
    }

    QCOMPARE(Access::convertBtn(window)->text(), QStringLiteral("开始转换"));

    // The three buttons and the status line ask for the same size.
    const QList<QWidget*> sameSize = {layout->itemAt(0)->widget(), layout->itemAt(2)->widget(),
                                      Access::convertBtn(window), Access::statusField(window)};
    for (QWidget* widget : sameSize)
        QCOMPARE(widget->sizeHint(), QSize(200, 30));
}

void WindowTest::fieldsAndStatusStartAsConfigured()
{
    OstranaGUI window;
    QCOMPARE(Access::keyField(window)->echoMode(), QLineEdit::Password);
    QCOMPARE(Access::ivField(window)->echoMode(), QLineEdit::Normal);
    QVERIFY(!Access::keyField(window)->isReadOnly());
    QVERIFY(!Access::ivField(window)->isReadOnly());

    QLineEdit* status = Access::statusField(window);
    QVERIFY(status->isReadOnly());
    QCOMPARE(status->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    QCOMPARE(status->text(), QStringLiteral("准备就绪"));

    QVERIFY(Access::convertBtn(window)->isEnabled());
    QVERIFY(!Access::selectedFile(window).has_value());
    QVERIFY(!Access::selectedDir(window).has_value());
}

void WindowTest::defaultsComeFromSettingsBesideTheProgram_data()
{
    QTest::addColumn<bool>("writeFile");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("iv");

    QTest::newRow("no settings file") << false << QByteArray() << QString() << QString();
    // A comma stays inside the value, quotes keep a leading space, Chinese text is UTF-8.
    QTest::newRow("comma, quoted space, Chinese")
        << true << QByteArray("[defaults]\r\nkey=ab,cd,ef,gh,ijk\r\niv=\" 密钥向量一二三\"\r\n")
        << QStringLiteral("ab,cd,ef,gh,ijk") << QStringLiteral(" 密钥向量一二三");
}

void WindowTest::defaultsComeFromSettingsBesideTheProgram()
{
    QFETCH(bool, writeFile);
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, iv);

    if (writeFile) {
        QFile file(settingsPath());
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        QCOMPARE(file.write(content), content.size());
    }

    OstranaGUI window;
    QCOMPARE(Access::keyField(window)->text(), key);
    QCOMPARE(Access::ivField(window)->text(), iv);
}

void WindowTest::eachButtonStartsItsOperation()
{
    OstranaGUI window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* layout = window.centralWidget()->layout();
    auto* fileButton = qobject_cast<QPushButton*>(layout->itemAt(0)->widget());
    auto* dirButton = qobject_cast<QPushButton*>(layout->itemAt(2)->widget());
    QVERIFY(fileButton != nullptr && dirButton != nullptr);

    auto fileTitle = cancelNextFileDialog();
    QTest::mouseClick(fileButton, Qt::LeftButton);
    QCOMPARE(*fileTitle, QStringLiteral("选择要加密的视频文件"));

    auto dirTitle = cancelNextFileDialog();
    QTest::mouseClick(dirButton, Qt::LeftButton);
    QCOMPARE(*dirTitle, QStringLiteral("选择要批量加密的目录"));

    // Nothing is selected yet, so starting reports that first.
    auto message = ModalDriver::acknowledgeNextMessage();
    QTest::mouseClick(Access::convertBtn(window), Qt::LeftButton);
    QVERIFY(message->seen);
    QCOMPARE(message->title, QStringLiteral("错误"));
    QCOMPARE(message->text, QStringLiteral("请先选择要加密的文件或目录！"));
    QCOMPARE(message->icon, QMessageBox::Critical);
    QCOMPARE(message->buttons, 1);
    QCOMPARE(Access::statusField(window)->text(), QStringLiteral("准备就绪"));
}

int main(int argc, char** argv)
{
    return windowTestMain<WindowTest>(argc, argv);
}

#include "WindowTest.moc"
