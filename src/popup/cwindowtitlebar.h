#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;
class QPixmap;

// The draggable title band of a popup: shows the title and moves its
// top-level window while a mouse button is held.
class CWindowTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit CWindowTitleBar(QWidget *parent = nullptr);
    ~CWindowTitleBar() override;

    void setWindowTitle(const QString &title);
    QString titleText() const;

signals:
    void FormWasMoved();

public slots:
    void UpdateWindowTitle();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPixmap *m_pCache = nullptr;
    QLabel *m_pLabel = nullptr;
    QPoint m_PressPos;
};
