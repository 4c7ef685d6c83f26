#pragma once

#include "cwindowtitlebar.h"

#include <QDialog>
#include <QGridLayout>

class QComboBox;
class QPixmap;
class QSizeGrip;

// Base of every popup panel: a frameless tool dialog with its own drawn
// title band and body, a draggable title bar and a size grip, placed beside
// the tool-bar button that opens it.
class CPopupFormBase : public QDialog
{
    Q_OBJECT
public:
    enum PopupFormPos { popupRight = 0, popupLeft = 1, popupAbove = 2, popupBelow = 3 };

    CPopupFormBase(PopupFormPos pos, QWidget *parent);
    // Takes the anchor at once; builds no layout and makes no connections.
    CPopupFormBase(PopupFormPos pos, int index, int count, QWidget *toolbar, QWidget *parent);
    ~CPopupFormBase() override;

    void setToolbarPtr(QWidget *toolbar, int index, int count, int toolbarWidth);
    void setToolbarWidth(int width);
    void setWindowPosition(QPoint p);
    void setWindowTitle(const QString &title);
    void setWindowSize(const QRect &rect);
    // Hook run on every show; the dialog's own centring is skipped on purpose.
    void CenterOnScreen();

    PopupFormPos position() const { return m_Position; }
    int anchorIndex() const { return m_iIndex; }
    int anchorCount() const { return m_iCount; }
    int toolbarWidth() const { return m_iToolbarWidth; }
    QWidget *anchorWidget() const { return m_pToolbar; }
    bool wasMoved() const { return m_bMoved; }
    CWindowTitleBar *titleBar() { return &m_TitleBar; }
    const QPixmap *backgroundPicture() const { return m_pCache; }

    // Offset of the popup from its anchor widget's position (see updateWindowPos).
    static QPoint anchorOffset(int toolbarWidth, int anchorWidth, int anchorHeight, int index,
                               int count);
    // Grows a window to at least the size its layout asks for, and further
    // where a scroll area in it would still have to scroll its contents.
    static void growToContents(QWidget *window);
    // Makes a combo box's list wide enough for its widest entry: the list is
    // as wide as the box, while its entries need room for a check mark too.
    // Call it again whenever the entries change.
    static void fitListToItems(QComboBox *box);

    static QString m_sLang;
    static bool m_bUsingStyle;

signals:
    void WindowTitleChanged();

public slots:
    void formWasMoved();
    void updateWindowPos();
    void show();
    void hide();
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QGridLayout m_Layout;
    CWindowTitleBar m_TitleBar;

private:
    QSizeGrip *m_pSizeGrip = nullptr;
    QPixmap *m_pCache = nullptr;
    PopupFormPos m_Position;
    int m_iIndex = 0;
    int m_iCount = 1;
    bool m_bMoved = false;
    QWidget *m_pToolbar = nullptr;
    int m_iToolbarWidth = 0;
};
