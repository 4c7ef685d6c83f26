#include "popupformbase.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLayout>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

QString CPopupFormBase::m_sLang;
bool CPopupFormBase::m_bUsingStyle = true;

CPopupFormBase::CPopupFormBase(PopupFormPos pos, QWidget *parent)
    : QDialog(parent), m_pSizeGrip(new QSizeGrip(this)), m_Position(pos)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);

    m_Layout.setContentsMargins(0, 0, 0, 0);
    m_Layout.setSpacing(6);
    m_Layout.addWidget(&m_TitleBar, 0, 0, 1, 1);
    if (pos == popupRight)
        m_Layout.setContentsMargins(21, 0, 9, 12);
    m_Layout.setRowStretch(1, 1);
    setLayout(&m_Layout);

    connect(this, &CPopupFormBase::WindowTitleChanged, &m_TitleBar,
            &CWindowTitleBar::UpdateWindowTitle);
    connect(&m_TitleBar, &CWindowTitleBar::FormWasMoved, this, &CPopupFormBase::formWasMoved);

    if (!m_sLang.isEmpty())
        setLocale(QLocale(m_sLang));
}

CPopupFormBase::CPopupFormBase(PopupFormPos pos, int index, int count, QWidget *toolbar,
                               QWidget *parent)
    : QDialog(parent),
      m_pSizeGrip(new QSizeGrip(this)),
      m_Position(pos),
      m_iIndex(index),
      m_iCount(count == 0 ? 1 : count),
      m_pToolbar(toolbar)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    if (!m_sLang.isEmpty())
        setLocale(QLocale(m_sLang));
}

CPopupFormBase::~CPopupFormBase()
{
    delete m_pCache;
}

void CPopupFormBase::setToolbarPtr(QWidget *toolbar, int index, int count, int toolbarWidth)
{
    m_pToolbar = toolbar;
    m_iIndex = index;
    m_iCount = count == 0 ? 1 : count;
    m_iToolbarWidth = toolbarWidth;
}

void CPopupFormBase::setToolbarWidth(int width)
{
    m_iToolbarWidth = width;
}

QPoint CPopupFormBase::anchorOffset(int toolbarWidth, int anchorWidth, int anchorHeight, int index,
                                    int count)
{
    if (count == 0)
        count = 1;
    const int x = toolbarWidth - (toolbarWidth - anchorWidth) / 2;
    const int y = int(float(anchorHeight) / float(count) * float(index)) + 2;
    return {x, y};
}

void CPopupFormBase::updateWindowPos()
{
    if (!m_pToolbar || m_bMoved)
        return;
    const QPoint offset = anchorOffset(m_iToolbarWidth, m_pToolbar->width(), m_pToolbar->height(),
                                       m_iIndex, m_iCount);
    // Mapped through the anchor's own parent: the bars sit in a scrolled
    // column of the container, not in the container itself.
    QPoint p = m_pToolbar->pos();
    if (QWidget *owner = m_pToolbar->parentWidget())
        p = owner->mapToGlobal(p);
    setWindowPosition(p + offset);
}

void CPopupFormBase::setWindowPosition(QPoint p)
{
    switch (m_Position) {
    case popupLeft:
        p.rx() -= width() + 2;
        break;
    case popupAbove:
        p.ry() -= height() + 2;
        break;
    case popupBelow:
        p.ry() += 12;
        break;
    case popupRight:
        break;
    }
    move(p);
}

void CPopupFormBase::setWindowTitle(const QString &title)
{
    QDialog::setWindowTitle(title);
    m_TitleBar.setWindowTitle(title);
}

void CPopupFormBase::setWindowSize(const QRect &rect)
{
    if (rect.width() != 0 && rect.height() != 0) {
        setGeometry(rect);
        // A rectangle remembered smaller than the contents grows to them.
        growToContents(this);
    }
}

void CPopupFormBase::growToContents(QWidget *window)
{
    if (!window)
        return;
    // Contents changed since the window was last laid out (texts or a locale
    // set just before the show) reach the layouts around them only once posted
    // requests run, after the show, and from a hidden page (a stack's) not at
    // all: lay every layout out again, innermost first, so that the hint below
    // is that of the contents the window opens with.
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    std::reverse(widgets.begin(), widgets.end());
    widgets << window;
    for (QWidget *w : qAsConst(widgets)) {
        if (QLayout *layout = w->layout()) {
            layout->invalidate();
            layout->activate();
        }
    }
    QSize floor = window->sizeHint();
    // A scroll area asks for no more than a part of a large contents; the
    // window then needs the rest too.
    for (const QScrollArea *area : window->findChildren<QScrollArea *>()) {
        const QWidget *contents = area->widget();
        if (!contents || area->isHidden())
            continue;
        const int frame = 2 * area->frameWidth();
        const QSize need = (area->widgetResizable() ? contents->sizeHint() : contents->size())
            + QSize(frame, frame);
        floor += (need - area->sizeHint()).expandedTo(QSize(0, 0));
    }
    window->resize(window->size().expandedTo(floor));
}

void CPopupFormBase::fitListToItems(QComboBox *box)
{
    if (!box)
        return;
    // Each entry measured as the list draws it: a menu item of the box's style.
    QStyleOptionMenuItem item;
    item.initFrom(box);
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.checkType = QStyleOptionMenuItem::NonExclusive;
    item.checked = true;
    item.maxIconWidth = box->iconSize().width() + 4;
    item.font = box->font();
    item.fontMetrics = box->fontMetrics();
    int widest = 0;
    for (int i = 0; i < box->count(); ++i) {
        item.text = box->itemText(i);
        const QSize text(box->fontMetrics().horizontalAdvance(item.text),
                         box->fontMetrics().height());
        widest = qMax(widest,
                      box->style()->sizeFromContents(QStyle::CT_MenuItem, &item, text, box).width());
    }
    QAbstractItemView *list = box->view();
    list->setMinimumWidth(widest + 2 * list->frameWidth()
                          + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

void CPopupFormBase::CenterOnScreen() {}

void CPopupFormBase::show()
{
    m_bMoved = false;
    updateWindowPos();
    QDialog::show();
}

void CPopupFormBase::setVisible(bool visible)
{
    // Sized before its window is made and mapped: a window that changes size
    // while the window manager frames it can be reported to stand at (0, 0),
    // and the drop-down lists inside it then open that far from their boxes.
    if (visible && !isVisible())
        growToContents(this); // lays its own layout out too
    QDialog::setVisible(visible);
}

void CPopupFormBase::hide()
{
    m_bMoved = false;
    QDialog::hide();
}

void CPopupFormBase::formWasMoved()
{
    m_bMoved = true;
}

void CPopupFormBase::paintEvent(QPaintEvent *)
{
    if (!m_pCache)
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, *m_pCache);
}

void CPopupFormBase::resizeEvent(QResizeEvent *event)
{
    const int w = event->size().width();
    const int h = event->size().height();

    delete m_pCache;
    m_pCache = new QPixmap(event->size());
    m_pCache->fill(Qt::transparent);
    {
        QPainter painter(m_pCache);

        QPolygon title;
        QPolygon body;
        if (m_Position == popupRight) {
            title << QPoint(1, 1) << QPoint(1, 33) << QPoint(w - 1, 33) << QPoint(w - 1, 1);
            body << QPoint(1, 33) << QPoint(1, h - 1) << QPoint(w - 1, h - 1) << QPoint(w - 1, 33);
        } else if (m_Position == popupLeft) {
            const int a = int((w - 1) - 11.55 + 0.5);
            title << QPoint(a, 0) << QPoint(a, 10) << QPoint(w - 1, 17) << QPoint(a, 23)
                  << QPoint(a, 33) << QPoint(0, 33) << QPoint(0, 0);
            body << QPoint(w - 13, 33) << QPoint(w - 13, h - 1) << QPoint(0, h - 1)
                 << QPoint(0, 33);
        }

        QLinearGradient gradient(0, 0, 0, 33);
        if (m_bUsingStyle) {
            painter.setPen(QColor(220, 222, 223));
            gradient.setColorAt(0, QColor(255, 255, 255));
            gradient.setColorAt(1, QColor(245, 245, 245));
        } else {
            painter.setPen(Qt::NoPen);
            gradient.setColorAt(0, palette().color(QPalette::Light));
            gradient.setColorAt(0.5, palette().color(QPalette::Light));
            gradient.setColorAt(1, palette().color(QPalette::Midlight));
        }
        painter.setBrush(gradient);
        if (!title.isEmpty())
            painter.drawPolygon(title, Qt::OddEvenFill);

        if (m_bUsingStyle && !body.isEmpty()) {
            painter.setBrush(QColor(241, 241, 241));
            painter.drawPolygon(body);
        }
    }

    m_pSizeGrip->move(w - 32, h - 32);
    m_pSizeGrip->resize(32, 32);
    QDialog::resizeEvent(event);
}

void CPopupFormBase::showEvent(QShowEvent *)
{
    // Opened at least at the size the layout asks for: the contents whole,
    // none behind scroll bars, whatever size the form was designed at.
    growToContents(this);
    CenterOnScreen();
}
