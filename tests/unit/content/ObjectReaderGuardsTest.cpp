#include "content/ObjectReader.h"
#include "content/ObjectSerializer.h"
#include "content/ObjectWriter.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

// An int value 5, as the writer puts it.
const QByteArray FIVE = QByteArray::fromHex("03" "00000005");

}

// Once the bytes no longer show where the next value starts, nothing more is read from them:
// the bytes after a fault are not a value, even when they look like one.
TEST(ObjectReaderLost, AfterAReadThatLosesItsPlaceEveryFurtherReadFails)
{
    const ObjectSerializer types;
    struct Case {
        const char* name;
        QByteArray before; // a fault that loses the reader, then an int that would read
        std::function<bool(ObjectReader&)> failing;
        bool asValue; // the fault is a value's, as the serialiser reads them
    };
    const Case cases[] = {
        {"unknown tag", QByteArray::fromHex("7f"), [](ObjectReader& in) { SerialValue v; return in.value(v); }, true},
        {"frame longer than the bytes", QByteArray::fromHex("07" "00000100"),
            [](ObjectReader& in) { SerialValue v; return in.value(v); }, true},
        {"text longer than the bytes", QByteArray::fromHex("0100"), [](ObjectReader& in) { QString t; return in.text(t); },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.before + FIVE; // the reader views them: they must outlive it
        ObjectReader in(bytes, types);
        EXPECT_FALSE(c.failing(in));
        EXPECT_TRUE(in.lost());
        SerialValue value;
        EXPECT_FALSE(in.value(value)) << "read on after the fault";
        qint32 i = 0;
        EXPECT_FALSE(in.int32(i));
        QString text;
        EXPECT_FALSE(in.text(text));
        bool flag = false;
        EXPECT_FALSE(in.boolean(flag));

        if (c.asValue) {
            const auto read = types.read(c.before + FIVE + FIVE, 3);
            EXPECT_FALSE(read[0] || read[1] || read[2]) << "the serialiser took a value after the fault";
        }
    }
}

TEST(ObjectReaderLost, AFaultInsideAListLosesTheListOnlyNotTheNextValue)
{
    // A list of two whose second element has an unknown tag, its frame intact, then 5.
    const QByteArray list = QByteArray::fromHex("07" "0000000a" "00000002" "03" "00000001" "7f") + FIVE;
    const auto read = ObjectSerializer().read(list, 2);
    EXPECT_FALSE(read[0].has_value()) << "a list with an element that cannot be read is not cut short";
    ASSERT_TRUE(read[1].has_value());
    EXPECT_EQ(read[1]->as<qint32>() ? *read[1]->as<qint32>() : -1, 5);
}

// Dates are instants: read back in UTC, whatever zone the device is in.
TEST(ObjectReaderDates, ComeBackInUtc)
{
    const qint64 ms = 1700000000123LL; // 22:13:20 UTC, the next day in Tokyo
    ObjectWriter out;
    out.value(SerialValue(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone("Asia/Tokyo"))));
    const auto read = ObjectSerializer().read(out.bytes(), 1);
    ASSERT_TRUE(read[0].has_value());
    const QDateTime date = read[0]->toDate();
    EXPECT_EQ(date.toMSecsSinceEpoch(), ms);
    EXPECT_EQ(date.timeSpec(), Qt::UTC);
    EXPECT_EQ(date.toString(Qt::ISODateWithMs), "2023-11-14T22:13:20.123Z");
}
