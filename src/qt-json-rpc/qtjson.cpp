/*
 * Converts between JSON text and QVariant trees. For reading, parse() sets up a Reader that walks
 * once through the text: parseValue() looks at the next token and calls the method for its kind,
 * and objects and arrays call parseValue() again for their contents. For writing, serialize()
 * picks a form by the variant's type and calls itself for nested values. JSON null is an invalid
 * QVariant in both directions, so success, not the value, tells whether reading worked. A null
 * byte array marks a failed write. The date formats are shared by all writers.
 */
#include "qtjson.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <cmath>

namespace QtJson {

namespace {

// Used by serialize() for each date it writes; while a format is empty, Qt::TextDate is used.
QString dateTimeFormat;
QString dateFormat;

enum Token {
    // Stands for the end of the text as well as for a character that starts no token.
    TokenNone,
    TokenObjectOpen,
    TokenObjectClose,
    TokenArrayOpen,
    TokenArrayClose,
    TokenColon,
    TokenComma,
    TokenString,
    TokenNumber,
    TokenTrue,
    TokenFalse,
    TokenNull
};

// One pass over one text; depth counts the open objects and arrays.
class Reader
{
public:
    explicit Reader(const QString &json) : m_json(json) { }

    QVariant parseValue(bool &success);

private:
    void eatWhitespace();
    Token nextToken();
    Token lookAhead();
    QVariant parseObject(bool &success);
    QVariant parseArray(bool &success);
    QVariant parseString(bool &success);
    QVariant parseNumber();

    // A reference, so the text must outlive the reader; in parse() it does.
    const QString &m_json;
    int m_index = 0;
    // Lowered at a closing bracket. A failure leaves it raised, which does no harm because the
    // whole reading ends there.
    int m_depth = 0;
};

void Reader::eatWhitespace()
{
    while (m_index < m_json.size()) {
        const QChar c = m_json.at(m_index);
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')
            && c != QLatin1Char('\r'))
            break;
        ++m_index;
    }
}

// Moves past the token, but for strings and numbers just past their first character. parseValue()
// therefore chooses with lookAhead(), and parseString() and parseNumber() start at the beginning.
Token Reader::nextToken()
{
    eatWhitespace();
    if (m_index >= m_json.size())
        return TokenNone;

    // Characters outside Latin-1 become 0 and end in the default branch.
    const char c = m_json.at(m_index).toLatin1();
    ++m_index;
    switch (c) {
    case '{':
        return TokenObjectOpen;
    case '}':
        return TokenObjectClose;
    case '[':
        return TokenArrayOpen;
    case ']':
        return TokenArrayClose;
    case ',':
        return TokenComma;
    case '"':
        return TokenString;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        return TokenNumber;
    case ':':
        return TokenColon;
    default:
        break;
    }
    // No single-character token: step back so that the words are compared from their first letter.
    --m_index;

    const int remaining = m_json.size() - m_index;
    if (remaining >= 4 && m_json.midRef(m_index, 4) == QLatin1String("true")) {
        m_index += 4;
        return TokenTrue;
    }
    if (remaining >= 5 && m_json.midRef(m_index, 5) == QLatin1String("false")) {
        m_index += 5;
        return TokenFalse;
    }
    if (remaining >= 4 && m_json.midRef(m_index, 4) == QLatin1String("null")) {
        m_index += 4;
        return TokenNull;
    }
    return TokenNone;
}

// Reads a token and puts the position back, so a second call gives the same answer.
Token Reader::lookAhead()
{
    const int saved = m_index;
    const Token token = nextToken();
    m_index = saved;
    return token;
}

// Reads one value of any kind. The flag is lowered on failure but not raised on success, here or
// in the methods called, so the caller has to set it to true first.
QVariant Reader::parseValue(bool &success)
{
    switch (lookAhead()) {
    case TokenString:
        return parseString(success);
    case TokenNumber:
        return parseNumber();
    case TokenObjectOpen:
        return parseObject(success);
    case TokenArrayOpen:
        return parseArray(success);
    case TokenTrue:
        nextToken();
        return QVariant(true);
    case TokenFalse:
        nextToken();
        return QVariant(false);
    case TokenNull:
        nextToken();
        return QVariant();
    default:
        break;
    }
    success = false;
    return QVariant();
}

// Expects the position at the opening brace. If a name occurs twice, the later value replaces the
// earlier one. On failure the members read so far are dropped.
QVariant Reader::parseObject(bool &success)
{
    QVariantMap map;
    nextToken();
    // Each level costs several nested calls, so the limit keeps deeply nested text from using up
    // the stack. With a limit of 3, the third open bracket is accepted and the fourth fails.
    if (++m_depth > MaxNestingDepth) {
        success = false;
        return QVariantMap();
    }

    forever {
        const Token token = lookAhead();
        if (token == TokenNone) {
            // lookAhead() did not move, so going on here would loop forever at the end of the text
            // or at an unknown character.
            success = false;
            return QVariantMap();
        }
        if (token == TokenComma) {
            nextToken();
            continue;
        }
        if (token == TokenObjectClose) {
            nextToken();
            --m_depth;
            return map;
        }

        const QString name = parseString(success).toString();
        if (!success)
            return QVariantMap();
        if (nextToken() != TokenColon) {
            success = false;
            return QVariantMap();
        }
        const QVariant value = parseValue(success);
        if (!success)
            return QVariantMap();
        map.insert(name, value);
    }
}

// Works like parseObject() and shares its depth counter. Elements keep their order, and a null
// becomes an invalid QVariant in the list, so it still counts as an element.
QVariant Reader::parseArray(bool &success)
{
    QVariantList list;
    nextToken();
    if (++m_depth > MaxNestingDepth) {
        success = false;
        return QVariantList();
    }

    forever {
        const Token token = lookAhead();
        if (token == TokenNone) {
            success = false;
            return QVariantList();
        }
        if (token == TokenComma) {
            nextToken();
            continue;
        }
        if (token == TokenArrayClose) {
            nextToken();
            // Gives the level back, so neighbours do not add up: [[],[]] reaches depth 2, not 3.
            --m_depth;
            return list;
        }

        const QVariant value = parseValue(success);
        if (!success)
            return QVariantList();
        list.append(value);
    }
}

// Reads string values and the names in objects, copying characters and resolving escapes up to the
// closing quote. Text that ends before that quote is a failure, also right after a backslash.
QVariant Reader::parseString(bool &success)
{
    QString s;
    eatWhitespace();
    // The opening quote is skipped unexamined.
    ++m_index;

    forever {
        if (m_index >= m_json.size())
            break;
        const QChar c = m_json.at(m_index++);
        if (c == QLatin1Char('"'))
            return QVariant(s);
        if (c != QLatin1Char('\\')) {
            s.append(c);
            continue;
        }
        if (m_index >= m_json.size())
            break;
        const QChar e = m_json.at(m_index++);
        switch (e.unicode()) {
        case '"':
            s.append(QLatin1Char('"'));
            break;
        case '\\':
            s.append(QLatin1Char('\\'));
            break;
        case '/':
            s.append(QLatin1Char('/'));
            break;
        case 'b':
            s.append(QChar(0x08));
            break;
        case 'f':
            s.append(QChar(0x0c));
            break;
        case 'n':
            s.append(QLatin1Char('\n'));
            break;
        case 'r':
            s.append(QLatin1Char('\r'));
            break;
        case 't':
            s.append(QLatin1Char('\t'));
            break;
        case 'u': {
            // Four digits must still follow, or the read below would run past the end of the text.
            if (m_json.size() - m_index < 4) {
                success = false;
                return QVariant();
            }
            const ushort unit = m_json.midRef(m_index, 4).toUShort(nullptr, 16);
            s.append(QChar(unit));
            m_index += 4;
            break;
        }
        default:
            // Unknown escapes are dropped.
            break;
        }
    }

    // Unterminated string.
    success = false;
    return QVariant();
}

// Collects the run of number characters and picks the type by trial: with a point a double, with a
// minus sign int and then qlonglong, otherwise uint and then qulonglong. So 5 is a uint, -5 an int
// and 5000000000 a qulonglong. Callers that check types must expect all of these.
QVariant Reader::parseNumber()
{
    static const QString numberChars = QStringLiteral("0123456789+-.eE");
    eatWhitespace();
    const int start = m_index;
    while (m_index < m_json.size() && numberChars.contains(m_json.at(m_index)))
        ++m_index;
    const QString text = m_json.mid(start, m_index - start);

    bool ok = false;
    if (text.contains(QLatin1Char('.')))
        return QVariant(text.toDouble());
    // Needs a branch of its own, since the unsigned conversions below refuse a minus sign.
    if (text.startsWith(QLatin1Char('-'))) {
        const int i = text.toInt(&ok);
        if (ok)
            return QVariant(i);
        const qlonglong ll = text.toLongLong(&ok);
        if (ok)
            return QVariant(ll);
        return QVariant(text);
    }
    const uint u = text.toUInt(&ok);
    if (ok)
        return QVariant(u);
    const qulonglong ull = text.toULongLong(&ok);
    if (ok)
        return QVariant(ull);
    // Too large for 64 bits: kept as text, so no digit is lost.
    return QVariant(text);
}

QByteArray quoted(const QString &text)
{
    QString s;
    s.reserve(text.size() + 2);
    s.append(QLatin1Char('"'));
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            s.append(QLatin1String("\\\\"));
            break;
        case '"':
            s.append(QLatin1String("\\\""));
            break;
        case 0x08:
            s.append(QLatin1String("\\b"));
            break;
        case 0x0c:
            s.append(QLatin1String("\\f"));
            break;
        case '\n':
            s.append(QLatin1String("\\n"));
            break;
        case '\r':
            s.append(QLatin1String("\\r"));
            break;
        case '\t':
            s.append(QLatin1String("\\t"));
            break;
        default:
            // Raw control characters are not valid inside a JSON string.
            if (c.unicode() < 0x20)
                s.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            else
                s.append(c);
            break;
        }
    }
    s.append(QLatin1Char('"'));
    return s.toUtf8();
}

// Tells whether serialize() may write the value through toLongLong(). The types listed are decided
// directly, others by whether Qt can convert them.
bool isSignedConvertible(const QVariant &data)
{
    switch (static_cast<int>(data.userType())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::Float:
        return true;
    // Refused here so that dates reach their own branches in serialize().
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return false;
    default:
        return data.canConvert<qlonglong>();
    }
}

QByteArray join(const QList<QByteArray> &parts, const char *sep)
{
    QByteArray out;
    for (int i = 0; i < parts.size(); ++i) {
        if (i)
            out.append(sep);
        out.append(parts.at(i));
    }
    return out;
}

} // namespace

QVariant parse(const QString &json, bool &success)
{
    // Raised here because the reader can only lower it.
    success = true;
    // A null string counts as success with an invalid value; an empty one that is not null goes to
    // the reader and fails.
    if (json.isNull())
        return QVariant();
    Reader reader(json);
    return reader.parseValue(success);
}

// For callers to whom a failure and a JSON null are the same.
QVariant parse(const QString &json)
{
    bool success = true;
    return parse(json, success);
}

// The first branch that fits the type wins, so special cases must stay above the general ones.
// Each value that can be written yields at least one character, even an empty string with its two
// quotes; a null result is therefore a sure sign of failure.
QByteArray serialize(const QVariant &data, bool &success)
{
    QByteArray str;
    success = true;

    const int type = data.userType();
    if (!data.isValid()) {
        str = QByteArrayLiteral("null");
    } else if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        QList<QByteArray> values;
        const QVariantList list = data.toList();
        for (const QVariant &v : list) {
            // The nested call's own flag is not seen here; its null result carries the failure up,
            // level by level.
            const QByteArray serialized = serialize(v);
            if (serialized.isNull()) {
                success = false;
                break;
            }
            values << serialized;
        }
        str = values.isEmpty() ? QByteArrayLiteral("[  ]") : "[ " + join(values, ", ") + " ]";
    } else if (type == QMetaType::QVariantHash || type == QMetaType::QVariantMap) {
        QList<QByteArray> pairs;
        // Adds one name and value for both kinds of map and returns false to stop their loops. A
        // QVariantMap comes out sorted by name, a QVariantHash in no fixed order.
        auto member = [&](const QString &key, const QVariant &value) {
            const QByteArray serialized = serialize(value);
            if (serialized.isNull()) {
                success = false;
                return false;
            }
            pairs << quoted(key) + " : " + serialized;
            return true;
        };
        if (type == QMetaType::QVariantHash) {
            const QVariantHash hash = data.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                if (!member(it.key(), it.value()))
                    break;
        } else {
            const QVariantMap map = data.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                if (!member(it.key(), it.value()))
                    break;
        }
        str = pairs.isEmpty() ? QByteArrayLiteral("{  }") : "{ " + join(pairs, ", ") + " }";
    } else if (type == QMetaType::QString || type == QMetaType::QByteArray) {
        str = quoted(data.toString());
    } else if (type == QMetaType::Double) {
        const double value = data.toDouble();
        if (std::isfinite(value)) {
            // Six significant digits: 3.14159265 is written as 3.14159.
            str = QByteArray::number(value, 'g', 6);
            // 2.0 comes out as "2" and gets its ".0" back, so that reading it gives a double again
            // and not a uint. A form with an exponent, such as 1e+06, is left alone.
            if (!str.contains('.') && !str.contains('e'))
                str += ".0";
        } else {
            // JSON has no form for infinity or NaN.
            success = false;
        }
    } else if (type == QMetaType::Bool) {
        str = data.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    } else if (type == QMetaType::ULongLong) {
        // Has to come before the signed branch, where 18446744073709551615 would turn into -1.
        str = QByteArray::number(data.toULongLong());
    } else if (type == QMetaType::Float) {
        // Nearest integer, halves upward.
        str = QByteArray::number(static_cast<qlonglong>(std::floor(double(data.toFloat()) + 0.5)));
    } else if (isSignedConvertible(data)) {
        str = QByteArray::number(data.toLongLong());
    } else if (type == QMetaType::QDateTime) {
        const QDateTime dt = data.toDateTime();
        str = quoted(dateTimeFormat.isEmpty() ? dt.toString(Qt::TextDate)
                                              : dt.toString(dateTimeFormat));
    } else if (type == QMetaType::QDate) {
        const QDate d = data.toDate();
        str = quoted(dateFormat.isEmpty() ? d.toString(Qt::TextDate) : d.toString(dateFormat));
    } else if (data.canConvert<QString>()) {
        // Takes types that Qt can turn into text, such as QUrl; what has no text form either fails
        // below.
        str = quoted(data.toString());
    } else {
        success = false;
    }

    // After a failure inside a list or map, str holds just the parts before it and must not get
    // out.
    if (success)
        return str;
    return QByteArray();
}

// Drops the flag, but a failure still shows as a null result.
QByteArray serialize(const QVariant &data)
{
    bool success = true;
    return serialize(data, success);
}

QString serializeStr(const QVariant &data, bool &success)
{
    const QByteArray bytes = serialize(data, success);
    // Keeps the sign of failure: a null byte array becomes a null string.
    if (bytes.isNull())
        return QString();
    return QString::fromUtf8(bytes);
}

QString serializeStr(const QVariant &data)
{
    bool success = true;
    return serializeStr(data, success);
}

// Applies to every later serialize() call in the program, nested values included. An empty format
// brings back Qt::TextDate.
void setDateTimeFormat(const QString &format)
{
    dateTimeFormat = format;
}

void setDateFormat(const QString &format)
{
    dateFormat = format;
}

// Empty while the default form is in use.
QString getDateTimeFormat()
{
    return dateTimeFormat;
}

QString getDateFormat()
{
    return dateFormat;
}

} // namespace QtJson
