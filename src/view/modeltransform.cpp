/*
 * Keeps the sizes and model index that the transform popups work from, and fits a form's body into
 * the popup. Closing is only signalled through CloseForm, and a new platform size is passed on
 * through the platformSizeChanged hook.
 */
#include "modeltransform.h"

#include "vcresources.h"

#include <QIcon>
#include <QLocale>

namespace {

double nonZero(double v)
{
    return v == 0.0 ? 1.0 : v;
}

} // namespace

modelTransform::modelTransform(int x, int y, double width, double depth, double height,
                               QWidget *parent)
    : CPopupFormBase(popupRight, parent),
      m_dPlatformSize { nonZero(width), nonZero(depth), nonZero(height) }
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    // The forms' window icons are embedded images.
    vcInitResources();
    connect(this, &QDialog::rejected, this, &modelTransform::closeForm);
}

void modelTransform::setPlatformSize(double width, double depth, double height)
{
    m_dPlatformSize[0] = nonZero(width);
    m_dPlatformSize[1] = nonZero(depth);
    m_dPlatformSize[2] = nonZero(height);
    // The hook may refill fields, and those values must not go out as user input. Reporting
    // returns to its earlier state when this leaves scope.
    QuietFill quiet(this);
    platformSizeChanged();
}

// Unlike setPlatformSize, this calls no hook.
void modelTransform::setModelSize(int index, double x, double y, double z)
{
    m_iModelIndex = index;
    m_dModelSize[0] = nonZero(x);
    m_dModelSize[1] = nonZero(y);
    m_dModelSize[2] = nonZero(z);
}

void modelTransform::closeForm()
{
    emit CloseForm();
}

void modelTransform::reject()
{
    emit CloseForm();
}

void modelTransform::placeForm(QWidget *body)
{
    m_Layout.addWidget(body, 1, 0, -1, -1);
    resize(body->size());
    setWindowIcon(body->windowIcon());
    if (!m_sLang.isEmpty()) {
        setLocale(QLocale(m_sLang));
        body->setLocale(QLocale(m_sLang));
    }
}
