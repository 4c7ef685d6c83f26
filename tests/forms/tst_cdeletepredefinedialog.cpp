/*
 * Drives the dialog for deleting predefined sets through its real widgets: boxes are ticked by
 * key, buttons are clicked, and the dialog is ended in several ways. Pressing Delete only moves
 * ticked names from the tree to the list behind getSelectedNames(); the signal carrying them is
 * expected once, on Exit, and not after cancel, escape or close. The last test connects that
 * signal to a hub and compares the stored sets, the undo stack and the profile. The settings
 * folder is cleared before each test, so saved sets don't carry over.
 */
#include "cdeletepredefinedialog.h"
#include "formtesthelpers.h"
#include "profileloader.h"

#include <QPushButton>
#include <QTreeWidget>

using FormsTest::child;

namespace {

// Reads the top-level rows from first to last, so comparing against it checks the order as well as
// the names.
QStringList listed(CDeletePredefineDialog &dlg)
{
    QStringList names;
    auto *tree = child<QTreeWidget>(&dlg, "treeWidget");
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        names << tree->topLevelItem(i)->text(0);
    return names;
}

// Ticks a set's box from the keyboard, as a user without a mouse would.
void tick(CDeletePredefineDialog &dlg, const QString &name)
{
    auto *tree = child<QTreeWidget>(&dlg, "treeWidget");
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly);
    // Exactly one match is required, which also keeps first() below off an empty list. A failed
    // QCOMPARE returns from this helper only: the test is recorded as failed, but its caller
    // carries on.
    QCOMPARE(found.size(), 1);
    tree->setFocus();
    // Space acts on the view's current item, so the row has to be made current before the key is
    // sent.
    tree->setCurrentItem(found.first());
    QTest::keyClick(tree->viewport(), Qt::Key_Space);
    // Space toggles, so calling this for a box that is already ticked would untick it and fail
    // here.
    QCOMPARE(found.first()->checkState(0), Qt::Checked);
}

void press(CDeletePredefineDialog &dlg, const char *button)
{
    QTest::mouseClick(child<QPushButton>(&dlg, button), Qt::LeftButton);
}

} // namespace

class tst_CDeletePredefineDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_global.reset(new CGlobalSettings); }
    void init() { FormsTest::clearSettingsFolder(); }

    void listsTheSetsUnticked();
    void endings_data();
    void endings();
    void deletePressesAppendInListOrder();
    void onlyMarkedSetsReachTheHub_data();
    void onlyMarkedSetsReachTheHub();

private:
    std::unique_ptr<CGlobalSettings> m_global;
};

void tst_CDeletePredefineDialog::listsTheSetsUnticked()
{
    // The names are deliberately out of alphabetical order: a dialog that sorted them would fail
    // the comparison below.
    CDeletePredefineDialog dlg(true, { "fine", "draft", "PETG" });
    auto *tree = child<QTreeWidget>(&dlg, "treeWidget");
    QCOMPARE(listed(dlg), (QStringList { "fine", "draft", "PETG" }));
    QVERIFY(tree->isHeaderHidden());
    QCOMPARE(tree->columnCount(), 1);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QCOMPARE(tree->topLevelItem(i)->checkState(0), Qt::Unchecked);
        QVERIFY(tree->topLevelItem(i)->flags() & Qt::ItemIsUserCheckable);
    }
    QVERIFY(child<QPushButton>(&dlg, "pushButtonDelete")->isDefault());
    QCOMPARE(child<QPushButton>(&dlg, "pushButtonDelete")->text(), QString("&Delete"));
    QCOMPARE(dlg.palette().color(dlg.backgroundRole()), QColor(241, 241, 241));

    // With no sets to offer, Delete must mark nothing and must leave the dialog open.
    CDeletePredefineDialog none(false, {});
    none.show();
    press(none, "pushButtonDelete");
    QVERIFY(none.getSelectedNames().isEmpty());
    QVERIFY(none.isVisible());
}

void tst_CDeletePredefineDialog::endings_data()
{
    QTest::addColumn<bool>("deleteFirst");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("result");
    // Holds both the expected signal argument and the expected count: an empty list means that no
    // signal may be sent.
    QTest::addColumn<QStringList>("handedOn");
    const QStringList draft { "draft" };
    QTest::newRow("exit after delete") << true << "exit" << int(QDialog::Accepted) << draft;
    // A tick without a Delete press counts for nothing: the dialog is still accepted, yet "draft"
    // isn't handed on.
    QTest::newRow("exit without delete") << false << "exit" << int(QDialog::Accepted)
                                         << QStringList();
    QTest::newRow("cancel after delete") << true << "cancel" << int(QDialog::Rejected)
                                         << QStringList();
    QTest::newRow("escape after delete") << true << "escape" << int(QDialog::Rejected)
                                         << QStringList();
    QTest::newRow("closed after delete") << true << "close" << int(QDialog::Rejected)
                                         << QStringList();
}

void tst_CDeletePredefineDialog::endings()
{
    QFETCH(bool, deleteFirst);
    QFETCH(QString, ending);
    QFETCH(int, result);
    QFETCH(QStringList, handedOn);
    CDeletePredefineDialog dlg(true, { "fine", "draft" });
    // Attached before any input, so a signal sent too early, on the Delete press, would be counted
    // too.
    QSignalSpy sent(&dlg, &CDeletePredefineDialog::deletePredefinedSettings);
    dlg.show();
    tick(dlg, "draft");
    if (deleteFirst) {
        press(dlg, "pushButtonDelete");
        QCOMPARE(listed(dlg), QStringList { "fine" });
        QCOMPARE(dlg.getSelectedNames(), QStringList { "draft" });
    }
    if (ending == "exit")
        press(dlg, "pushButtonExit");
    else if (ending == "cancel")
        press(dlg, "pushButtonCancel");
    else if (ending == "escape")
        QTest::keyClick(&dlg, Qt::Key_Escape);
    else
        dlg.close();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), result);
    QCOMPARE(sent.count(), handedOn.isEmpty() ? 0 : 1);
    if (!handedOn.isEmpty())
        QCOMPARE(sent.at(0).at(0).toStringList(), handedOn);
}

// Names are appended press by press, and within one press in list order, not in ticking order.
// Ticking c then a gives a, c; the rows left are b and d, and ticking d then b adds b, d. The
// result is a, c, b, d with the tree empty.
void tst_CDeletePredefineDialog::deletePressesAppendInListOrder()
{
    CDeletePredefineDialog dlg(false, { "a", "b", "c", "d" });
    dlg.show();
    tick(dlg, "c");
    tick(dlg, "a");
    press(dlg, "pushButtonDelete");
    tick(dlg, "d");
    tick(dlg, "b");
    press(dlg, "pushButtonDelete");
    QCOMPARE(dlg.getSelectedNames(), (QStringList { "a", "c", "b", "d" }));
    QVERIFY(listed(dlg).isEmpty());
    QSignalSpy sent(&dlg, &CDeletePredefineDialog::deletePredefinedSettings);
    press(dlg, "pushButtonExit");
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toStringList(), (QStringList { "a", "c", "b", "d" }));
}

void tst_CDeletePredefineDialog::onlyMarkedSetsReachTheHub_data()
{
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QString>("ending");
    // Written in alphabetical order, because the test sorts the names it reads back before
    // comparing.
    QTest::addColumn<QStringList>("left");
    QTest::newRow("marked and exit") << true << "exit" << QStringList { "default", "keep" };
    QTest::newRow("nothing marked, exit") << false << "exit"
                                          << QStringList { "default", "keep", "old" };
    QTest::newRow("marked, escape") << true << "escape"
                                    << QStringList { "default", "keep", "old" };
}

void tst_CDeletePredefineDialog::onlyMarkedSetsReachTheHub()
{
    QFETCH(bool, mark);
    QFETCH(QString, ending);
    QFETCH(QStringList, left);
    FormsTest::Hub hub;
    hub.hub->initGUI();
    profileLoaderStruct live { hub.prof->getBaseSettings(),    hub.prof->getAdvancedSettings(),
                               hub.prof->getExpertSettings(),  hub.prof->getSupportSettings(),
                               hub.prof->getStartGCode(),      hub.prof->getEndGCode() };
    // Both sets are saved from the same settings before the edit below, so they differ only in
    // name.
    QVERIFY(profileLoader().savePredefinedSettings("keep", live));
    QVERIFY(profileLoader().savePredefinedSettings("old", live));
    // An edit the user made to the built-in set in force.
    hub.hub->setLayerHeight(0.3);
    // This single entry is the baseline for the stack count checked at the end.
    QCOMPARE(hub.stack->count(), 1);

    // As the main window opens it: the names without "default".
    QStringList names;
    profileLoader().getPredefinedSettingsList(&names);
    // Relies on the loader listing "default" first; in any other order a different set would be
    // missing from the dialog.
    names.removeFirst();
    CDeletePredefineDialog dlg(true, names);
    // Sender and receiver share the test's thread, so the slot runs inside the Exit press and the
    // stored sets can be read straight afterwards.
    connect(&dlg, &CDeletePredefineDialog::deletePredefinedSettings, hub.hub.get(),
            &profileWatcher::deletePredefinedSettings);
    dlg.show();
    if (mark) {
        tick(dlg, "old");
        press(dlg, "pushButtonDelete");
    }
    if (ending == "exit")
        press(dlg, "pushButtonExit");
    else
        QTest::keyClick(&dlg, Qt::Key_Escape);

    QStringList after;
    profileLoader().getPredefinedSettingsList(&after);
    std::sort(after.begin(), after.end());
    QCOMPARE(after, left);
    // Two names left means "old" is gone, and that deletion adds one entry to the stack, from 1 to
    // 2. With three names left, the count must stay at 1.
    const bool deleted = left.size() == 2;
    QCOMPARE(hub.stack->count(), deleted ? 2 : 1);
    // Nothing handed on: the profile keeps the user's edit.
    if (!deleted)
        QCOMPARE(hub.prof->getBaseSettings()->LayerHeight, 0.3);
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here,
// after the class.
VC_FORMS_TEST_MAIN(tst_CDeletePredefineDialog)
#include "tst_cdeletepredefinedialog.moc"
