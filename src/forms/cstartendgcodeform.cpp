#include "cstartendgcodeform.h"

#include "csyntaxhighlighter.h"
#include "popupbody.h"
#include "ui_startEndGCodeForm.h"

#include <QEvent>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QtMath>

CStartEndGCodeForm::CStartEndGCodeForm(QWidget *parent)
    : CPopupFormBase(popupRight, parent), ui(std::make_unique<Ui_startEndGCodeForm>())
{
    m_Layout.setContentsMargins(21, 0, 9, 12);
    m_pBody = buildPopupBody(*ui, this, m_Layout);
    CPopupFormBase::setWindowTitle(tr("Start/End G-Code"));
    new CSyntaxHighlighter(ui->textEditStartEndGCode->document());

    connect(ui->listViewStartEndGCode, &QListWidget::itemClicked, this,
            &CStartEndGCodeForm::selectGCode);
    // The editor always shows the entry it edits, also when the current
    // entry changes from the keyboard.
    connect(ui->listViewStartEndGCode, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *current) { showEntry(current); });
    connect(ui->textEditStartEndGCode, &QTextEdit::textChanged, this,
            &CStartEndGCodeForm::textChanged);
    ui->textEditStartEndGCode->setReadOnly(true);
    // Room the popup gains goes to the text; the list keeps its entries' height.
    ui->splitter->setStretchFactor(0, 1);
    ui->splitter->setStretchFactor(1, 0);

    setPopupLanguage(this, m_pBody, CPopupFormBase::m_sLang);
}

CStartEndGCodeForm::~CStartEndGCodeForm() = default;

void CStartEndGCodeForm::setAll(const QStringList &lstStart, const QStringList &lstEnd)
{
    m_bSignalsEnabled = false;
    ui->listViewStartEndGCode->clear();
    m_lstStartItems.clear();
    m_lstEndItems.clear();

    const int n = qMin(lstStart.size(), lstEnd.size());
    const auto name = [n](const QString &base, int k) {
        return n == 1 ? base : base + QStringLiteral("_%1").arg(k + 1);
    };
    for (int k = 0; k < n; ++k) {
        auto *start = new QListWidgetItem(name(tr("Start G-code"), k), ui->listViewStartEndGCode);
        start->setData(Qt::UserRole, lstStart.at(k));
        m_lstStartItems.append(start);
        auto *end = new QListWidgetItem(name(tr("End G-code"), k), ui->listViewStartEndGCode);
        end->setData(Qt::UserRole, lstEnd.at(k));
        m_lstEndItems.append(end);
        if (k == 0) {
            ui->listViewStartEndGCode->setCurrentItem(start);
            ui->textEditStartEndGCode->setPlainText(lstStart.at(0));
        }
    }
    // Without an entry there is nowhere to keep an edit.
    ui->textEditStartEndGCode->setReadOnly(n == 0);
    m_bSignalsEnabled = true;
}

void CStartEndGCodeForm::showEntry(QListWidgetItem *item)
{
    if (!item)
        return;
    const bool was = m_bSignalsEnabled;
    m_bSignalsEnabled = false;
    ui->textEditStartEndGCode->setPlainText(item->data(Qt::UserRole).toString());
    m_bSignalsEnabled = was;
}

void CStartEndGCodeForm::selectGCode()
{
    m_bSignalsEnabled = false;
    if (QListWidgetItem *item = ui->listViewStartEndGCode->currentItem())
        ui->textEditStartEndGCode->setPlainText(item->data(Qt::UserRole).toString());
    m_bSignalsEnabled = true;
}

void CStartEndGCodeForm::textChanged()
{
    if (!m_bSignalsEnabled)
        return;
    QListWidgetItem *item = ui->listViewStartEndGCode->currentItem();
    if (!item)
        return;
    const int row = ui->listViewStartEndGCode->row(item);
    const QString text = ui->textEditStartEndGCode->toPlainText();
    item->setData(Qt::UserRole, text);
    emit GCodeChanged(row % 2, row / 2, text);
}

void CStartEndGCodeForm::setExtruderCount(int count)
{
    for (int k = 0; k < m_lstStartItems.size(); ++k) {
        m_lstStartItems.at(k)->setHidden(k >= count);
        m_lstEndItems.at(k)->setHidden(k >= count);
    }
}

void CStartEndGCodeForm::showEvent(QShowEvent *event)
{
    CPopupFormBase::showEvent(event);
    growToText();
}

// Opens showing the text whole where the screen has room: the editor as wide
// as its longest line and as tall as its lines, the list as tall as the
// entries it shows. Never smaller than it was.
void CStartEndGCodeForm::growToText()
{
    QTextEdit *editor = ui->textEditStartEndGCode;
    QListWidget *list = ui->listViewStartEndGCode;
    const QSizeF text = editor->document()->size();
    // A screen too low for every line leaves a vertical scroll bar: room for
    // it keeps the lines whole all the same.
    const int bar = editor->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, editor);
    const QSize editorNeeds = QSize(qCeil(text.width()) + bar, qCeil(text.height()))
        + QSize(2 * editor->frameWidth(), 2 * editor->frameWidth());
    int listNeeds = 2 * list->frameWidth();
    for (int row = 0; row < list->count(); ++row) {
        if (!list->item(row)->isHidden())
            listNeeds += list->sizeHintForRow(row);
    }
    listNeeds = qMax(listNeeds, list->minimumSizeHint().height()); // what the splitter leaves it
    const QSize more(qMax(0, editorNeeds.width() - editor->width()),
                     qMax(0, editorNeeds.height() + listNeeds - editor->height() - list->height()));
    QSize wanted = size() + more;
    if (const QScreen *s = screen())
        wanted = wanted.boundedTo(s->availableGeometry().size());
    resize(size().expandedTo(wanted));
    // The list no taller than its entries; the rest for the text.
    const int both = ui->splitter->height() - ui->splitter->handleWidth();
    if (list->height() > listNeeds && both > listNeeds)
        ui->splitter->setSizes({ both - listNeeds, listNeeds });
}

void CStartEndGCodeForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(m_pBody);
    CPopupFormBase::changeEvent(event);
}
