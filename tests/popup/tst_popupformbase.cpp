#include "popupformbase.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace {

// Notes the size of the popup and of its native window when it is shown.
class ShowWatch : public QObject
{
public:
    QSize widget, window;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && widget.isEmpty()) {
            auto *w = static_cast<QWidget *>(watched);
            widget = w->size();
            window = w->windowHandle() ? w->windowHandle()->geometry().size() : QSize();
        }
        return false;
    }
};

// Grows a dialog to its contents when it is shown, as the application does
// with every dialog.
class GrowAtShow : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            CPopupFormBase::growToContents(static_cast<QWidget *>(watched));
        return false;
    }
};

} // namespace

// Popups are placed beside a tool bar of the container; the container is the
// popup's parent and the tool bar's parent, as in the window.
class tst_PopupFormBase : public QObject
{
    Q_OBJECT
private slots:
    void init() { CPopupFormBase::m_bUsingStyle = true; CPopupFormBase::m_sLang.clear(); }

    void anchorOffset_data()
    {
        QTest::addColumn<int>("toolbarWidth");
        QTest::addColumn<int>("anchorWidth");
        QTest::addColumn<int>("anchorHeight");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("first slot") << 60 << 60 << 200 << 0 << 7 << QPoint(60, 2);
        // float division before truncation: 200 / 7 * 2 = 57.14
        QTest::newRow("seven slots, third") << 60 << 60 << 200 << 2 << 7 << QPoint(60, 59);
        QTest::newRow("narrow anchor centred") << 60 << 41 << 100 << 1 << 2 << QPoint(51, 52);
        QTest::newRow("count 0 taken as 1") << 60 << 60 << 90 << 1 << 0 << QPoint(60, 92);
    }
    void anchorOffset()
    {
        QFETCH(int, toolbarWidth);
        QFETCH(int, anchorWidth);
        QFETCH(int, anchorHeight);
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(QPoint, offset);
        QCOMPARE(CPopupFormBase::anchorOffset(toolbarWidth, anchorWidth, anchorHeight, index, count),
                 offset);
    }

    void placementFollowsAnchorUntilDragged()
    {
        QWidget container;
        container.setGeometry(100, 100, 800, 600);
        QWidget toolbar(&container);
        toolbar.setGeometry(0, 50, 60, 200);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));

        CPopupFormBase popup(CPopupFormBase::popupRight, &container);
        popup.setToolbarPtr(&toolbar, 2, 0, 60);
        QCOMPARE(popup.anchorCount(), 1);
        popup.setToolbarPtr(&toolbar, 2, 7, 60);
        popup.resize(200, 150);
        popup.show();
        const QPoint expected = container.mapToGlobal(QPoint(0, 50)) + QPoint(60, 59);
        QTRY_COMPARE_WITH_TIMEOUT(popup.pos(), expected, 60000);

        // A drag on the title bar keeps the popup where the user put it ...
        QTest::mousePress(popup.titleBar(), Qt::LeftButton, {}, QPoint(10, 10));
        QMouseEvent move(QEvent::MouseMove, QPoint(40, 30), popup.titleBar()->mapToGlobal(QPoint(40, 30)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(popup.titleBar(), &move);
        QTest::mouseRelease(popup.titleBar(), Qt::LeftButton, {}, QPoint(40, 30));
        QVERIFY(popup.wasMoved());
        const QPoint dragged = popup.pos();
        QVERIFY(dragged != expected);
        popup.updateWindowPos();
        QCOMPARE(popup.pos(), dragged);

        // ... until it is hidden and shown again.
        popup.hide();
        QVERIFY(!popup.wasMoved());
        popup.show();
        QTRY_COMPARE_WITH_TIMEOUT(popup.pos(), expected, 60000);
    }

    void withoutAnchorStaysWhereItIs()
    {
        CPopupFormBase popup(CPopupFormBase::popupRight, nullptr);
        popup.setGeometry(300, 200, 180, 120);
        popup.setWindowSize(QRect(0, 0, 0, 50));
        popup.setWindowSize(QRect(0, 0, 50, 0));
        QCOMPARE(popup.geometry(), QRect(300, 200, 180, 120));
        popup.show();
        QCOMPARE(popup.pos(), QPoint(300, 200));
        popup.setWindowSize(QRect(10, 20, 220, 160));
        QCOMPARE(popup.geometry(),
                 QRect(QPoint(10, 20), QSize(220, 160).expandedTo(popup.sizeHint())));
    }

    void positionShiftsPoint_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<QPoint>("moved");
        QTest::newRow("right") << int(CPopupFormBase::popupRight) << QPoint(500, 300);
        QTest::newRow("left") << int(CPopupFormBase::popupLeft) << QPoint(500 - 200 - 2, 300);
        QTest::newRow("above") << int(CPopupFormBase::popupAbove) << QPoint(500, 300 - 100 - 2);
        QTest::newRow("below") << int(CPopupFormBase::popupBelow) << QPoint(500, 312);
    }
    void positionShiftsPoint()
    {
        QFETCH(int, pos);
        QFETCH(QPoint, moved);
        CPopupFormBase popup(CPopupFormBase::PopupFormPos(pos), nullptr);
        popup.resize(200, 100);
        popup.setWindowPosition(QPoint(500, 300));
        QCOMPARE(popup.pos(), moved);
    }

    void backgroundPicture()
    {
        CPopupFormBase styled(CPopupFormBase::popupRight, nullptr);
        styled.resize(200, 150);
        styled.show();
        QVERIFY(QTest::qWaitForWindowExposed(&styled));
        QImage image = styled.backgroundPicture()->toImage();
        QCOMPARE(image.pixelColor(100, 100), QColor(241, 241, 241));      // body
        QCOMPARE(image.pixelColor(1, 100), QColor(220, 222, 223));        // its outline
        QCOMPARE(image.pixelColor(0, 100).alpha(), 0);                    // inset by 1 px
        // the band fades from white to (245, 245, 245)
        QVERIFY(image.pixelColor(100, 3).red() >= 253);
        QVERIFY(image.pixelColor(100, 31).red() <= 247);

        CPopupFormBase::m_bUsingStyle = false;
        CPopupFormBase plain(CPopupFormBase::popupRight, nullptr);
        plain.resize(200, 150);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        image = plain.backgroundPicture()->toImage();
        QCOMPARE(image.pixelColor(100, 100).alpha(), 0); // no body drawn
        QCOMPARE(image.pixelColor(100, 1).rgb(), plain.palette().color(QPalette::Light).rgb());

        CPopupFormBase::m_bUsingStyle = true;
        CPopupFormBase left(CPopupFormBase::popupLeft, nullptr);
        left.resize(200, 150);
        left.show();
        QVERIFY(QTest::qWaitForWindowExposed(&left));
        image = left.backgroundPicture()->toImage();
        QVERIFY(image.pixelColor(196, 17).alpha() > 0);  // the arrow's tip
        QCOMPARE(image.pixelColor(196, 5).alpha(), 0);   // beside the arrow
        QCOMPARE(image.pixelColor(197, 100).alpha(), 0); // body is 12 px narrower
        QCOMPARE(image.pixelColor(100, 100), QColor(241, 241, 241));
    }

    void grownBeforeItsWindowIsMade_data()
    {
        QTest::addColumn<bool>("modal");
        QTest::newRow("shown") << false;
        QTest::newRow("run modally") << true;
    }
    // Contents that ask more than the popup's size: it grows before its
    // window is made, since a window that changes size while the window
    // manager frames it can be taken to stand at (0, 0), and lists that
    // open from it then open far from their boxes.
    void grownBeforeItsWindowIsMade()
    {
        QFETCH(bool, modal);
        CPopupFormBase popup(CPopupFormBase::popupRight, nullptr);
        auto *contents = new QLabel(QStringLiteral("contents"));
        contents->setMinimumSize(400, 300);
        static_cast<QGridLayout *>(popup.layout())->addWidget(contents, 1, 0);
        popup.move(120, 90);
        popup.resize(100, 80);
        ShowWatch watch;
        popup.installEventFilter(&watch);
        if (modal) {
            QTimer::singleShot(0, &popup, &QDialog::accept);
            popup.exec();
        } else {
            popup.show();
        }
        QVERIFY(watch.widget.width() >= 400 && watch.widget.height() >= 300);
        QCOMPARE(watch.window, watch.widget);
    }

    void contentsChangedBeforeTheShowAreWhole_data()
    {
        QTest::addColumn<bool>("popup");
        QTest::addColumn<bool>("onShownPage");
        QTest::newRow("popup, text on the shown page") << true << true;
        QTest::newRow("popup, text on a page behind") << true << false;
        QTest::newRow("dialog, text on the shown page") << false << true;
        QTest::newRow("dialog, text on a page behind") << false << false;
    }
    // A text set after the window was last laid out (as forms fill their
    // fields just before they open) is whole once the window shows, on the
    // page shown as on the pages behind it.
    void contentsChangedBeforeTheShowAreWhole()
    {
        QFETCH(bool, popup);
        QFETCH(bool, onShownPage);
        std::unique_ptr<QDialog> window;
        GrowAtShow grow;
        auto *pages = new QStackedWidget;
        if (popup) {
            window = std::make_unique<CPopupFormBase>(CPopupFormBase::popupRight, nullptr);
            static_cast<QGridLayout *>(window->layout())->addWidget(pages, 1, 0);
        } else {
            window = std::make_unique<QDialog>();
            (new QVBoxLayout(window.get()))->addWidget(pages);
            window->installEventFilter(&grow);
        }
        QLabel *labels[2];
        for (QLabel *&label : labels) {
            auto *page = new QWidget;
            label = new QLabel(QStringLiteral("Short"), page);
            (new QVBoxLayout(page))->addWidget(label);
            pages->addWidget(page);
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->hide();

        const QString text
            = QStringLiteral("A text far longer than the window was first laid out for");
        labels[onShownPage ? 0 : 1]->setText(text);
        window->show();
        const int textWidth = window->fontMetrics().horizontalAdvance(text);
        QVERIFY2(window->width() > textWidth,
                 qPrintable(
                     QString("%1 px wide for %2 px of text").arg(window->width()).arg(textWidth)));
    }

    void titleAndLocale()
    {
        CPopupFormBase english(CPopupFormBase::popupRight, nullptr);
        QCOMPARE(english.locale(), QLocale());
        english.setWindowTitle(QStringLiteral("Rotate"));
        QCOMPARE(english.windowTitle(), QStringLiteral("Rotate"));
        QCOMPARE(english.titleBar()->titleText(), QStringLiteral("Rotate"));

        CPopupFormBase::m_sLang = QStringLiteral("fr");
        CPopupFormBase french(CPopupFormBase::popupRight, nullptr);
        QCOMPARE(french.locale().decimalPoint(), QChar(','));
        // The bar copies a title set behind its back when asked to.
        french.QDialog::setWindowTitle(QStringLiteral("Échelle"));
        emit french.WindowTitleChanged();
        QCOMPARE(french.titleBar()->titleText(), QStringLiteral("Échelle"));
    }
};

QTEST_MAIN(tst_PopupFormBase)
#include "tst_popupformbase.moc"
