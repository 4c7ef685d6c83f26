/*
 * Pins down how QtJson turns text into QVariant values and back, including where it is more
 * lenient than the JSON standard. Most tests are tables of input, expected success and expected
 * value; failures are reported through a bool reference, which the tests preset to the wrong
 * answer so that a flag left untouched is noticed. The serializer tests compare exact bytes,
 * spacing included. The date format is static state shared by the whole process, so the test that
 * changes it also resets it.
 */
#include <QDateTime>
#include <QPoint>
#include <QUrl>
#include <QtTest>

#include "qtjson.h"

class tst_QtJson : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void parseNullAndRepeatedNames();
    void nestingDepth_data();
    void nestingDepth();
    void serialize_data();
    void serialize();
    void serializeStr();
    void roundTrip_data();
    void roundTrip();
};

void tst_QtJson::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("value");

    // An empty string fails, while a null QString succeeds with an invalid value; see
    // parseNullAndRepeatedNames.
    QTest::newRow("empty") << QString("") << false << QVariant();
    QTest::newRow("blanks only") << QString(" \t\r\n") << false << QVariant();
    // Parsing stops after the first complete value, and whatever follows is not looked at.
    QTest::newRow("text after value ignored") << QString("true false") << true << QVariant(true);
    QTest::newRow("second number ignored") << QString("1 2") << true << QVariant(1u);
    QTest::newRow("short literal") << QString("tru") << false << QVariant();
    // Literals are matched by their letters alone, so a letter right behind one does not spoil it.
    QTest::newRow("literal prefix") << QString("truex") << true << QVariant(true);
    QTest::newRow("false") << QString(" false") << true << QVariant(false);
    QTest::newRow("null") << QString("null") << true << QVariant();
    QTest::newRow("negative int") << QString("-12") << true << QVariant(-12);
    QTest::newRow("unsigned int") << QString("12") << true << QVariant(12u);
    // The integer type grows with the value: 12 fits 32 bits, while 4294967296 is 2 to the power
    // 32 and needs a 64-bit type.
    QTest::newRow("above uint32") << QString("4294967296") << true
                                  << QVariant(Q_UINT64_C(4294967296));
    QTest::newRow("below int32") << QString("-4294967296") << true
                                 << QVariant(Q_INT64_C(-4294967296));
    // The largest unsigned 64-bit value is 18446744073709551615. A larger number is kept as its
    // digits in a string instead of being rounded or rejected.
    QTest::newRow("above uint64") << QString("99999999999999999999") << true
                                  << QVariant(QString("99999999999999999999"));
    // The decimal point is what makes a number a double. Without one, 1e5 comes back as the string
    // "1e5", whereas 1.5e3 becomes 1500.0.
    QTest::newRow("exponent without point") << QString("1e5") << true << QVariant(QString("1e5"));
    QTest::newRow("double") << QString("2.50") << true << QVariant(2.5);
    QTest::newRow("double exponent") << QString("1.5e3") << true << QVariant(1500.0);
    QTest::newRow("leading point") << QString(".5") << false << QVariant();
    QTest::newRow("leading plus") << QString("+1") << false << QVariant();
    QTest::newRow("unicode escape")
        << QString("\"\\u00e9\"") << true << QVariant(QString::fromUtf8("é"));
    // The escape needs four hex digits, and here the closing quote comes after two.
    QTest::newRow("short unicode escape") << QString("\"\\u00\"") << false << QVariant();
    // Both the backslash and the unknown letter vanish, and the rest of the string is kept.
    QTest::newRow("unknown escape dropped")
        << QString("\"a\\qb\"") << true << QVariant(QString("ab"));
    QTest::newRow("escapes") << QString("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"") << true
                             << QVariant(QString("\"\\/\b\f\n\r\t"));
    // Strict JSON would want this line break escaped.
    QTest::newRow("raw line break kept")
        << QString("\"a\nb\"") << true << QVariant(QString("a\nb"));
    QTest::newRow("unterminated string") << QString("\"abc") << false << QVariant();
    QTest::newRow("trailing backslash") << QString("\"abc\\") << false << QVariant();
    QTest::newRow("closing brace alone") << QString("}") << false << QVariant();

    QVariantMap ab;
    ab["a"] = 1u;
    ab["b"] = QVariantList { QVariant(true), QVariant() };
    QTest::newRow("object") << QString("{\"a\":1,\"b\":[true,null]}") << true << QVariant(ab);
    // Commas are skipped like blanks: leading, doubled, trailing or missing ones give the same map
    // as the strict row above.
    QTest::newRow("object odd commas")
        << QString("{ , \"a\" : 1 ,, \"b\" : [ true null , ] , }") << true << QVariant(ab);
    QVariantMap a;
    a["a"] = 1u;
    // The character where the opening quote belongs is consumed without being checked. Here the 1
    // takes its place, and the name read is "a".
    QTest::newRow("name without quote") << QString("{1a\":1}") << true << QVariant(a);
    // A broken object comes back as an empty map and a broken array as an empty list, not as an
    // invalid QVariant. The value alone therefore cannot show the failure; the flag has to be
    // read.
    QTest::newRow("name without colon") << QString("{\"a\" 1}") << false << QVariant(QVariantMap());
    QTest::newRow("unclosed object") << QString("{\"a\":1") << false << QVariant(QVariantMap());
    QTest::newRow("unclosed array") << QString("[1,2") << false << QVariant(QVariantList());
    // The bad element also discards the 1 that was already read.
    QTest::newRow("bad element") << QString("[1,}]") << false << QVariant(QVariantList());
    QTest::newRow("empty array") << QString("[]") << true << QVariant(QVariantList());
    QTest::newRow("empty object") << QString("{}") << true << QVariant(QVariantMap());
}

void tst_QtJson::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QVariant, value);

    bool success = !ok;
    const QVariant result = QtJson::parse(text, success);
    QCOMPARE(success, ok);
    // QVariant equality converts between number types, so 12 and 12u compare equal. The type has
    // to be checked separately.
    QCOMPARE(result.userType(), value.userType());
    QCOMPARE(result, value);
}

void tst_QtJson::parseNullAndRepeatedNames()
{
    bool ok = false;
    const QVariant nullResult = QtJson::parse(QString(), ok);
    QVERIFY(ok);
    QVERIFY(!nullResult.isValid());

    // The later value replaces the earlier one, even when its type differs.
    const QVariantMap map = QtJson::parse(QString("{\"k\":1,\"k\":\"last\"}"), ok).toMap();
    QVERIFY(ok);
    QCOMPARE(map.size(), 1);
    QCOMPARE(map.value("k"), QVariant(QString("last")));
}

void tst_QtJson::nestingDepth_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("ok");
    QTest::newRow("at limit") << QtJson::MaxNestingDepth << true;
    QTest::newRow("one past limit") << QtJson::MaxNestingDepth + 1 << false;
    // A depth far beyond the limit must also end in an ordinary failure.
    QTest::newRow("hostile depth") << 200000 << false;
}

void tst_QtJson::nestingDepth()
{
    QFETCH(int, depth);
    QFETCH(bool, ok);

    // Alternate arrays and objects so both paths count depth.
    const QString open = QString("[{\"k\":").repeated(depth / 2) + (depth % 2 ? "[" : "");
    // A repeated pair adds two levels and an odd depth adds one more array. Depth 3 gives one pair
    // plus a bracket, so the text is [{"k":[1]}].
    const QString close = QString(depth % 2 ? "]" : "") + QString("}]").repeated(depth / 2);
    bool success = !ok;
    QtJson::parse(open + "1" + close, success);
    QCOMPARE(success, ok);
}

void tst_QtJson::serialize_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("json");

    // In this table a null QByteArray as expected text means that serializing must fail.
    QTest::newRow("null") << QVariant() << QByteArray("null");
    QTest::newRow("empty map") << QVariant(QVariantMap()) << QByteArray("{  }");
    QTest::newRow("empty list") << QVariant(QVariantList()) << QByteArray("[  ]");
    // The keys are inserted in reverse to show that the output follows the map's sorted order.
    QVariantMap ba;
    ba["b"] = 2;
    ba["a"] = QVariantList { 1, "x", QVariant() };
    QTest::newRow("map in key order")
        << QVariant(ba) << QByteArray("{ \"a\" : [ 1, \"x\", null ], \"b\" : 2 }");
    // A hash has no fixed order, so a single key keeps the expected text stable.
    QVariantHash hash;
    hash["only"] = true;
    QTest::newRow("hash") << QVariant(hash) << QByteArray("{ \"only\" : true }");
    QTest::newRow("string list") << QVariant(QStringList { "p", "q" })
                                 << QByteArray("[ \"p\", \"q\" ]");
    // Doubles are written with six significant digits, and ".0" is added when neither a point nor
    // an exponent is present. So 1.0 stays "1.0", and 123456.7 is rounded to 123457 and written
    // "123457.0".
    QTest::newRow("double 1.0") << QVariant(1.0) << QByteArray("1.0");
    QTest::newRow("double 0.1") << QVariant(0.1) << QByteArray("0.1");
    QTest::newRow("double million") << QVariant(1e6) << QByteArray("1e+06");
    QTest::newRow("double small") << QVariant(0.00001) << QByteArray("1e-05");
    QTest::newRow("double rounded") << QVariant(123456.7) << QByteArray("123457.0");
    QTest::newRow("double negative") << QVariant(-2.5) << QByteArray("-2.5");
    QTest::newRow("infinity") << QVariant(qInf()) << QByteArray();
    QTest::newRow("nan") << QVariant(qQNaN()) << QByteArray();
    QTest::newRow("float 10") << QVariant(10.0f) << QByteArray("10");
    // Floats do not follow the double rules: they are rounded to whole numbers, with halves going
    // up, so 2.5 gives 3 and -2.5 gives -2.
    QTest::newRow("float 2.5") << QVariant(2.5f) << QByteArray("3");
    QTest::newRow("float -2.5") << QVariant(-2.5f) << QByteArray("-2");
    QTest::newRow("bool") << QVariant(false) << QByteArray("false");
    // The 64-bit limits must keep all their digits, which a detour through double would lose.
    QTest::newRow("uint64 max") << QVariant(std::numeric_limits<quint64>::max())
                                << QByteArray("18446744073709551615");
    QTest::newRow("int64 min") << QVariant(std::numeric_limits<qint64>::min())
                               << QByteArray("-9223372036854775808");
    QTest::newRow("uint") << QVariant(7u) << QByteArray("7");
    // A QChar is written as its code number, not as a string.
    QTest::newRow("char") << QVariant(QChar('A')) << QByteArray("65");
    // The value holds a backslash followed by the letter t, and then a real tab. The output must
    // keep the two apart.
    QTest::newRow("escapes") << QVariant(QString("q\"b\\t\t")) << QByteArray("\"q\\\"b\\\\t\\t\"");
    QTest::newRow("line breaks") << QVariant(QString("\b\f\n\r")) << QByteArray("\"\\b\\f\\n\\r\"");
    // The slash is left unescaped, and the accented letter is written as its two UTF-8 bytes.
    QTest::newRow("slash and accent")
        << QVariant(QString::fromUtf8("a/é")) << QByteArray("\"a/\xc3\xa9\"");
    // Control characters without a short escape use four lowercase hex digits. The NUL is added as
    // a QChar because a string literal would end there.
    QTest::newRow("other controls") << QVariant(QString(QChar(0)) + QChar(0x01) + QChar(0x1f))
                                    << QByteArray("\"\\u0000\\u0001\\u001f\"");
    QTest::newRow("byte array") << QVariant(QByteArray("\xc3\xa9")) << QByteArray("\"\xc3\xa9\"");
    QTest::newRow("url") << QVariant(QUrl("http://h/x")) << QByteArray("\"http://h/x\"");
    // The expected text is computed with the same Qt format, so the row does not depend on how Qt
    // words a date.
    const QDateTime dt(QDate(2020, 1, 2), QTime(3, 4, 5));
    QTest::newRow("date-time") << QVariant(dt)
                               << QByteArray("\"" + dt.toString(Qt::TextDate).toUtf8() + "\"");
    // QPoint has no JSON form. One such element fails the whole list, and the 1 before it is not
    // returned.
    QTest::newRow("unwritable element")
        << QVariant(QVariantList { 1, QPoint(1, 2) }) << QByteArray();
    // A failure inside an inner map has to travel up through the outer one.
    QVariantMap nested;
    nested["deep"] = QVariantMap { { "x", qInf() } };
    QTest::newRow("nested failure") << QVariant(nested) << QByteArray();
}

void tst_QtJson::serialize()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, json);

    bool ok = json.isNull();
    const QByteArray result = QtJson::serialize(value, ok);
    QCOMPARE(ok, !json.isNull());
    // Null and empty byte arrays compare equal, so a failure that returned empty but non-null text
    // would slip past the last check.
    QCOMPARE(result.isNull(), json.isNull());
    QCOMPARE(result, json);
}

void tst_QtJson::serializeStr()
{
    bool ok = false;
    QCOMPARE(QtJson::serializeStr(QVariant(QString::fromUtf8("é")), ok),
             QString::fromUtf8("\"é\""));
    QVERIFY(ok);
    QVERIFY(QtJson::serializeStr(QVariant(qInf()), ok).isNull());
    QVERIFY(!ok);

    // The format is static and applies to later calls, so it is reset below; otherwise it would
    // carry over into other tests.
    QtJson::setDateFormat("yyyy-MM-dd");
    QCOMPARE(QtJson::getDateFormat(), QString("yyyy-MM-dd"));
    QCOMPARE(QtJson::serialize(QVariant(QDate(2021, 3, 4))), QByteArray("\"2021-03-04\""));
    QtJson::setDateFormat(QString());
}

void tst_QtJson::roundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QVariantMap map;
    // The characters 0x02 and 0x1b have no short escape and must survive the trip as hex escapes,
    // next to a quote, a backslash and a line break.
    map["ctl"] = QString("a") + QChar(0x02) + "\"\\\n" + QChar(0x1b);
    // The values match the types the parser produces: signed for negative, unsigned for
    // non-negative, and double for a number with a point.
    map["list"] = QVariantList { -1, 2u, 2.5, QVariant(), QVariantMap() };
    map["text"] = QString::fromUtf8("Grüße / ünïcode");
    QTest::newRow("mixed") << QVariant(map);
}

void tst_QtJson::roundTrip()
{
    QFETCH(QVariant, value);
    bool ok = false;
    const QByteArray json = QtJson::serialize(value, ok);
    QVERIFY(ok);
    // The line break inside the string must be escaped, which keeps the output on one line.
    QVERIFY(!json.contains('\n'));
    QCOMPARE(QtJson::parse(QString::fromUtf8(json), ok), value);
    QVERIFY(ok);
}

QTEST_GUILESS_MAIN(tst_QtJson)
#include "tst_qtjson.moc"
