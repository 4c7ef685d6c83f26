#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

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
    QTest::newRow("existing file") << "part.gcode" << true;
    QTest::newRow("existing folder") << "folder" << true;
    QTest::newRow("missing file") << "gone.gcode" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_CSendFileMainForm::sendChoices()
{
    QFETCH(QString, path);
    QFETCH(bool, sent);
    QVERIFY(TestSupport::writeFile(m_temp->filePath("part.gcode"), "G1\n"));
    QVERIFY(QDir(m_temp->path()).mkdir("folder"));
    CSendFileMainForm form(false, CSendFileMainForm::GCodeFile, "/somewhere/current.gcode");
    QSignalSpy spy(&form, &CSendFileMainForm::SendFileToPrinter);
    form.findChild<QCheckBox *>("checkBox")->click();
    form.findChild<QLineEdit *>("lineEditOpenFile")
        ->setText(path.isEmpty() ? QString() : m_temp->filePath(path));
    form.findChild<QPushButton *>("pushButtonSend")->click();
    QCOMPARE(spy.count(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QCOMPARE(spy.at(0).at(1).toString(), m_temp->filePath(path));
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
    form.findChild<QPushButton *>("pushButtonSend")->click();
    QCOMPARE(spy.count(), 0); // not written yet
    QVERIFY(TestSupport::writeFile(temp, "G1\n"));
    form.findChild<QPushButton *>("pushButtonSend")->click();
    QCOMPARE(spy.count(), 1);

    box->click();
    QVERIFY(line->text().isEmpty());
    line->setText("/typed/elsewhere.gcode");
    box->click();
    QCOMPARE(line->text(), temp);
}

QTEST_MAIN(tst_CSendFileMainForm)
#include "tst_csendfilemainform.moc"
