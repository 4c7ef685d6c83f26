/*
 * Drives the start/end G-code popup and its syntax highlighter with real key and mouse events,
 * then compares the editor, the entry list and the GCodeChanged signal with what is expected. The
 * form tests share a path: setAll fills the form, parts() finds its two widgets, a click or key
 * acts on them, and a QSignalSpy counts what was sent. The rule behind most of them is that
 * filling, selecting and hiding entries must stay silent, while typing into a selected entry sends
 * its whole text. The highlighter is checked on a bare document, and one test follows typed keys
 * through a profileWatcher into the profile.
 */
#include "cstartendgcodeform.h"
#include "csyntaxhighlighter.h"
#include "defaultprofileloader.h"
#include "formtesthelpers.h"

#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

using FormsTest::child;

namespace {

// The colour the highlighter gave character pos of a line; invalid when none.
QColor colourAt(const QTextBlock &block, int pos)
{
    // QSyntaxHighlighter puts its formats on the block's layout and leaves the document's own
    // character formats alone, so the layout is the place to look. A range is half open: start 3
    // with length 7 covers positions 3 to 9.
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (pos >= r.start && pos < r.start + r.length && r.format.hasProperty(QTextFormat::ForegroundBrush))
            return r.format.foreground().color();
    return {};
}

// Turns a line into one letter per character, so that a whole line of colours compares as a string
// and a failure shows where it differs. "; {a} b" gives "GGBBBGG".
QString colours(const QTextBlock &block)
{
    QString out;
    for (int i = 0; i < block.text().length(); ++i) {
        const QColor c = colourAt(block, i);
        // A valid colour other than the two known ones becomes '?', which no expected row
        // contains, so an unplanned colour fails instead of passing for uncoloured text.
        out += c == QColor(Qt::blue) ? 'B' : c == QColor(Qt::darkGreen) ? 'G' : c.isValid() ? '?' : '.';
    }
    return out;
}

// Builds n two-line texts numbered from zero: ("start", 2) gives "start 0\nG28" and "start
// 1\nG28". The list's labels count from one, so "End G-code_2" holds the text "end 1".
QStringList texts(const QString &stem, int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << QStringLiteral("%1 %2\nG28").arg(stem).arg(i);
    return l;
}

} // namespace

class tst_CStartEndGCodeForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The language is a static
    // member and would otherwise carry over from one form to the next.
    void init() { CPopupFormBase::m_sLang.clear(); }

    void builtQuietlyOnABodyUnderTheTitle();
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row.
    void highlighting_data();
    void highlighting();
    void fillNamesAndShowsTheFirstStartText_data();
    void fillNamesAndShowsTheFirstStartText();
    void extruderCountHidesPairs();
    void clickedEntryIsEditedAndSent();
    void keyboardSelectionKeepsEditorAndEntryTogether();
    void refillSendsNothing();
    void lineEndsOfStoredText();
    void noEntryNoEdit();
    void editsReachTheProfileWithoutUndo();
    void opensShowingTheTextWhole_data();
    void opensShowingTheTextWhole();

private:
    // Borrowed pointers into the form given to parts(); they are of no use once that form is
    // destroyed.
    struct Parts
    {
        QTextEdit *editor;
        QListWidget *list;
    };
    static Parts parts(CStartEndGCodeForm &f)
    {
        return { child<QTextEdit>(&f, "textEditStartEndGCode"),
                 child<QListWidget>(&f, "listViewStartEndGCode") };
    }
};

void tst_CStartEndGCodeForm::builtQuietlyOnABodyUnderTheTitle()
{
    // Has to exist before the form, or messages given during construction would be missed.
    FormsTest::WarningRecorder recorder;
    // Declared before the form so that it is destroyed after it. In the other order the parent
    // would delete a child that lives on the stack.
    QWidget container;
    CStartEndGCodeForm form(&container);
    QCOMPARE(recorder.warnings, QStringList());
    FormsTest::checkPopupBody(&form, "startEndGCodeForm", QSize(305, 424), parts(form).editor);
    QCOMPARE(form.windowTitle(), QString("Start/End G-Code"));
    QCOMPARE(form.titleBar()->titleText(), QString("Start/End G-Code"));
    QCOMPARE(form.layout()->contentsMargins(), QMargins(21, 0, 9, 12));
}

void tst_CStartEndGCodeForm::highlighting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // per line: B blue, G dark green, . none
    // Four plain characters, the 14 of the tag with its braces, one blank, then the six of the
    // comment.
    QTest::newRow("placeholder and comment") << "G1 F{travel_speed} ; move"
                                             << QStringList { "....BBBBBBBBBBBBBB.GGGGGG" };
    QTest::newRow("comment with a placeholder") << "; {a} b" << QStringList { "GGBBBGG" };
    // A tag still open at the end of its line is green there. The line with the closing brace is
    // blue up to and including that brace: "_speed}" gives seven B, " X" two dots.
    QTest::newRow("tag over two lines") << "G1 {travel\n_speed} X"
                                        << QStringList { "...GGGGGGG", "BBBBBBB.." };
    // The open state passes through a line that has no brace at all: "b" stays green.
    QTest::newRow("tag over three lines") << "{a\nb\nc}" << QStringList { "GG", "G", "BB" };
    // Without an open tag before it, a closing brace colours nothing.
    QTest::newRow("closing brace alone") << "M104 } S200" << QStringList { "..........." };
    // A brace opened inside a comment still carries over: "z}" is blue, while the comment itself
    // ends with its line, leaving " w" plain.
    QTest::newRow("open brace after comment") << "; x {y\nz} w"
                                              << QStringList { "GGGGGG", "BB.." };
}

void tst_CStartEndGCodeForm::highlighting()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QTextDocument doc;
    doc.setPlainText(text);
    auto *highlighter = new CSyntaxHighlighter(&doc);
    // Runs the highlighting at once; the first pass of a new QSyntaxHighlighter otherwise waits
    // for the event loop, which does not run here.
    highlighter->rehighlight();
    QStringList seen;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        seen << colours(b);
    QCOMPARE(seen, expected);
}

void tst_CStartEndGCodeForm::fillNamesAndShowsTheFirstStartText_data()
{
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("ends");
    QTest::addColumn<QStringList>("names");
    // A single pair carries no number; from two pairs on each label ends in _1, _2 and so on.
    QTest::newRow("one pair") << 1 << 1 << QStringList { "Start G-code", "End G-code" };
    QTest::newRow("two pairs") << 2 << 2
                               << QStringList { "Start G-code_1", "End G-code_1", "Start G-code_2",
                                                "End G-code_2" };
    // The shorter list sets the number of pairs, so the third start text gets no entry.
    QTest::newRow("three starts, two ends")
        << 3 << 2
        << QStringList { "Start G-code_1", "End G-code_1", "Start G-code_2", "End G-code_2" };
}

void tst_CStartEndGCodeForm::fillNamesAndShowsTheFirstStartText()
{
    QFETCH(int, starts);
    QFETCH(int, ends);
    QFETCH(QStringList, names);
    CStartEndGCodeForm form(nullptr);
    QCOMPARE(form.windowTitle(), QString("Start/End G-Code"));
    // In place before the fill, so that a signal sent while the editor receives its first text
    // would be counted.
    QSignalSpy sent(&form, &CStartEndGCodeForm::GCodeChanged);
    form.setAll(texts("start", starts), texts("end", ends));
    const Parts p = parts(form);
    QStringList shown;
    for (int i = 0; i < p.list->count(); ++i)
        shown << p.list->item(i)->text();
    QCOMPARE(shown, names);
    QCOMPARE(p.list->currentRow(), 0);
    QCOMPARE(p.editor->toPlainText(), QString("start 0\nG28"));
    QCOMPARE(sent.count(), 0);
}

// Entries alternate start and end, so extruder n owns rows 2n-2 and 2n-1. Lowering the count hides
// the later pairs without removing them, and raising it brings them back.
void tst_CStartEndGCodeForm::extruderCountHidesPairs()
{
    CStartEndGCodeForm form(nullptr);
    QSignalSpy sent(&form, &CStartEndGCodeForm::GCodeChanged);
    form.setAll(texts("start", 4), texts("end", 4));
    const Parts p = parts(form);
    // Reads each item's own hidden flag, which is valid although the form is never shown here.
    auto visibleRows = [&]() {
        int n = 0;
        for (int i = 0; i < p.list->count(); ++i)
            n += p.list->item(i)->isHidden() ? 0 : 1;
        return n;
    };
    QCOMPARE(p.list->count(), 8);
    QCOMPARE(p.list->item(7)->text(), QString("End G-code_4"));
    form.setExtruderCount(2);
    QCOMPARE(visibleRows(), 4);
    // Two extruders keep rows 0 to 3; row 4, the third start entry, is the first one hidden.
    QVERIFY(p.list->item(4)->isHidden());
    form.setExtruderCount(1);
    QCOMPARE(visibleRows(), 2);
    form.setExtruderCount(4);
    QCOMPARE(visibleRows(), 8);
    QCOMPARE(p.editor->toPlainText(), QString("start 0\nG28"));
    QCOMPARE(sent.count(), 0);
}

void tst_CStartEndGCodeForm::clickedEntryIsEditedAndSent()
{
    CStartEndGCodeForm form(nullptr);
    form.setAll(texts("start", 2), texts("end", 2));
    form.show();
    const Parts p = parts(form);
    QSignalSpy sent(&form, &CStartEndGCodeForm::GCodeChanged);

    QListWidgetItem *end2 = p.list->item(3);
    QCOMPARE(end2->text(), QString("End G-code_2"));
    // The click goes to the viewport because an item view takes its mouse events there and
    // visualItemRect is given in viewport coordinates.
    QTest::mouseClick(p.list->viewport(), Qt::LeftButton, {},
                      p.list->visualItemRect(end2).center());
    QCOMPARE(p.editor->toPlainText(), QString("end 1\nG28"));
    QCOMPARE(sent.count(), 0);

    p.editor->moveCursor(QTextCursor::End);
    QTest::keyClick(p.editor, Qt::Key_X);
    QCOMPARE(sent.count(), 1);
    // The signal carries the kind (0 start, 1 end), the pair counted from zero, and the whole new
    // text. Row 3 gives 3 % 2 = 1 and 3 / 2 = 1.
    QCOMPARE(sent.at(0).at(0).toInt(), 1);
    QCOMPARE(sent.at(0).at(1).toInt(), 1);
    QCOMPARE(sent.at(0).at(2).toString(), QString("end 1\nG28x"));

    // The entry keeps the edit: leaving and coming back shows it.
    QTest::mouseClick(p.list->viewport(), Qt::LeftButton, {},
                      p.list->visualItemRect(p.list->item(0)).center());
    QCOMPARE(p.editor->toPlainText(), QString("start 0\nG28"));
    p.editor->moveCursor(QTextCursor::Start);
    QTest::keyClick(p.editor, Qt::Key_Delete);
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(1).at(0).toInt(), 0);
    QCOMPARE(sent.at(1).at(1).toInt(), 0);
    QCOMPARE(sent.at(1).at(2).toString(), QString("tart 0\nG28"));
    // Going back must show the added x from the entry itself, and the count staying at 2 proves
    // that loading a text is not taken for an edit.
    QTest::mouseClick(p.list->viewport(), Qt::LeftButton, {},
                      p.list->visualItemRect(end2).center());
    QCOMPARE(p.editor->toPlainText(), QString("end 1\nG28x"));
    QCOMPARE(sent.count(), 2);
}

void tst_CStartEndGCodeForm::keyboardSelectionKeepsEditorAndEntryTogether()
{
    CStartEndGCodeForm form(nullptr);
    form.setAll(texts("start", 2), texts("end", 2));
    form.show();
    const Parts p = parts(form);
    QSignalSpy sent(&form, &CStartEndGCodeForm::GCodeChanged);
    p.list->setFocus();
    // The arrow key changes the current row without a click, so the editor has to follow the
    // current row and not only the mouse.
    QTest::keyClick(p.list, Qt::Key_Down);
    QCOMPARE(p.list->currentRow(), 1);
    QCOMPARE(p.editor->toPlainText(), QString("end 0\nG28"));
    QCOMPARE(sent.count(), 0);
    p.editor->setFocus();
    p.editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(p.editor, "!");
    QCOMPARE(sent.count(), 1);
    // Row 1 tells the first two arguments apart: kind 1 for an end text, pair 0.
    QCOMPARE(sent.at(0).at(0).toInt(), 1);
    QCOMPARE(sent.at(0).at(1).toInt(), 0);
    QCOMPARE(sent.at(0).at(2).toString(), QString("end 0\nG28!"));
    // An entry keeps its text under Qt::UserRole. The edit of row 1 must not leak into its
    // neighbour.
    QCOMPARE(p.list->item(0)->data(Qt::UserRole).toString(), QString("start 0\nG28"));
}

void tst_CStartEndGCodeForm::refillSendsNothing()
{
    CStartEndGCodeForm form(nullptr);
    form.setAll(texts("start", 4), texts("end", 4));
    form.setExtruderCount(1);
    QSignalSpy sent(&form, &CStartEndGCodeForm::GCodeChanged);
    // A refill builds new entries that are all visible, even though one extruder was set before:
    // three pairs give six shown rows. The extruder count therefore has to be set again after a
    // fill.
    form.setAll(texts("other", 3), texts("other end", 3));
    const Parts p = parts(form);
    QCOMPARE(p.list->count(), 6);
    for (int i = 0; i < p.list->count(); ++i)
        QVERIFY(!p.list->item(i)->isHidden());
    QCOMPARE(p.editor->toPlainText(), QString("other 0\nG28"));
    QCOMPARE(sent.count(), 0);
}

void tst_CStartEndGCodeForm::lineEndsOfStoredText()
{
    CStartEndGCodeForm form(nullptr);
    form.setAll({ "G28\r\nG1 Z5" }, { "M84" });
    form.show();
    const Parts p = parts(form);
    // The stored "\r\n" must count as one line break, giving two blocks and no empty one between
    // them.
    QCOMPARE(p.editor->document()->blockCount(), 2);
    QCOMPARE(p.editor->document()->findBlockByNumber(1).text(), QString("G1 Z5"));
    QSignalSpy sent(&form, &CStartEndGCodeForm::GCodeChanged);
    p.editor->moveCursor(QTextCursor::End);
    QTest::keyClick(p.editor, Qt::Key_0);
    QCOMPARE(sent.count(), 1);
    // The text sent after an edit uses "\n" alone, whatever line ends were stored; typing 0 turns
    // Z5 into Z50.
    QCOMPARE(sent.at(0).at(2).toString(), QString("G28\nG1 Z50"));
}

void tst_CStartEndGCodeForm::noEntryNoEdit()
{
    CStartEndGCodeForm form(nullptr);
    form.show();
    const Parts p = parts(form);
    QSignalSpy sent(&form, &CStartEndGCodeForm::GCodeChanged);
    // Before any fill, and after a fill without pairs, typing goes nowhere.
    QTest::keyClicks(p.editor, "G28");
    form.setAll(texts("start", 1), texts("end", 1));
    form.setAll({}, {});
    QCOMPARE(p.list->count(), 0);
    p.editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(p.editor, "G28");
    // setPlainText changes the document even in a read-only editor, so this shows that the form
    // itself drops changes while no entry is selected.
    p.editor->setPlainText("pasted");
    QCOMPARE(sent.count(), 0);
}

void tst_CStartEndGCodeForm::editsReachTheProfileWithoutUndo()
{
    std::unique_ptr<CGlobalSettings> global(new CGlobalSettings);
    FormsTest::clearSettingsFolder();
    FormsTest::Hub hub;
    CStartEndGCodeForm form(nullptr);
    // As the main window wires the editor at start-up.
    connect(hub.hub.get(), &profileWatcher::setGCode, &form, &CStartEndGCodeForm::setAll);
    connect(hub.hub.get(), &profileWatcher::setExtruderCount, &form,
            &CStartEndGCodeForm::setExtruderCount);
    connect(&form, &CStartEndGCodeForm::GCodeChanged, hub.hub.get(), &profileWatcher::gcodeChanged);
    // Comes after the connections, because the form gets its texts and extruder count only through
    // these signals.
    hub.hub->initGUI();
    const Parts p = parts(form);
    const QStringList start = *hub.prof->getStartGCode();
    QVERIFY(!start.isEmpty());
    // The stored text may have "\r\n" while the editor gives back "\n", so one side is converted
    // before comparing.
    QCOMPARE(p.editor->toPlainText(), QString(start.first()).replace("\r\n", "\n"));
    QVERIFY(!p.list->item(0)->isHidden());
    if (p.list->count() > 2)
        QVERIFY(p.list->item(2)->isHidden());

    form.show();
    QSignalSpy slicing(hub.hub.get(), &profileWatcher::updateScene);
    p.editor->moveCursor(QTextCursor::End);
    QTest::keyClick(p.editor, Qt::Key_Return);
    QTest::keyClicks(p.editor, "M300");
    QVERIFY(hub.prof->getStartGCode()->first().endsWith("\nM300"));
    // Typed G-code goes straight into the profile and leaves the undo stack empty.
    QCOMPARE(hub.stack->count(), 0);
    // One scene update per key: Return plus the four characters of M300.
    QCOMPARE(slicing.count(), 5);
}

// However small it was left, the popup opens with the shown text whole (no
// line cut, nothing to scroll) and every entry of the list in view.
void tst_CStartEndGCodeForm::opensShowingTheTextWhole_data()
{
    QTest::addColumn<int>("extruders");
    QTest::newRow("one extruder") << 1;
    QTest::newRow("two extruders") << 2;
}

void tst_CStartEndGCodeForm::opensShowingTheTextWhole()
{
    QFETCH(int, extruders);
    CStartEndGCodeForm form(nullptr);
    const QStringList start { defaultProfileLoader::builtInStartGCode(1),
                              defaultProfileLoader::builtInStartGCode(2) };
    const QStringList end { defaultProfileLoader::builtInEndGCode(1),
                            defaultProfileLoader::builtInEndGCode(2) };
    form.setAll(start, end);
    // Set after setAll, since a fill shows every entry again. With one extruder the second pair is
    // filled but hidden.
    form.setExtruderCount(extruders);
    // Far too small on purpose and done before show(), so the form has to grow while opening.
    form.resize(200, 200);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const Parts p = parts(form);
    // Where the screen has room: a large font can make the lines longer than
    // the screen is wide (the test platform's screen is 800 x 600), and the
    // popup then takes the screen's whole width and scrolls across.
    const QSize room = form.screen()->availableGeometry().size();
    // The scroll range settles only as layout events are handled, so the check polls instead of
    // reading it once.
    if (form.width() < room.width())
        QTRY_COMPARE_WITH_TIMEOUT(p.editor->horizontalScrollBar()->maximum(), 0, 60000);
    else
        QCOMPARE(form.width(), room.width());
    if (form.height() < room.height())
        QTRY_COMPARE_WITH_TIMEOUT(p.editor->verticalScrollBar()->maximum(), 0, 60000);
    else
        QCOMPARE(form.height(), room.height());
    for (int row = 0; row < p.list->count(); ++row) {
        // A hidden row takes no place in the view, so only shown rows must lie wholly inside the
        // viewport.
        if (p.list->item(row)->isHidden())
            continue;
        const QRect r = p.list->visualRect(p.list->model()->index(row, 0));
        QVERIFY2(p.list->viewport()->rect().contains(r), qPrintable(p.list->item(row)->text()));
    }
}

// The test class is declared in a source file, so its moc output is included here by hand; without
// it the program would not link.
VC_FORMS_TEST_MAIN(tst_CStartEndGCodeForm)
#include "tst_cstartendgcodeform.moc"
