/*
 * Shows a popup's title centred in a band of fixed height and lets the user drag the popup by it.
 * The text arrives in two ways: pushed through setWindowTitle, or pulled from the top-level window
 * by UpdateWindowTitle. A press starts the drag, each move is reported through FormWasMoved, and
 * the release restores the cursor.
 */
#include "cwindowtitlebar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

CWindowTitleBar::CWindowTitleBar(QWidget *parent) : QWidget(parent), m_pLabel(new QLabel(this))
{
    setFixedHeight(33);
    m_pLabel->setStyleSheet(
            QStringLiteral("color: black; font-family: Sans; font-weight: bold; font-size: 14px"));

    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_pLabel);
    row->addStretch();
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    column->addLayout(row);
    column->addStretch();

    UpdateWindowTitle();
}

CWindowTitleBar::~CWindowTitleBar()
{
    delete m_pCache;
}

void CWindowTitleBar::setWindowTitle(const QString &title)
{
    m_pLabel->setText(title);
}

QString CWindowTitleBar::titleText() const
{
    return m_pLabel->text();
}

void CWindowTitleBar::UpdateWindowTitle()
{
    m_pLabel->setText(window()->windowTitle());
}

void CWindowTitleBar::mousePressEvent(QMouseEvent *event)
{
    m_PressPos = event->pos();
    setCursor(Qt::SizeAllCursor);
}

void CWindowTitleBar::mouseReleaseEvent(QMouseEvent *)
{
    setCursor(Qt::ArrowCursor);
}

void CWindowTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    window()->move(event->globalPos() - m_PressPos);
    // CPopupFormBase answers by marking itself as moved, which stops updateWindowPos from pulling
    // the popup back to its tool bar.
    emit FormWasMoved();
}

void CWindowTitleBar::paintEvent(QPaintEvent *)
{
    // No pixmap exists before the first resize event.
    if (!m_pCache)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, *m_pCache);
}

void CWindowTitleBar::resizeEvent(QResizeEvent *event)
{
    // Transparent: the popup's own title band shows through.
    delete m_pCache;
    m_pCache = new QPixmap(event->size());
    m_pCache->fill(Qt::transparent);
}
