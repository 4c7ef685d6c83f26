#pragma once

// Helpers glWidgetContainer's sources share: the tool bars' images.

#include <QIcon>
#include <QString>

namespace GLWidgetContainerPrivate {

const char *const kImages = ":/new/prefix/Images/";

inline QIcon image(const QString &name)
{
    return QIcon(QString::fromLatin1(kImages) + name);
}

} // namespace GLWidgetContainerPrivate
