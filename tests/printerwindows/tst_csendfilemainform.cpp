/*
 * Drives the send form through its child widgets, found by object name, and uses a spy on
 * SendFileToPrinter in place of a printer. QtTest calls init() before every test function and
 * every data row, so each form is built after tempPath points at a new, empty folder. The rows of
 * sendChoices_data() pair a path with either a sent signal or the exact text expected in the
 * status label.
 */
#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "cglobalsettings.h"
#include "filefixtures.h"
#include "sendfilemainform.h"

class tst_CSendFileMainForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void firmwareKind();
    void sendChoices_data();
    void sendChoices();
    void browseToggle();

private:
    QScopedPointer<QTemporaryDir> m_temp;
};

void tst_CSendFileMainForm::init()
{
    m_temp.reset(new QTemporaryDir);
    CGlobalSettings::tempPath = m_temp->path();
}

void tst_CSendFileMainForm::firmwareKind()
{
    CSendFileMainForm form(false, CSendFileMainForm::FirmwareFile, QString());
    form.show();
    // isVisible() is false for all children of a window that is not shown, so these checks mean
    // something only after show().
    QVERIFY(!form.findChild<QCheckBox *>("checkBox")->isVisible());
    QVERIFY(form.findChild<QCheckBox *>("checkBox")->isChecked());
    QVERIFY(!form.findChild<QLabel *>("labelCurrentFile")->isVisible());
    QVERIFY(form.findChild<QLineEdit *>("lineEditOpenFile")->isVisible());
    QVERIFY(form.findChild<QPushButton *>("pushButtonOpenFile")->isVisible());
    QVERIFY(form.findChild<QLineEdit *>("lineEditOpenFile")->text().isEmpty());
    QCOMPARE(form.findChild<QLabel *>("labelLegend")->text(), QString("Firmware File:"));

    // A firmware file is never sent as G-code.
    const QString file = m_temp->filePath("fw.bin");
    QVERIFY(TestSupport::writeFile(file, "x"));
    QSignalSpy sent(&form, &CSendFileMainForm::SendFileToPrinter);
    form.findChild<QLineEdit *>("lineEditOpenFile")->setText(file);
    form.findChild<QPushButton *>("pushButtonSend")->click();
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toBool(), false);
    QCOMPARE(sent.at(0).at(1).toString(), file);
}

void tst_CSendFileMainForm::sendChoices_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("sent");
    // %1 stands for the path as the user sees it.
    QTest::addColumn<QString>("message");
    QTest::newRow("existing file") << "part.gcode" << true << "";
    QTest::newRow("existing folder") << "folder" << true << "";
    QTest::newRow("missing file") << "gone.gcode" << false << "%1 does not exist.";
    QTest::newRow("empty") << "" << false << "Choose a file to send.";
    QTest::newRow("pipe") << "pipe" << false << "%1 is not a file that can be sent.";
    QTest::newRow("unreadable file")
        << "locked.gcode" << false << "The file %1 cannot be read: Permission denied.";
}

void tst_CSendFileMainForm::sendChoices()
{
    QFETCH(QString, path);
    QFETCH(bool, sent);
    QFETCH(QString, message);
    QVERIFY(TestSupport::writeFile(m_temp->filePath("part.gcode"), "G1\n"));
    QVERIFY(QDir(m_temp->path()).mkdir("folder"));
    // A FIFO exists but is neither a regular file nor a folder. mkdir() and mkfifo() both fail on
    // a name already taken, so they rely on init() giving each row an empty folder.
    QVERIFY(::mkfifo(QFile::encodeName(m_temp->filePath("pipe")).constData(), 0600) == 0);
    // The empty row must stay empty: filePath("") would name the temporary folder itself, which
    // exists and would count as a folder to send.
    QString full = path.isEmpty() ? QString() : m_temp->filePath(path);
    if (path == "locked.gcode") {
        QVERIFY(TestSupport::writeFile(full, "G1\n"));
        QVERIFY(QFile::setPermissions(full, QFileDevice::Permissions()));
        // Permissions do not stop root; the kernel's write-only switches do.
        if (QFile(full).open(QIODevice::ReadOnly))
            full = "/proc/sys/vm/drop_caches";
        if (!QFileInfo(full).isFile() || QFile(full).open(QIODevice::ReadOnly))
            QSKIP("no file here that this user cannot read");
    }
    CSendFileMainForm form(false, CSendFileMainForm::GCodeFile, "/somewhere/current.gcode");
    form.show();
    QSignalSpy spy(&form, &CSendFileMainForm::SendFileToPrinter);
    auto *status = form.findChild<QLabel *>("labelStatus");
    // Old text in the label lets the sent rows prove that a successful send clears it.
    status->setText("left from before");
    // The click comes before setText() because switching the box empties the line, as
    // browseToggle() shows.
    form.findChild<QCheckBox *>("checkBox")->click();
    form.findChild<QLineEdit *>("lineEditOpenFile")->setText(full);
    form.findChild<QPushButton *>("pushButtonSend")->click();
    QCOMPARE(spy.count(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(0).at(1).toString(), full);
        QVERIFY(status->text().isEmpty());
    } else {
        // A path that cannot be sent is said, not ignored.
        QCOMPARE(status->text(), message.contains("%1") ? message.arg(full) : message);
        QVERIFY(status->isVisible());
    }
}

void tst_CSendFileMainForm::browseToggle()
{
    // No file handed in: the temporary folder's temp.gcode stands for the parts.
    CSendFileMainForm form(false, CSendFileMainForm::GCodeFile, QString());
    auto *box = form.findChild<QCheckBox *>("checkBox");
    auto *line = form.findChild<QLineEdit *>("lineEditOpenFile");
    const QString temp = m_temp->path() + "/temp.gcode";
    QCOMPARE(line->text(), temp);
    QSignalSpy spy(&form, &CSendFileMainForm::SendFileToPrinter);
    // The same form is clicked before and after temp.gcode is written, so the file has to be
    // looked up at each click, not once at construction. The spy's total goes from 0 to 1.
    form.findChild<QPushButton *>("pushButtonSend")->click();
    QCOMPARE(spy.count(), 0); // not written yet
    QCOMPARE(form.findChild<QLabel *>("labelStatus")->text(),
             QString("There is no G-code of the current parts to send."));
    QVERIFY(TestSupport::writeFile(temp, "G1\n"));
    form.findChild<QPushButton *>("pushButtonSend")->click();
    QCOMPARE(spy.count(), 1);

    // The first click empties the line for a path of the user's own; the second drops what was
    // typed and brings the temporary path back.
    box->click();
    QVERIFY(line->text().isEmpty());
    line->setText("/typed/elsewhere.gcode");
    box->click();
    QCOMPARE(line->text(), temp);
}

QTEST_MAIN(tst_CSendFileMainForm)
#include "tst_csendfilemainform.moc"
