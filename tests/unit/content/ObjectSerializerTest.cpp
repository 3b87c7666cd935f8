/*
 * Values written by ObjectSerializer::write are read back by an ObjectSerializer, which is told
 * how many values to expect and gives an optional for each. The round-trip tests build records
 * with sample() and pass them through roundTrip(), which uses a fresh serializer() that knows the
 * Sample type. The other tests look at one half alone: exact bytes from an ObjectWriter, or cut,
 * hand-made and random bytes given to the reader. Together they hold the reader to one rule: a
 * value it cannot read comes back empty and does no harm to the whole values before it.
 */
#include "content/ObjectReader.h"
#include "content/ObjectSerializer.h"
#include "content/ObjectWriter.h"
#include "content/SerialRecord.h"
#include "content/SerialTag.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTimeZone>

namespace {

// A record with one field of each kind; a stored form that ends after "count" is an older one.
class Sample : public SerialRecord {
public:
    QString name;
    // These defaults matter to the tests: a field that the stored bytes lack keeps the value given
    // here.
    qint32 count = 7;
    bool flag = true;
    SerialValue extra = SerialValue(QString("default"));

    // The stored record carries this name, and the reader picks the registered type by it.
    // OldSample inherits it, so its bytes are read back as a Sample.
    QString typeName() const override { return "Sample"; }
    void write(ObjectWriter& out) const override
    {
        // The bytes hold no field names, so read() must take the fields in exactly this order and
        // with the same kinds.
        out.text(name);
        out.int32(count);
        out.boolean(flag);
        out.value(extra);
    }
    bool read(ObjectReader& in) override
    {
        // The first field that fails ends the read with false, so a record cut inside name or
        // count is refused.
        if (!in.text(name) || !in.int32(count))
            return false;
        // Only this point counts as a proper early end. Once a byte follows count, both remaining
        // fields must be there.
        if (in.atEnd())
            return true;
        return in.boolean(flag) && in.value(extra);
    }
};

// The old form of Sample: name and count only.
class OldSample : public Sample {
public:
    void write(ObjectWriter& out) const override
    {
        out.text(name);
        out.int32(count);
    }
};

ObjectSerializer serializer()
{
    // Registration is needed for reading only; write is static and takes the name from the record
    // itself.
    ObjectSerializer s;
    s.registerType<Sample>();
    return s;
}

std::shared_ptr<Sample> sample(const QString& name, qint32 count, bool flag, SerialValue extra)
{
    auto r = std::make_shared<Sample>();
    r->name = name;
    r->count = count;
    r->flag = flag;
    r->extra = std::move(extra);
    return r;
}

SerialValue roundTrip(const SerialValue& value)
{
    // One value is written and one is asked for, so read[0] is the only entry used.
    const auto read = serializer().read(ObjectSerializer::write({value}), 1);
    // A failed read is reported here because the null value returned below would pass as equal in
    // the case that stores a null.
    EXPECT_TRUE(read[0].has_value());
    return read[0].value_or(SerialValue());
}

} // namespace

TEST(ObjectSerializer, PlainValuesComeBackAsWritten)
{
    // The odd 123 milliseconds would be lost if dates were stored in whole seconds.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000123LL, Qt::UTC);
    // Null and the empty text are separate cases, as are the empty list and a nested one. The last
    // character of the "Grüße" text lies outside the 16-bit range, so QString holds it as a
    // surrogate pair and UTF-8 as four bytes. The map's keys are deliberately not in alphabetical
    // order.
    const SerialValue cases[] = {
        SerialValue(),
        SerialValue(true),
        SerialValue(false),
        SerialValue(qint32(-1)),
        SerialValue(qint32(std::numeric_limits<qint32>::min())),
        SerialValue(2.5),
        SerialValue(QString()),
        SerialValue(QString::fromUtf8("Grüße \xF0\x9F\x8E\xAE")),
        SerialValue(date),
        SerialValue(SerialValue::List{}),
        SerialValue(SerialValue::List{SerialValue("a"), SerialValue(qint32(1)), SerialValue::List{SerialValue(true)}}),
        SerialValue(SerialValue::Map{{"z", SerialValue("last written first")}, {"a", SerialValue(date)}}),
    };
    for (const SerialValue& value : cases)
        EXPECT_TRUE(roundTrip(value) == value);
}

TEST(ObjectSerializer, LongTextsSurviveWhole)
{
    // Around the 16-bit limit, and far beyond it.
    for (const qsizetype size : {qsizetype(65534), qsizetype(65535), qsizetype(65536), qsizetype(100 * 1024)}) {
        // The text goes in twice, as name and inside extra, so the fields after the first long
        // text are read correctly only if its length was taken correctly.
        QString text(size, 'x');
        // A different last character shows a lost or shifted tail. Each character is one UTF-8
        // byte, so size is also the stored length.
        text[size - 1] = 'E';
        const SerialValue back = roundTrip(sample(text, 1, false, text));
        const auto r = back.record<Sample>();
        ASSERT_TRUE(r) << size;
        EXPECT_EQ(r->name.size(), size);
        EXPECT_EQ(r->name, text);
        EXPECT_TRUE(r->extra == SerialValue(text));
    }
}

TEST(ObjectSerializer, TextIsSixteenBitLengthAndUtf8)
{
    ObjectWriter out;
    out.text(QString::fromUtf8("ä"));
    out.int32(-2);
    out.boolean(true);
    // Read in pieces: 0002 is the length in bytes, not characters, c3a4 is the one letter,
    // fffffffe is -2 as a big-endian 32-bit number, and 01 is true.
    EXPECT_EQ(out.bytes().toHex(), QByteArray("0002c3a4fffffffe01"));
}

// Short and long texts alike: their UTF-8 after their length, an unpaired surrogate as U+FFFD.
TEST(ObjectSerializer, TextsAreTheirUtf8AfterTheirLength)
{
    // Together these two halves are the single character U+1F600, whose UTF-8 is f09f9880; each
    // half alone would become efbfbd.
    const QChar pair[] = {QChar(0xd83d), QChar(0xde00)};
    struct Case {
        QString text;
        QByteArray utf8; // hex
    };
    // The two euro-sign rows sit on either side of the limit at three bytes a character: 21,844 of
    // them still fit the short length and 21,845 do not. The last row ends in a high surrogate
    // with nothing after it to pair with.
    const Case cases[] = {
        {QString(), ""},
        {QString::fromUtf8("a€"), "61e282ac"},
        {QString(pair, 2), "f09f9880"},
        {QString(QChar(0xd800)) + "x", "efbfbd78"},
        {QString(QChar(0xdc00)), "efbfbd"},
        {QString(21844, QChar(0x20ac)), QString(21844, QChar(0x20ac)).toUtf8().toHex()}, // 65,532 bytes
        {QString(21845, QChar(0x20ac)), QString(21845, QChar(0x20ac)).toUtf8().toHex()}, // 65,535: the long form
        {QString(30000, 'x') + QChar(0xd800), QByteArray(30000, 'x').toHex() + "efbfbd"},
    };
    for (const Case& c : cases) {
        ObjectWriter out;
        out.text(c.text);
        // Two hex digits stand for one byte.
        const qsizetype size = c.utf8.size() / 2;
        // The short form is four hex digits, so 30,003 bytes give 7533. From SERIAL_LONG_TEXT on,
        // ffff is an escape and the real length follows in eight digits, so 65,535 bytes give
        // ffff0000ffff.
        const QByteArray length = size < SERIAL_LONG_TEXT ? QByteArray::number(size, 16).rightJustified(4, '0')
                                                          : "ffff" + QByteArray::number(size, 16).rightJustified(8, '0');
        EXPECT_EQ(out.bytes().toHex(), length + c.utf8) << c.text.size();
    }
}

TEST(ObjectSerializer, RecordsAreMadeByTheirRegisteredType)
{
    const SerialValue map = SerialValue::Map{
        {"one", sample("first", 1, false, SerialValue::List{SerialValue("x")})},
        {"two", sample("second", -5, true, SerialValue())},
    };
    const SerialValue back = roundTrip(map);
    const auto* entries = back.as<SerialValue::Map>();
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    // Entries are taken by position, so this also checks that the map kept the order it was
    // written in.
    const auto second = (*entries)[1].second.record<Sample>();
    ASSERT_TRUE(second);
    EXPECT_EQ((*entries)[1].first, "two");
    EXPECT_EQ(second->name, "second");
    EXPECT_EQ(second->count, -5);
    EXPECT_TRUE(second->flag);
    EXPECT_TRUE(second->extra.isNull());
    EXPECT_EQ((*entries)[0].second.record<Sample>()->extra.toStrings(), QStringList{"x"});
}

TEST(ObjectSerializer, AnOlderShorterRecordKeepsTheDefaultsOfTheMissingFields)
{
    auto old = std::make_shared<OldSample>();
    old->name = "old";
    old->count = 3;
    old->flag = false; // not written
    // The record is stored as "Sample" with two fields, so the reader makes a Sample and stops at
    // atEnd() after count. The flag then reads true although the old record held false.
    const auto back = roundTrip(SerialValue::Record(old)).record<Sample>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, 3);
    EXPECT_TRUE(back->flag);
    EXPECT_TRUE(back->extra == SerialValue("default"));
}

TEST(ObjectSerializer, AnUnreadableValueIsSteppedOverAndTheNextIsRead)
{
    ObjectSerializer withoutTypes; // "Sample" not registered: its record cannot be made
    // The record sits inside a list, and the list as a whole is given up, not just its element.
    const QByteArray bytes = ObjectSerializer::write(
        {SerialValue("before"), SerialValue::List{sample("s", 1, true, {})}, SerialValue("after")});
    const auto values = withoutTypes.read(bytes, 3);
    EXPECT_TRUE(values[0] == SerialValue("before"));
    EXPECT_FALSE(values[1].has_value());
    EXPECT_TRUE(values[2] == SerialValue("after"));
}

TEST(ObjectSerializer, TruncatedBytesKeepEveryWholeValueBeforeTheCut)
{
    const SerialValue::List values{SerialValue("one"), SerialValue::Map{{"k", sample("r", 2, true, "x")}},
        SerialValue(qint32(3))};
    const QByteArray bytes = ObjectSerializer::write(values);
    // The ends are measured by writing the leading values alone, which relies on values being
    // stored one after another with nothing that depends on how many follow.
    const qsizetype firstEnd = ObjectSerializer::write({values[0]}).size();
    const qsizetype secondEnd = ObjectSerializer::write({values[0], values[1]}).size();
    // The loop starts with no bytes at all and stops one byte short of the full text, so the third
    // value is never whole.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        const auto read = serializer().read(QByteArrayView(bytes).first(cut), 3);
        // A cut at exactly firstEnd leaves the first value complete, hence >= and not >.
        EXPECT_EQ(read[0].has_value(), cut >= firstEnd) << cut;
        EXPECT_EQ(read[1].has_value(), cut >= secondEnd) << cut;
        EXPECT_FALSE(read[2].has_value()) << cut;
    }
}

TEST(ObjectSerializer, CorruptLengthsAndCountsAreRefusedWithoutHugeAllocations)
{
    struct Case {
        const char* what;
        QByteArray hex;
    };
    // After the tag of a list, map or record come four bytes with the length of its body. The
    // first list has a body of 4 bytes, all taken by the count, so none of its claimed elements
    // can exist. The map claims 256 entries with 4 bytes left. The last record's 10 bytes are a
    // name length (2), "Sample" (6) and a text length of 5 (2), with no text behind it.
    const Case cases[] = {
        {"list claiming 4 G elements", "07" "00000004" "ffffffff"},
        {"map claiming more entries than bytes", "08" "00000008" "00000100" "0000" "00" "00"},
        {"frame longer than the file", "07" "7fffffff" "00000000"},
        {"long text escape with a huge length", "05" "ffff" "fffffff0" "41"},
        {"unknown tag", "fe"},
        {"record of an unknown type", "09" "00000006" "0004" "4e6f7065"},
        {"record whose body is cut inside a field", "09" "0000000a" "0006" "53616d706c65" "0005"},
    };
    for (const Case& c : cases) {
        const auto read = serializer().read(QByteArray::fromHex(c.hex), 2);
        EXPECT_FALSE(read[0].has_value()) << c.what;
        EXPECT_FALSE(read[1].has_value()) << c.what;
    }
}

TEST(ObjectSerializer, DeepNestingIsRefusedNotFollowed)
{
    SerialValue deep = SerialValue("leaf");
    // Each turn wraps the value in one more list, which makes the nesting five levels deeper than
    // MaxDepth.
    for (int i = 0; i < ObjectReader::MaxDepth + 5; ++i)
        deep = SerialValue::List{deep};
    const auto read = serializer().read(ObjectSerializer::write({deep, SerialValue("next")}), 2);
    EXPECT_FALSE(read[0].has_value());
    EXPECT_TRUE(read[1] == SerialValue("next")) << "the refused list is stepped over";
}

TEST(ObjectSerializer, RandomAndMutatedBytesEndWithoutCrashing)
{
    const QByteArray valid = ObjectSerializer::write({SerialValue::Map{{"a", sample("r", 1, true, "x")}},
        SerialValue::List{SerialValue(QDateTime::currentDateTimeUtc()), SerialValue(1.5)}, SerialValue("tail")});
    // The fixed seed makes every run draw the same sequence.
    QRandomGenerator random(4242);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        // Odd rounds read 1 to 299 random bytes. Even rounds overwrite 1 to 5 bytes of a valid
        // text, which gets the reader deeper before it meets the damage.
        if (round % 2) {
            bytes.resize(random.bounded(1, 300));
            for (char& b : bytes)
                b = char(random.bounded(256));
        } else {
            bytes = valid;
            for (int flips = random.bounded(1, 6); flips > 0; --flips)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        }
        const auto read = serializer().read(bytes, 7);
        // Seven are asked for though only three were written: the result has an entry for each
        // value asked for, whatever the bytes hold. The values are not checked, as changed bytes
        // may still be readable.
        EXPECT_EQ(read.size(), 7u);
    }
}
