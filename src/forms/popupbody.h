#pragma once

#include <QGridLayout>
#include <QLatin1String>
#include <QLocale>
#include <QString>
#include <QWidget>

// The popup base owns the popup's grid layout (title bar at row 0), so a
// generated form cannot be set up on the popup itself: it is built on a body
// widget that fills the grid below the title bar. The popup keeps the form's
// object name, designed size and locale; the body is named after it.
template<typename Form> QWidget *buildPopupBody(Form &form, QWidget *popup, QGridLayout &grid)
{
    auto *body = new QWidget(popup);
    form.setupUi(body);
    popup->setObjectName(body->objectName());
    body->setObjectName(body->objectName() + QLatin1String("Body"));
    grid.addWidget(body, 1, 0, -1, -1);
    popup->resize(body->size());
    if (body->testAttribute(Qt::WA_SetLocale))
        popup->setLocale(body->locale());
    return body;
}

// A form that sets its own locale keeps it when only the popup's changes, so
// the chosen language goes to both.
inline void setPopupLanguage(QWidget *popup, QWidget *body, const QString &lang)
{
    if (lang.isEmpty())
        return;
    popup->setLocale(QLocale(lang));
    body->setLocale(QLocale(lang));
}
