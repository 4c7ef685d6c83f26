/*
 * Checks a dialog that shows slicing engine output, reaching its child widgets by object name.
 * Every test builds its own dialogs on the stack, so none depends on another having run. Rows from
 * the data function drive the test of the matching name, once per row.
 */
#include "cenginelogdialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

class tst_CEngineLogDialog : public QObject
{
    Q_OBJECT
private slots:
    void showsLogReadOnly_data();
    void showsLogReadOnly();
    void customStyleBackground();
    void languageChangeKeepsLog();
    void okAccepts();
};

void tst_CEngineLogDialog::showsLogReadOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty log") << QString();
    QTest::newRow("lines") << QStringLiteral("Loading model...\r\nSlicing 120 layers...\r\nDone");
}

void tst_CEngineLogDialog::showsLogReadOnly()
{
    QFETCH(QString, text);
    CEngineLogDialog dialog(false, text);
    auto *edit = dialog.findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"));
    // QVERIFY leaves the test on failure, so a missing child is reported here instead of being
    // dereferenced below.
    QVERIFY(edit);
    QVERIFY(edit->isReadOnly());
    // The edit keeps CR LF pairs as plain line ends.
    QCOMPARE(edit->toPlainText(),
             QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(dialog.objectName(), QStringLiteral("engineLogDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Engine log..."));
    QCOMPARE(dialog.size(), QSize(413, 328));
    QCOMPARE(dialog.locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(),
             QStringLiteral("The slicing engine reported the following"));
}

void tst_CEngineLogDialog::customStyleBackground()
{
    CEngineLogDialog styled(true, QString());
    QCOMPARE(styled.palette().color(styled.backgroundRole()), QColor(241, 241, 241));
    // Without the flag the expected colour is read from the application palette, since it varies
    // with platform and style.
    CEngineLogDialog plain(false, QString());
    QCOMPARE(plain.palette().color(plain.backgroundRole()),
             QApplication::palette(&plain).color(plain.backgroundRole()));
}

void tst_CEngineLogDialog::languageChangeKeepsLog()
{
    CEngineLogDialog dialog(false, QStringLiteral("engine line"));
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonOk"));
    // Overwrite both texts first; otherwise those set at construction would satisfy the checks
    // even if the event did nothing.
    dialog.setWindowTitle(QStringLiteral("x"));
    button->setText(QStringLiteral("y"));
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers before it returns, so the event can live on the stack and the texts can
    // be compared at once.
    QCoreApplication::sendEvent(&dialog, &change);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Engine log..."));
    QCOMPARE(button->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.findChild<QPlainTextEdit *>()->toPlainText(), QStringLiteral("engine line"));
}

void tst_CEngineLogDialog::okAccepts()
{
    CEngineLogDialog dialog(false, QString());
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // show() returns immediately, whereas exec() would block in its own event loop before the
    // click is reached.
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonOk")),
                      Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(tst_CEngineLogDialog)
#include "tst_cenginelogdialog.moc"
