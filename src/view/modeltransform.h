#pragma once

#include "axisindex.h"
#include "popupformbase.h"

// Base of the rotate, scale and move popups: the selected model's index and
// initial size, the platform size, and the report flag. While the flag is
// off, values shown in the fields are not sent as user input.
class modelTransform : public CPopupFormBase
{
    Q_OBJECT
public:
    // x and y are the saved position; placing the popup is the container's business.
    modelTransform(int x, int y, double width, double depth, double height, QWidget *parent);

    // A zero size is stored as 1, so no division ever meets it.
    void setPlatformSize(double width, double depth, double height);
    void setModelSize(int index, double x, double y, double z);

    int getModelIndex() const { return m_iModelIndex; }
    void setModelIndex(int index) { m_iModelIndex = index; }
    bool isReporting() const { return m_bReport; }
    void setReporting(bool on) { m_bReport = on; }
    // axis 0, 1, 2 for x, y, z
    double modelSize(int axis) const { return m_dModelSize[axis]; }
    double platformSize(int axis) const { return m_dPlatformSize[axis]; }

signals:
    void Reset();
    void CloseForm();

public slots:
    void closeForm();
    // Escape only asks to be closed; the container hides the popup.
    void reject() override;

protected:
    // Turns reporting off for a fill by the program and back to what it was.
    class QuietFill
    {
    public:
        explicit QuietFill(modelTransform *t) : m_t(t), m_old(t->m_bReport) { t->m_bReport = false; }
        ~QuietFill() { m_t->m_bReport = m_old; }
        QuietFill(const QuietFill &) = delete;
        QuietFill &operator=(const QuietFill &) = delete;

    private:
        modelTransform *m_t;
        bool m_old;
    };

    static char axisChar(int index) { return "xyz"[index]; }
    // Puts the form's body below the title bar and gives the popup its size and icon.
    void placeForm(QWidget *body);
    // Called after the platform size changed.
    virtual void platformSizeChanged() { }

    double m_dModelSize[3] { 1.0, 1.0, 1.0 };
    double m_dPlatformSize[3] { 1.0, 1.0, 1.0 };
    int m_iModelIndex = -1;
    bool m_bReport = true;
};
