#pragma once

#include "vcresources.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QTranslator>
#include <QtTest>

// Header-only checks of what a window shows, measured at run time with the
// fonts and style in use.
namespace TestSupport {

// The application in a catalogue's language (none: English) and with the
// style sheet the main window gives it. Both are taken away again with the
// fixture, also when a check ends the test early.
class WindowLanguageAndStyle
{
public:
    explicit WindowLanguageAndStyle(const QString &catalogue)
    {
        vcInitResources();
        if (!catalogue.isEmpty()) {
            m_ready = m_translator.load(catalogue);
            if (!m_ready)
                return;
            QCoreApplication::installTranslator(&m_translator);
        }
        QFile qss(QStringLiteral(":/new/prefix/qss/style.qss"));
        m_ready = qss.open(QIODevice::ReadOnly);
        if (m_ready)
            qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    }
    ~WindowLanguageAndStyle()
    {
        qApp->setStyleSheet(QString());
        QCoreApplication::removeTranslator(&m_translator);
    }
    WindowLanguageAndStyle(const WindowLanguageAndStyle &) = delete;
    WindowLanguageAndStyle &operator=(const WindowLanguageAndStyle &) = delete;

    // False when the catalogue or the style sheet could not be read.
    bool ready() const { return m_ready; }

private:
    QTranslator m_translator;
    bool m_ready = true;
};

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
