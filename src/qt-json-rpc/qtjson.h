#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

// JSON text <-> Qt variant trees. The writer's single-line layout is what the
// printer receives, so it must not change.
namespace QtJson {

// Deeper nesting than this is a parse error: hostile input must not exhaust
// the stack of the recursive reader.
constexpr int MaxNestingDepth = 256;

QVariant parse(const QString &json, bool &success);
QVariant parse(const QString &json);

QByteArray serialize(const QVariant &data, bool &success);
QByteArray serialize(const QVariant &data);
QString serializeStr(const QVariant &data, bool &success);
QString serializeStr(const QVariant &data);

void setDateTimeFormat(const QString &format);
void setDateFormat(const QString &format);
QString getDateTimeFormat();
QString getDateFormat();

} // namespace QtJson
