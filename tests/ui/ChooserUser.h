#pragma once

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

// Works an open chooser with the mouse and the keyboard alone.
class ChooserUser {
public:
    explicit ChooserUser(QFileDialog* chooser)
        : dialog(chooser), view(chooser->findChild<QTreeView*>("treeView")),
          nameField(chooser->findChild<QLineEdit*>("fileNameEdit"))
    {
    }

    // Steps such as "open 课程, press backButton, type a.mp4". A row is clicked where it stands,
    // so it should be alone in its folder: a longer listing is sorted some time after it shows.
    void perform(const QString& steps)
    {
        for (const QString& step : steps.split(", ")) {
            performStep(step.section(u' ', 0, 0), step.section(u' ', 1));
            QCoreApplication::processEvents();
        }
    }

    QString highlighted() const
    {
        QStringList names;
        for (const QModelIndex& row : view->selectionModel()->selectedRows())
            if (row.parent() == view->rootIndex())
                names << row.data().toString();
        return names.join(u' ');
    }

private:
    void performStep(const QString& verb, const QString& what)
    {
        QWindow* window = dialog->windowHandle();
        if (verb == "click") {
            QTest::mouseClick(window, Qt::LeftButton, {}, placeOf(what));
        } else if (verb == "open") {
            QTest::mouseDClick(window, Qt::LeftButton, {}, placeOf(what));
        } else if (verb == "slip") { // into a namesake: the mouse moves before the second release
            const QPoint place = placeOf(what);
            QTest::mouseClick(window, Qt::LeftButton, {}, place);
            QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval; // QtTest's pause
            QTest::mousePress(window, Qt::LeftButton, {}, place);
            const QPoint slipped = placeOf(what) + QPoint(1, 0);
            QTest::mouseMove(window, slipped);
            QTest::mouseRelease(window, Qt::LeftButton, {}, slipped);
        } else if (verb == "press") {
            QTest::mouseClick(dialog->findChild<QToolButton*>(what), Qt::LeftButton);
        } else if (verb == "reenter") { // the folder shown, from the list of places
            auto* places = dialog->findChild<QComboBox*>("lookInCombo");
            QTest::keyClick(places, Qt::Key_Space);
            QTest::keyClick(places->view(), Qt::Key_Return);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
        } else if (verb == "type") {
            QTest::mouseClick(nameField, Qt::LeftButton);
            QTest::keySequence(nameField, QKeySequence::SelectAll);
            QTest::keyClicks(nameField, what);
        } else if (verb == "key") {
            QTest::keySequence(dialog->focusWidget(), QKeySequence(what));
        } else {
            QFAIL(qPrintable("unknown step " + verb));
        }
    }

    // In the dialog's coordinates, once the row is listed.
    QPoint placeOf(const QString& name) const
    {
        QModelIndexList rows;
        const auto isListed = [&] {
            const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
            rows = view->model()->match(first, Qt::DisplayRole, name, 1, Qt::MatchExactly);
            return !rows.isEmpty();
        };
        if (!QTest::qWaitFor(isListed, 20000))
            QTest::qFail(qPrintable("no row " + name), __FILE__, __LINE__);
        return view->viewport()->mapTo(dialog, view->visualRect(rows.value(0)).center());
    }

    QFileDialog* const dialog;
    QTreeView* const view;
    QLineEdit* const nameField;
};
