#pragma once

#include <QScrollArea>

class QLayout;

// The view container's left column of tool bars. It keeps every bar at its
// full length, so no button ever moves into a bar's overflow menu, and
// scrolls when the window is too short for all of them; it is as wide as the
// bars, plus the scroll bar while that shows.
class CToolColumn : public QScrollArea
{
    Q_OBJECT
public:
    // Takes over `column` (the bars and the lines between them).
    explicit CToolColumn(QLayout *column, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
