/*
 * Checks the committed .ts catalogues against the texts now in the sources. initTestCase() fills
 * m_texts from a fresh lupdate run; complete() then looks those texts up in a committed catalogue
 * and gathers what is wrong into one failure message. quitOnlyForTheProgram() needs no fresh texts
 * and judges the committed translations alone. Fresh and committed files both go through
 * readCatalogue(), so their texts are parsed alike and their keys can be compared.
 */
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// The texts are extracted afresh from src/ and ui/ with lupdate, with the
// options scripts/update-translations uses, into a temporary catalogue; every
// one of them must stand finished in the committed catalogues.
namespace {

// One message element of a .ts file. Without numerus, forms holds the single translation; with it,
// one entry per numerusform element in file order.
struct Message
{
    QString context;
    QString source;
    QString comment;
    bool numerus = false;
    QString type; // "unfinished", "vanished", "obsolete" or empty when finished
    QStringList forms;

    // The same words in another context or with another comment are a text of their own. Character
    // 1 cannot stand in XML 1.0 text, so as a separator it keeps "ab" + "c" apart from "a" + "bc".
    QString key() const { return context + QChar(1) + source + QChar(1) + comment; }
    // Label for failure messages; a line break is written as \n so that each problem stays on one
    // line.
    QString where() const
    {
        QString s = source;
        s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        return QStringLiteral("[%1] \"%2\"").arg(context, s);
    }
};

// Appends to *messages without clearing it. On false, *error is set, and messages read before an
// XML error stay in the list.
bool readCatalogue(const QString &path, QList<Message> *messages, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message m;
    bool inMessage = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("context")) {
                context.clear();
            } else if (name == QLatin1String("name") && !inMessage) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                inMessage = true;
                // Starting from a fresh Message keeps the type and forms of the previous one from
                // leaking into this one.
                m = Message();
                m.context = context;
                m.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            } else if (inMessage && name == QLatin1String("source")) {
                m.source = xml.readElementText();
            } else if (inMessage && name == QLatin1String("comment")) {
                m.comment = xml.readElementText();
            } else if (inMessage && name == QLatin1String("translation")) {
                m.type = xml.attributes().value(QLatin1String("type")).toString();
                // A numerus translation holds child elements, on which readElementText() would
                // raise an error. Left unread here, they reach the numerusform branch one by one.
                if (!m.numerus)
                    m.forms << xml.readElementText();
            } else if (inMessage && name == QLatin1String("numerusform")) {
                m.forms << xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            messages->append(m);
            inMessage = false;
        }
    }
    // atEnd() also turns true on an XML error, so only this check tells a broken file from a
    // complete one.
    if (xml.hasError()) {
        *error = QStringLiteral("%1: %2").arg(path, xml.errorString());
        return false;
    }
    return true;
}

// %1 ... %99, %L1 and %n: what the code fills in must stay in the text.
QSet<QString> placeholders(const QString &text)
{
    // Only the number or n is captured, so "%L1 of %2" gives %1 and %2: a translation may add or
    // drop the L, change the order or repeat a marker.
    static const QRegularExpression re(QStringLiteral("%L?(\\d{1,2}|n)"));
    QSet<QString> found;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        found.insert(QLatin1Char('%') + it.next().captured(1));
    return found;
}

} // namespace

class tst_TranslationCatalogues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void complete_data();
    void complete();
    void quitOnlyForTheProgram_data();
    void quitOnlyForTheProgram();

private:
    QTemporaryDir m_dir;
    // Filled once by initTestCase() and only read afterwards, by each row of complete().
    QList<Message> m_texts;
};

void tst_TranslationCatalogues::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString fresh = m_dir.filePath(QStringLiteral("fresh.ts"));
    QProcess lupdate;
    // The relative folders "src" and "ui" below are resolved from here.
    lupdate.setWorkingDirectory(QStringLiteral(VC_SOURCE_DIR));
    // With both channels merged, readAll() below also shows what lupdate wrote to its error
    // output.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(VC_LUPDATE),
                  { "-no-obsolete", "-locations", "none", "-extensions", "cpp,h,ui",
                    "-source-language", "en", "-target-language", "fr", "src", "ui", "-ts",
                    fresh });
    // Also false when the program cannot be started, so a wrong lupdate path ends up here too. The
    // limit is two minutes.
    QVERIFY2(lupdate.waitForFinished(120000), "lupdate did not finish");
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAll().constData());
    QString error;
    QVERIFY2(readCatalogue(fresh, &m_texts, &error), qPrintable(error));
    // With an empty list complete() would have nothing to look up and would pass.
    QVERIFY2(m_texts.size() > 100, "lupdate found hardly any text: wrong folder?");
}

void tst_TranslationCatalogues::complete_data()
{
    // The language is the suffix of the catalogue's file name. The source texts are English
    // already, so that row looks only at numerus texts, whose singular and plural must be written
    // out.
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("pluralOnly");
    QTest::newRow("French") << "fr" << false;
    QTest::newRow("German") << "de" << false;
    QTest::newRow("English plural forms") << "en" << true;
}

void tst_TranslationCatalogues::complete()
{
    QFETCH(QString, language);
    QFETCH(bool, pluralOnly);
    const QString path = QStringLiteral(VC_SOURCE_DIR "/resources/translations/vellumcraftdesktop_%1.ts")
                                 .arg(language);
    QList<Message> committed;
    QString error;
    QVERIFY2(readCatalogue(path, &committed, &error), qPrintable(error));
    // If a key occurs twice in the catalogue, the later message replaces the earlier one.
    QHash<QString, Message> byKey;
    for (const Message &m : qAsConst(committed))
        byKey.insert(m.key(), m);

    // Problems are gathered, not reported one at a time, so a single run lists all texts to
    // translate. A text adds at most one entry.
    QStringList problems;
    for (const Message &text : qAsConst(m_texts)) {
        if (pluralOnly && !text.numerus)
            continue;
        const auto found = byKey.constFind(text.key());
        // The source text is part of the key, so a reworded text is missing here even if its old
        // wording was translated.
        if (found == byKey.constEnd()) {
            problems << QStringLiteral("not in the catalogue: %1").arg(text.where());
            continue;
        }
        const Message &m = found.value();
        if (!m.type.isEmpty()) {
            problems << QStringLiteral("%1: %2").arg(m.type, text.where());
            continue;
        }
        // French, German and English each have a singular and a plural form.
        const int wanted = text.numerus ? 2 : 1;
        // An empty translation element still gives one form, an empty one; it passes here and is
        // caught below.
        if (m.forms.size() != wanted) {
            problems << QStringLiteral("%1 forms instead of %2: %3")
                                .arg(m.forms.size())
                                .arg(wanted)
                                .arg(text.where());
            continue;
        }
        const QSet<QString> needed = placeholders(text.source);
        for (const QString &form : m.forms) {
            if (form.trimmed().isEmpty() && !text.source.trimmed().isEmpty()) {
                problems << QStringLiteral("empty translation: %1").arg(text.where());
                break;
            }
            // For "%n files in %1", a singular "One file in %1" lacks only %n and passes, while a
            // plural without %n is reported. Forms are compared by text, so a singular worded
            // exactly like the plural needs %n as well.
            QSet<QString> missing = needed;
            missing.subtract(placeholders(form));
            // The singular may name the one thing in words instead of %n.
            if (text.numerus && form != m.forms.last())
                missing.remove(QStringLiteral("%n"));
            if (!missing.isEmpty()) {
                QStringList list = missing.values();
                // A QSet has no fixed order; sorting keeps the message the same from run to run.
                list.sort();
                problems << QStringLiteral("%1 missing in \"%2\": %3")
                                    .arg(list.join(QLatin1Char(' ')), form, text.where());
                break;
            }
        }
    }
    if (!problems.isEmpty()) {
        // The path and the problems go in with one arg() call, so a %1 inside a listed text is not
        // taken for a marker.
        QFAIL(qPrintable(QStringLiteral("%1 text(s) without a finished translation in %2 "
                                        "(run scripts/update-translations, then translate):\n  %3")
                                 .arg(problems.size())
                                 .arg(QDir(QStringLiteral(VC_SOURCE_DIR)).relativeFilePath(path),
                                      problems.join(QLatin1String("\n  ")))));
    }
}

void tst_TranslationCatalogues::quitOnlyForTheProgram_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("quit");
    QTest::newRow("German") << "de" << "Beenden";
    QTest::newRow("French") << "fr" << "Quitter";
}

// The word for quitting the program belongs to the main window's Quit
// command only: a dialog's button that merely closes the dialog must not
// read as if it ended the program.
void tst_TranslationCatalogues::quitOnlyForTheProgram()
{
    QFETCH(QString, language);
    QFETCH(QString, quit);
    const QString path = QStringLiteral(VC_SOURCE_DIR "/resources/translations/vellumcraftdesktop_%1.ts")
                                 .arg(language);
    QList<Message> committed;
    QString error;
    QVERIFY2(readCatalogue(path, &committed, &error), qPrintable(error));
    QStringList misused;
    // Stays false when the catalogue has no such message, so a missing Quit entry fails the test
    // too.
    bool quitCommand = false;
    for (const Message &m : qAsConst(committed)) {
        if (m.context == QLatin1String("MainWindow") && m.source == QLatin1String("Quit")) {
            // The whole list must match: one form, with the same capitals and nothing added.
            quitCommand = m.forms == QStringList { quit };
            continue;
        }
        // The type is not looked at, so unfinished translations count too. The search ignores case
        // and finds the word inside longer texts, such as "Programm beenden".
        for (const QString &form : m.forms) {
            if (form.contains(quit, Qt::CaseInsensitive))
                misused << m.where();
        }
    }
    QVERIFY2(quitCommand, qPrintable(QStringLiteral("Quit is not \"%1\"").arg(quit)));
    QVERIFY2(misused.isEmpty(),
             qPrintable(QStringLiteral("\"%1\" for texts that do not quit the program:\n  %2")
                                .arg(quit, misused.join(QLatin1String("\n  ")))));
}

// A QCoreApplication is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_TranslationCatalogues)

#include "tst_translationcatalogues.moc"
