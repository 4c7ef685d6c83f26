/*
 * Exercises the dialog that asks for the name of a settings set: when Save is enabled, which names
 * it refuses, and what getName returns afterwards. The dialog starts from a proposed name and an
 * optional list of existing names; tests type or click, then try to save or leave. getName keeps
 * giving the proposal until a save is accepted, and only then the trimmed new name. Where a
 * message box is expected, a MessageBoxAnswer is set up before the click, since the box opens and
 * closes while the click is being handled.
 */
#include "formtesthelpers.h"
#include "savepredefineddialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using FormsTest::MessageBoxAnswer;

class tst_SavePredefinedDialog : public QObject
{
    Q_OBJECT

private slots:
    void initialState();
    void saveEnabledWhileNameIsNotBlank_data();
    void saveEnabledWhileNameIsNotBlank();
    void clickingANameCopiesIt();
    void returnSavesOnlyANonEmptyName();
    void savedNameIsTrimmed();
    void refusedNamesKeepTheDialogOpen_data();
    void refusedNamesKeepTheDialogOpen();
    void existingNameAsksFirst_data();
    void existingNameAsksFirst();
    void cancelAndEscapeKeepTheProposedName();

private:
    // Pointers borrowed from the dialog. findChild gives null for a name it does not find, which
    // initialState checks for all four.
    struct Parts
    {
        QLineEdit *name;
        QListWidget *list;
        QPushButton *save;
        QPushButton *cancel;
    };
    static Parts parts(savePredefinedDialog &dlg)
    {
        return { dlg.findChild<QLineEdit *>("lineEditName"),
                 dlg.findChild<QListWidget *>("listWidgetNames"),
                 dlg.findChild<QPushButton *>("pushButtonSave"),
                 dlg.findChild<QPushButton *>("pushButtonCancel") };
    }
};

void tst_SavePredefinedDialog::initialState()
{
    // Deliberately unsorted, so the loop below shows that the list keeps the caller's order.
    QStringList names { "PETG fine", "ABS", "PLA draft" };
    savePredefinedDialog dlg(true, "ABS", &names);
    const Parts p = parts(dlg);
    QVERIFY(p.name && p.list && p.save && p.cancel);
    QCOMPARE(dlg.windowTitle(), QString("Save Current Settings"));
    QCOMPARE(p.name->text(), QString("ABS"));
    QVERIFY(p.save->isEnabled());
    QVERIFY(p.save->isDefault());
    QCOMPARE(p.list->count(), 3);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(p.list->item(i)->text(), names.at(i));
    QCOMPARE(dlg.getName(), QString("ABS"));
    QCOMPARE(dlg.palette().color(dlg.backgroundRole()), QColor(241, 241, 241));

    // A null list of names is accepted and gives an empty list widget; with no proposal Save
    // starts disabled.
    savePredefinedDialog empty(false, QString(), nullptr);
    QVERIFY(!parts(empty).save->isEnabled());
    QCOMPARE(parts(empty).list->count(), 0);
}

void tst_SavePredefinedDialog::saveEnabledWhileNameIsNotBlank_data()
{
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("backspaces");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("one character") << "" << "a" << 0 << true;
    QTest::newRow("typed and deleted") << "" << "a" << 1 << false;
    // Blanks do not count as a name, so three of them leave Save disabled.
    QTest::newRow("blanks only") << "" << "   " << 0 << false;
    QTest::newRow("proposal deleted") << "ab" << "" << 2 << false;
    QTest::newRow("proposal extended") << "ab" << "c" << 0 << true;
}

void tst_SavePredefinedDialog::saveEnabledWhileNameIsNotBlank()
{
    QFETCH(QString, proposed);
    QFETCH(QString, typed);
    QFETCH(int, backspaces);
    QFETCH(bool, enabled);
    savePredefinedDialog dlg(false, proposed, nullptr);
    dlg.show();
    const Parts p = parts(dlg);
    p.name->setFocus();
    // Moves the cursor to the end without selecting, so that typing extends the proposal and
    // Backspace shortens it: "ab" and "c" give "abc", "ab" and two Backspaces give nothing.
    p.name->end(false);
    QTest::keyClicks(p.name, typed);
    for (int i = 0; i < backspaces; ++i)
        QTest::keyClick(p.name, Qt::Key_Backspace);
    QCOMPARE(p.save->isEnabled(), enabled);
}

void tst_SavePredefinedDialog::clickingANameCopiesIt()
{
    QStringList names { "one", "two" };
    savePredefinedDialog dlg(false, QString(), &names);
    dlg.show();
    const Parts p = parts(dlg);
    // Save is disabled at first, so the last check proves that the copied name enables it as
    // typing would.
    QVERIFY(!p.save->isEnabled());
    QListWidgetItem *two = p.list->item(1);
    QTest::mouseClick(p.list->viewport(), Qt::LeftButton, {},
                      p.list->visualItemRect(two).center());
    QCOMPARE(p.name->text(), QString("two"));
    QVERIFY(p.save->isEnabled());
}

void tst_SavePredefinedDialog::returnSavesOnlyANonEmptyName()
{
    savePredefinedDialog dlg(false, QString(), nullptr);
    dlg.show();
    const Parts p = parts(dlg);
    p.name->setFocus();
    QTest::keyClick(p.name, Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    // Rejected is also the result of a dialog nobody has closed, so the visibility check above is
    // the one that shows Return did nothing.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));

    QTest::keyClicks(p.name, "Mine");
    QTest::keyClick(p.name, Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.getName(), QString("Mine"));
}

void tst_SavePredefinedDialog::savedNameIsTrimmed()
{
    // Blanks and the tab are removed at both ends only; the blank inside "Fine draft" stays.
    savePredefinedDialog dlg(false, "  Fine draft \t", nullptr);
    dlg.show();
    QTest::mouseClick(parts(dlg).save, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.getName(), QString("Fine draft"));
}

void tst_SavePredefinedDialog::refusedNamesKeepTheDialogOpen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("told");
    QTest::newRow("built-in set") << "default" << "built-in";
    // The name is trimmed and compared without regard to case, so " Default " meets the same
    // refusal as "default".
    QTest::newRow("built-in, other case") << " Default " << "built-in";
    QTest::newRow("separator") << "a/b" << "\"/\"";
    // A backslash is refused with the same message as a slash.
    QTest::newRow("backslash") << "a\\b" << "\"/\"";
    // Two dots are refused even when more follows, not only as the complete name.
    QTest::newRow("parent folder") << "..x" << "\"..\"";
    QTest::newRow("extension") << "x.qmpro" << ".qmpro";
    QTest::newRow("marker") << "a@$@$%" << "@$@$%";
}

void tst_SavePredefinedDialog::refusedNamesKeepTheDialogOpen()
{
    QFETCH(QString, name);
    QFETCH(QString, told);
    savePredefinedDialog dlg(false, "proposal", nullptr);
    dlg.show();
    const Parts p = parts(dlg);
    // Replaces the proposal, so a refused name and the kept one can be told apart at the end.
    p.name->setText(name);
    // Must exist before the click: a modal box would otherwise hold the test inside mouseClick.
    MessageBoxAnswer answer(QMessageBox::Ok);
    QTest::mouseClick(p.save, Qt::LeftButton);
    QCOMPARE(answer.texts.size(), 1);
    QVERIFY2(answer.texts.first().contains(told), qPrintable(answer.texts.first()));
    QVERIFY(dlg.isVisible());
    // A refused name is not stored, so getName still returns the proposal.
    QCOMPARE(dlg.getName(), QString("proposal"));
}

void tst_SavePredefinedDialog::existingNameAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("replace") << int(QMessageBox::Yes) << true;
    QTest::newRow("keep") << int(QMessageBox::No) << false;
}

void tst_SavePredefinedDialog::existingNameAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    QStringList names { "A", "B" };
    savePredefinedDialog dlg(false, QString(), &names);
    dlg.show();
    const Parts p = parts(dlg);
    // The trailing blank must not hide the match: "B " is trimmed to "B", which is in the list and
    // brings up the question.
    QTest::keyClicks(p.name, "B ");
    MessageBoxAnswer box { QMessageBox::StandardButton(answer) };
    QTest::mouseClick(p.save, Qt::LeftButton);
    QCOMPARE(box.texts.size(), 1);
    QVERIFY(box.texts.first().contains("\"B\""));
    QCOMPARE(dlg.isVisible(), !accepted);
    // After No the dialog stays open and getName still gives the proposal, empty here.
    QCOMPARE(dlg.getName(), accepted ? QString("B") : QString());

    if (accepted)
        return;
    // A new name is saved without a question.
    p.name->clear();
    QTest::keyClicks(p.name, "C");
    QTest::mouseClick(p.save, Qt::LeftButton);
    // Still the one text from before, so saving "C" asked nothing. The same box object has to stay
    // alive for this count.
    QCOMPARE(box.texts.size(), 1);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.getName(), QString("C"));
}

void tst_SavePredefinedDialog::cancelAndEscapeKeepTheProposedName()
{
    // Both ways of leaving run through the same checks: the typed text is dropped, and getName
    // gives the proposal.
    for (bool escape : { false, true }) {
        savePredefinedDialog dlg(false, "proposal", nullptr);
        dlg.show();
        const Parts p = parts(dlg);
        p.name->setFocus();
        QTest::keyClicks(p.name, " more");
        if (escape)
            QTest::keyClick(p.name, Qt::Key_Escape);
        else
            QTest::mouseClick(p.cancel, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(dlg.getName(), QString("proposal"));
    }
}

VC_FORMS_TEST_MAIN(tst_SavePredefinedDialog)
#include "tst_savepredefineddialog.moc"
