#include "ctoolcolumn.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>

namespace {

// The bars at their full length: a tool bar given less hides its last
// buttons behind an extension arrow.
class FullLength : public QWidget
{
public:
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

CToolColumn::CToolColumn(QLayout *column, QWidget *parent) : QScrollArea(parent)
{
    auto *contents = new FullLength;
    contents->setLayout(column);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setWidgetResizable(true);
    setWidget(contents);
    // The column widens for the scroll bar while it shows.
    verticalScrollBar()->installEventFilter(this);
}

QSize CToolColumn::sizeHint() const
{
    const QSize bars = widget() ? widget()->sizeHint() : QSize();
    const int bar = verticalScrollBar()->isVisibleTo(this) ? verticalScrollBar()->sizeHint().width() : 0;
    return QSize(bars.width() + bar, bars.height());
}

QSize CToolColumn::minimumSizeHint() const
{
    return QSize(sizeHint().width(), 0);
}

bool CToolColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == verticalScrollBar()
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
