/*
 * Exercises CWord, which packs a type byte and an optional payload into one length-prefixed frame,
 * from both the building and the parsing side. Build cases compare frames byte for byte with
 * literals, and the round trip feeds a built frame through checkFrame and then the one-argument
 * FromChar. The checkFrame table covers raw buffers that are whole, cut short or malformed. Each
 * case makes its own words, so the cases share no state and can run in any order.
 */
#include <QtTest>

#include "cword.h"

// The frame layout is what the printer parses, so these cases pin it to the byte.
class tst_CWord : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots as test functions and pairs each with the slot of the same
    // name plus _data, which supplies its rows.
    void buildTotals_data();
    void buildTotals();
    void buildWithoutPayload();
    void buildThreeBytes();
    void buildEmptyPayload();
    void buildTypeZeroKeepsContent();
    void roundTrip_data();
    void roundTrip();
    void reuseReplacesContent();
    void checkFrame_data();
    void checkFrame();
    void splitHeaderIsIncompleteUntilWhole();
    void parseRejectsMalformed();
};

void tst_CWord::buildTotals_data()
{
    // The total counts its own digits, so it can skip a value. Payload 4 would give 10 with a
    // one-digit total, but 10 needs two digits, which makes 11. In the same way 92 would give 100
    // with two digits and becomes 101.
    QTest::addColumn<int>("payload");
    QTest::addColumn<int>("total");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("3") << 3 << 9 << QByteArray("9\t3\n");
    QTest::newRow("4") << 4 << 11 << QByteArray("11\t4\n");
    QTest::newRow("92") << 92 << 101 << QByteArray("101\t92\n");
    QTest::newRow("93") << 93 << 102 << QByteArray("102\t93\n");
    QTest::newRow("991") << 991 << 1002 << QByteArray("1002\t991\n");
    QTest::newRow("992") << 992 << 1003 << QByteArray("1003\t992\n");
    QTest::newRow("4096") << 4096 << 4108 << QByteArray("4108\t4096\n");
}

void tst_CWord::buildTotals()
{
    QFETCH(int, payload);
    QFETCH(int, total);
    QFETCH(QByteArray, header);

    QByteArray data(payload, 'x');
    // Overwrites the fill with varying bytes, starting with a zero, so a frame that stopped at a
    // NUL or shifted the payload would fail the comparison below.
    for (int i = 0; i < payload; ++i)
        data[i] = char(i * 7);
    CWord word;
    word.FromChar(data.constData(), data.size(), wordFileData);
    QCOMPARE(word.totalLength(), total);
    QCOMPARE(CWord::frameSizeFor(payload), total);
    const QByteArray frame(word.frame(), word.totalLength());
    QVERIFY(frame.startsWith(header + char(wordFileData) + '\0'));
    QCOMPARE(frame.size() - header.size() - 2, payload);
    QCOMPARE(frame.mid(header.size() + 2), data);
    // The header alone, as senders put it in front of data read in place.
    char alone[24];
    // writeHeader returns the number of bytes it wrote, which covers the type byte and the NUL as
    // well as the two lengths.
    QCOMPARE(QByteArray(alone, CWord::writeHeader(alone, payload, wordFileData)),
             header + char(wordFileData) + '\0');
}

void tst_CWord::buildWithoutPayload()
{
    CWord word;
    // A null pointer yields the bare form with no NUL after the type: four header bytes plus the
    // type make 5.
    word.FromChar(nullptr, 0, wordAllDone);
    QCOMPARE(word.totalLength(), 5);
    QCOMPARE(QByteArray(word.frame(), 5), QByteArray("5\t0\n\x10", 5));
    QCOMPARE(word.payloadLength(), 0);
    QVERIFY(!word.payload());
}

void tst_CWord::buildThreeBytes()
{
    CWord word;
    word.FromChar("abc", 3, wordFileName);
    QCOMPARE(QByteArray(word.frame(), word.totalLength()), QByteArray("9\t3\n\x06\0abc", 9));
}

void tst_CWord::buildEmptyPayload()
{
    CWord word;
    // A non-null pointer with length 0 still gets the NUL separator, so this frame is 6 bytes,
    // against 5 for a null pointer.
    word.FromChar("", 0, wordGo);
    QCOMPARE(QByteArray(word.frame(), word.totalLength()), QByteArray("6\t0\n\x0a\0", 6));

    QByteArray text(word.frame(), word.totalLength());
    // The one-argument FromChar is given no length, so the text is terminated here before parsing.
    text.append('\0');
    CWord parsed;
    QVERIFY(parsed.FromChar(text.constData()));
    QCOMPARE(parsed.type(), char(wordGo));
    QCOMPARE(parsed.payloadLength(), 0);
    // The two empty forms differ in size on the wire, yet both read back as a null payload.
    QVERIFY(!parsed.payload());
}

void tst_CWord::buildTypeZeroKeepsContent()
{
    CWord word;
    word.FromChar("abc", 3, wordFileName);
    // Type 0 leaves the word as it was: the earlier frame survives, type and payload included.
    word.FromChar("zz", 2, 0);
    QCOMPARE(QByteArray(word.frame(), word.totalLength()), QByteArray("9\t3\n\x06\0abc", 9));
}

void tst_CWord::roundTrip_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("type");
    QTest::newRow("none") << QByteArray() << int(wordInfoEnd);
    QTest::newRow("offset") << QByteArray("8192") << int(wordResumeAt);
    QTest::newRow("control bytes") << QByteArray("a\tb\nc\0d\0", 8) << int(wordFileData);
    QTest::newRow("full piece") << QByteArray(4096, '\t') << int(wordFileData);
}

void tst_CWord::roundTrip()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, type);
    CWord out;
    // constData() on a null QByteArray still returns a valid pointer, so null is passed explicitly
    // to get the bare form.
    out.FromChar(payload.isNull() ? nullptr : payload.constData(), payload.size(), type);
    QByteArray text(out.frame(), out.totalLength());
    text.append('\0');

    int length = 0;
    // The buffer is one byte longer than the frame because of the appended NUL, and the reported
    // length must not include it.
    QCOMPARE(CWord::checkFrame(text.constData(), text.size(), CWord::MaxFrameSize, &length),
             CWord::Check::Complete);
    QCOMPARE(length, out.totalLength());

    CWord in;
    QVERIFY(in.FromChar(text.constData()));
    QCOMPARE(int(in.type()), type);
    QCOMPARE(in.totalLength(), out.totalLength());
    QCOMPARE(in.payloadLength(), payload.size());
    QCOMPARE(QByteArray(in.payload(), in.payloadLength()), payload);
}

void tst_CWord::reuseReplacesContent()
{
    CWord word;
    word.FromChar(QByteArray(4096, 'a').constData(), 4096, wordFileData);
    word.FromChar(nullptr, 0, wordFileEnd);
    QCOMPARE(word.totalLength(), 5);
    QCOMPARE(word.payloadLength(), 0);
    // The literal is split because \0 directly followed by 1234 would be read as the octal escape
    // \012. The temporary is gone by the time the payload is compared, so the word must hold its
    // own copy.
    QVERIFY(word.FromChar(QByteArray("11\t4\n\x09\0"
                                     "1234\0",
                                     12)
                              .constData()));
    QCOMPARE(word.type(), char(wordResumeAt));
    QCOMPARE(QByteArray(word.payload(), word.payloadLength()), QByteArray("1234"));
}

void tst_CWord::checkFrame_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("maxFrame");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("length");
    const int complete = int(CWord::Check::Complete);
    const int incomplete = int(CWord::Check::Incomplete);
    const int malformed = int(CWord::Check::Malformed);

    QTest::newRow("bare frame") << QByteArray("5\t0\n\x08", 5) << 1024 << complete << 5;
    // Bytes after a whole frame do not spoil it. The length stays 5, which tells the caller where
    // the next frame starts.
    QTest::newRow("bare frame then more") << QByteArray("5\t0\n\x08"
                                                        "5\t0",
                                                        8)
                                          << 1024 << complete << 5;
    QTest::newRow("empty payload") << QByteArray("6\t0\n\x0a\0", 6) << 1024 << complete << 6;
    QTest::newRow("offset") << QByteArray("11\t4\n\x09\0"
                                          "8192",
                                          11)
                            << 1024 << complete << 11;
    // The lengths agree with each other, but only 9 of the 11 bytes have arrived, so more data can
    // still complete it.
    QTest::newRow("partial payload") << QByteArray("11\t4\n\x09\0"
                                                   "81",
                                                   9)
                                     << 1024 << incomplete << 0;
    QTest::newRow("digits only") << QByteArray("41") << 4108 << incomplete << 0;
    QTest::newRow("no tab in ten bytes") << QByteArray("hello printer") << 1024 << malformed << 0;
    QTest::newRow("letter in total") << QByteArray("1x\t0\n\x08") << 1024 << malformed << 0;
    QTest::newRow("letter in payload length")
        << QByteArray("9\t3x\n\x06\0abc", 10) << 1024 << malformed << 0;
    QTest::newRow("empty total") << QByteArray("\t0\n\x08") << 1024 << malformed << 0;
    QTest::newRow("empty payload length") << QByteArray("5\t\n\x08") << 1024 << malformed << 0;
    // Rejected on digit count alone, although the value 5 lies within the bound.
    QTest::newRow("too many total digits") << QByteArray("000005") << 1024 << malformed << 0;
    QTest::newRow("total beyond bound") << QByteArray("2000\t1990\n") << 1024 << malformed << 0;
    QTest::newRow("total larger than data")
        << QByteArray("50\t1\n\x08\0X", 7) << 1024 << malformed << 0;
    QTest::newRow("total smaller than header")
        << QByteArray("3\t0\n\x08", 5) << 1024 << malformed << 0;
    // Four header bytes and the type already use up the total of 5, leaving no room for 3 payload
    // bytes.
    QTest::newRow("payload without total") << QByteArray("5\t3\n\x08", 5) << 1024 << malformed << 0;
    QTest::newRow("zero type") << QByteArray("5\t0\n\0", 5) << 1024 << malformed << 0;
    // The size adds up to 9, but the byte after the type is a letter where the NUL belongs.
    QTest::newRow("no NUL before payload") << QByteArray("9\t3\n\x06"
                                                         "abcd",
                                                         9)
                                           << 1024 << malformed << 0;
    // The bound is inclusive: 12 bytes up to the NUL plus 4096 make exactly 4108.
    QTest::newRow("largest data frame")
        << (QByteArray("4108\t4096\n\x03", 11) + '\0' + QByteArray(4096, 'd')) << 4108 << complete
        << 4108;
    // A total over the bound is refused from the header, without waiting for the payload.
    QTest::newRow("data frame over a small bound")
        << (QByteArray("4108\t4096\n\x03", 11) + '\0') << 1024 << malformed << 0;
}

void tst_CWord::checkFrame()
{
    QFETCH(QByteArray, data);
    QFETCH(int, maxFrame);
    QFETCH(int, expected);
    QFETCH(int, length);
    int got = 0;
    QCOMPARE(int(CWord::checkFrame(data.constData(), data.size(), maxFrame, &got)), expected);
    // The length is compared only for complete frames; the 0 in other rows is a placeholder.
    if (expected == int(CWord::Check::Complete))
        QCOMPARE(got, length);
}

void tst_CWord::splitHeaderIsIncompleteUntilWhole()
{
    CWord word;
    word.FromChar(QByteArray(4096, 'q').constData(), 4096, wordFileData);
    const QByteArray frame(word.frame(), word.totalLength());
    // Steps one byte at a time through the 12-byte header and just past it, so every cut inside it
    // is tried, then jumps by 509 through the payload, ending at 4088. The length pointer may be
    // null.
    for (int n = 1; n < frame.size(); n += (n < 16 ? 1 : 509)) {
        QCOMPARE(CWord::checkFrame(frame.constData(), n, CWord::MaxFrameSize, nullptr),
                 CWord::Check::Incomplete);
    }
    int length = 0;
    QCOMPARE(CWord::checkFrame(frame.constData(), frame.size(), CWord::MaxFrameSize, &length),
             CWord::Check::Complete);
    QCOMPARE(length, 4108);
}

void tst_CWord::parseRejectsMalformed()
{
    CWord word;
    word.FromChar("abc", 3, wordFileName);
    // A header claiming more payload than the total allows is never copied.
    QVERIFY(!word.FromChar(QByteArray("9\t900\n\x06\0abc\0", 13).constData()));
    // A failed parse also drops the "abc" held before, so no stale payload remains readable.
    QCOMPARE(word.payloadLength(), 0);
    QVERIFY(!word.payload());
    QVERIFY(!word.FromChar(QByteArray("garbage\0", 8).constData()));
    QVERIFY(word.FromChar(nullptr)); // nothing to parse changes nothing
}

// The guiless main runs without a display. The moc output is included below because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(tst_CWord)
#include "tst_cword.moc"
