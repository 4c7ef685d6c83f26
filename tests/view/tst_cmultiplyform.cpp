/*
 * Tests the popup that asks for a number of copies: the limits it puts on the value, what exec
 * returns for each way of leaving it, and whether its widgets lie where a user can see them. Input
 * goes in as key presses and button clicks while the dialog is running, and the tests then read
 * the result, the value and the signals. Widgets are found by object name, so renaming one in the
 * form breaks these tests.
 */
#include "multiplyform.h"
#include "popuptesthelpers.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

class tst_CMultiplyForm : public QObject
{
    Q_OBJECT

    static QSpinBox *spin(CMultiplyForm &f) { return f.findChild<QSpinBox *>("spinBox"); }
    // Goes by the standard role, so the tests do not depend on the caption or the order of the
    // buttons.
    static QPushButton *button(CMultiplyForm &f, QDialogButtonBox::StandardButton which)
    {
        return f.findChild<QDialogButtonBox *>("buttonBox")->button(which);
    }

private slots:
    // Runs before each test row. The language is static and shared by all popups, so a value left
    // by one test would reach the next.
    void init() { CPopupFormBase::m_sLang.clear(); }

    void setIntLimitsToTheSpinBox_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("shown");
        QTest::newRow("below the minimum") << 0 << 1;
        QTest::newRow("negative") << -3 << 1;
        QTest::newRow("inside") << 7 << 7;
        QTest::newRow("maximum") << 100 << 100;
        QTest::newRow("above the maximum") << 250 << 100;
    }
    void setIntLimitsToTheSpinBox()
    {
        QFETCH(int, value);
        QFETCH(int, shown);
        CMultiplyForm form(nullptr);
        form.setInt(value);
        // Values are cut to the range 1 to 100: -3 shows 1 and 250 shows 100.
        QCOMPARE(spin(form)->value(), shown);
        QCOMPARE(form.getInt(), shown);
    }

    // How the container runs it: setInt(1), exec(), copies only when accepted.
    void execResultAndCount_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<int>("rejected");
        QTest::newRow("typed 7, OK") << "ok" << 1 << 7 << 1 << 0;
        QTest::newRow("typed 7, Return") << "return" << 1 << 7 << 1 << 0;
        // Cancelling does not put the old number back: getInt still returns the typed 7. A caller
        // has to go by the result of exec, not by the count.
        QTest::newRow("typed 7, Cancel") << "cancel" << 0 << 7 << 0 << 1;
        QTest::newRow("typed 7, Escape") << "escape" << 0 << 7 << 0 << 1;
    }
    void execResultAndCount()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        QFETCH(int, count);
        QFETCH(int, accepted);
        QFETCH(int, rejected);

        CMultiplyForm form(nullptr);
        QSignalSpy acceptedSpy(&form, &QDialog::accepted);
        QSignalSpy rejectedSpy(&form, &QDialog::rejected);
        form.setInt(1);
        // The lambda acts while the dialog is open, and r is the code it ended with, 1 for
        // accepted and 0 for rejected.
        const int r = PopupTest::execWith(form, [&]() {
            QSpinBox *box = spin(form);
            box->setFocus();
            // Selected so that the 7 replaces the 1 set before; otherwise the digits would join to
            // 17 or 71.
            box->selectAll();
            QTest::keyClicks(box, "7");
            if (how == "ok")
                button(form, QDialogButtonBox::Ok)->click();
            else if (how == "cancel")
                button(form, QDialogButtonBox::Cancel)->click();
            else if (how == "return")
                QTest::keyClick(box, Qt::Key_Return);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(r, result);
        QCOMPARE(form.getInt(), count);
        QCOMPARE(acceptedSpy.count(), accepted);
        QCOMPARE(rejectedSpy.count(), rejected);

        // Each use starts again at one copy.
        form.setInt(1);
        QCOMPARE(form.getInt(), 1);
    }

    void lookAsAUserSeesIt()
    {
        CMultiplyForm form(nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Multiply"));
        QCOMPARE(form.titleBar()->findChild<QLabel *>()->text(), QStringLiteral("Multiply"));
        QCOMPARE(form.findChild<QLabel *>("label")->text(), QStringLiteral("Copies"));
        // The form sits below the drawn title band and inside the popup.
        const QRect spinRect(spin(form)->mapTo(&form, QPoint(0, 0)), spin(form)->size());
        QVERIFY2(spinRect.top() >= 33, qPrintable(QString::number(spinRect.top())));
        QVERIFY(form.rect().contains(spinRect));
        const QPushButton *ok = button(form, QDialogButtonBox::Ok);
        QVERIFY(form.rect().contains(QRect(ok->mapTo(&form, QPoint(0, 0)), ok->size())));
        const QPixmap shot = PopupTest::snap(form, "multiply");
        QCOMPARE(shot.size(), form.size());
    }
};

VC_POPUP_TEST_MAIN(tst_CMultiplyForm)
#include "tst_cmultiplyform.moc"
