#pragma once

#include <QMap>
#include <QString>

// The simulator's switchable faults, given as "--misbehave name[=value],...".
// Each service looks up the names that concern it.
class Misbehaviour
{
public:
    // Parses the list; unknown names or bad values give false and a message.
    bool parse(const QString &list, QString *error);

    bool has(const QString &name) const { return m_values.contains(name); }
    // The numeric value of name=value, or fallback when not given.
    qint64 value(const QString &name, qint64 fallback = 0) const;

    // Every name the simulator understands, with a line of help.
    static QString help();

private:
    QMap<QString, qint64> m_values;
};
