#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QtTest>

// Header-only checks of what a window shows, measured at run time with the
// fonts and style in use.
namespace TestSupport {

// How an entry of a list is drawn at a given width.
inline QImage drawnEntry(QAbstractItemView *list, const QModelIndex &index, int width)
{
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.font = list->font();
    option.decorationSize = list->iconSize();
    option.rect = QRect(0, 0, width, list->visualRect(index).height());
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    list->itemDelegate(index)->paint(&painter, option, index);
    return image;
}

// The entries of a combo box that its open list cuts: an entry is whole when
// the list draws it at its width exactly as it does with room to spare.
inline QStringList entriesCutInOpenList(QComboBox *box)
{
    box->showPopup();
    QAbstractItemView *list = box->view();
    if (!QTest::qWaitFor([list] { return list->isVisible(); }, 10000))
        return { QStringLiteral("(the list did not open)") };
    QStringList cut;
    const int width = list->viewport()->width();
    for (int row = 0; row < box->count(); ++row) {
        const QModelIndex index = list->model()->index(row, box->modelColumn());
        const QImage shown = drawnEntry(list, index, width);
        const QImage roomy = drawnEntry(list, index, width + 400).copy(shown.rect());
        if (shown != roomy)
            cut << box->itemText(row);
    }
    box->hidePopup();
    return cut;
}

} // namespace TestSupport
