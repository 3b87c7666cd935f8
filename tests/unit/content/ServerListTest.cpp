/*
 * The same JSON text is taken through JsonText, the ordered reader, and through ServerList, which
 * parses either a text it leaves alone or a buffer in place. The first test compares the Json that
 * ServerList::ordered copies out with the one JsonText makes, and the second checks that both
 * refuse the same bad texts. The last runs the ServerFields readers over both kinds of value and
 * compares result and output side by side, without stating what either should be.
 */
#include "content/ServerFields.h"
#include "content/ServerList.h"
#include "core/Json.h"

#include <gtest/gtest.h>

// The article list is read by RapidJSON, the other lists by the ordered reader: the same text
// must give the same record fields and the same stored JSON through either.
namespace {

ServerList parsed(const char* text)
{
    ServerList list;
    QString error;
    // A failure is recorded but does not stop the caller, which still gets the list.
    EXPECT_TRUE(list.parse(text, error)) << text << ": " << error.toStdString();
    return list;
}

// Read in place, the strings (their escapes decoded over the text) stay in the text.
Json orderedInPlace(const char* text)
{
    QByteArray bytes(text);
    ServerList list;
    QString error;
    EXPECT_TRUE(list.parseInPlace(bytes, error)) << text << ": " << error.toStdString();
    // The copy must own its strings, because both the list and the bytes it points into end with
    // this function.
    return ServerList::ordered(list.root());
}

} // namespace

TEST(ServerList, OrderedCopiesEqualWhatTheOrderedReaderMakes)
{
    // The number row holds the edges of the integer kinds: the largest unsigned 64-bit value, the
    // lowest signed one, and 9223372036854775808, one above the highest signed one.
    const char* const texts[] = {
        R"({"z": 1, "a": 2, "m": {"y": [3, "x", null, true, false], "b": 1.5}})",
        R"({"k": 1, "j": 2, "k": 3})", // a key given twice: the last value, at the first place
        R"([18446744073709551615, -9223372036854775808, 9223372036854775808, 0.1, 1e300, -0.0, 12])",
        R"({"\u00e9t\u00e9": "caf\u00e9 \ud83d\ude00", "": ""})",
        R"([[[[{"deep": [[]]}]]]])",
        R"({"a\"b": "\\\/\b\f\n\r\t\u0001", "short\u0041": "x\u00e9y", "n": "no escape"})",
    };
    for (const char* text : texts) {
        const Json ordered = *JsonText::parse(text);
        for (const Json& copied : {ServerList::ordered(parsed(text).root()), orderedInPlace(text)}) {
            EXPECT_EQ(copied, ordered) << text;
            // The dumped text is compared as well because it shows the order of the members and
            // the form of each number.
            EXPECT_EQ(JsonText::dump(copied), JsonText::dump(ordered)) << text << ": member order and number kinds";
        }
    }
}

TEST(ServerList, TextTheOrderedReaderRefusesIsRefused)
{
    // Two rows are broken UTF-8: ff occurs nowhere in it, and c3 needs a second byte that the
    // quote is not. The last row gives its length of 7, since otherwise the text would end at the
    // zero byte inside it.
    const QByteArray texts[] = {"", "{", R"({"a": 1} x)", "[1,]", "{'a': 1}", "NaN", R"(["\x"])",
        QByteArray("[\"\xff\"]"), QByteArray("[\"\xc3\"]"), QByteArray("[\"a\0b\"]", 7)};
    for (const QByteArray& text : texts) {
        ServerList list;
        QString error;
        EXPECT_FALSE(JsonText::parse(text)) << text.toStdString();
        EXPECT_FALSE(list.parse(text, error)) << text.toStdString();
        EXPECT_FALSE(error.isEmpty()) << text.toStdString();
        // Parsing in place may write over the text, so it gets a copy of its own.
        QByteArray inPlace = text;
        // Without this, the message of the first parse would satisfy the check after the second.
        error.clear();
        EXPECT_FALSE(list.parseInPlace(inPlace, error)) << text.toStdString();
        EXPECT_FALSE(error.isEmpty()) << text.toStdString();
    }
}

TEST(ServerList, FieldsReadTheSameThroughBothReaders)
{
    // 2147483648 is one above the qint32 range but fits a quint32, so the two integer readers meet
    // different limits. The last two rows have no "v" at all, and one of them is not even an
    // object.
    const char* const objects[] = {
        R"({"v": "text"})",
        R"({"v": 42})",
        R"({"v": -7})",
        R"({"v": 18446744073709551615})",
        R"({"v": 2.5})",
        R"({"v": 0})",
        R"({"v": ""})",
        R"({"v": " 12 "})",
        R"({"v": "1e3"})",
        R"({"v": null})",
        R"({"v": true})",
        R"({"v": false})",
        R"({"v": [1]})",
        R"({"v": {"a": 1}})",
        R"({"v": 1, "v": "second"})",
        R"({"v": 1700000000.5})",
        R"({"v": 2147483648})",
        R"({"w": 1})",
        R"([1, 2])",
    };
    for (const char* text : objects) {
        const Json a = *JsonText::parse(text);
        const ServerList list = parsed(text);
        // The reference points into list, which must stay alive while b is used.
        const ListValue& b = list.root();
        // Both outputs start equal, here and below, so a field left untouched by both readers
        // matches and one written by only one of them can show up.
        QString textA = "-", textB = "-";
        EXPECT_EQ(ServerFields::text(a, "v", textA), ServerFields::text(b, "v", textB)) << text;
        EXPECT_EQ(textA, textB) << text;
        qint32 i32A = -1, i32B = -1;
        EXPECT_EQ(ServerFields::integer(a, "v", i32A), ServerFields::integer(b, "v", i32B)) << text;
        EXPECT_EQ(i32A, i32B) << text;
        quint32 u32A = 1, u32B = 1;
        EXPECT_EQ(ServerFields::integer(a, "v", u32A), ServerFields::integer(b, "v", u32B)) << text;
        EXPECT_EQ(u32A, u32B) << text;
        bool flagA = false, flagB = false;
        EXPECT_EQ(ServerFields::flag(a, "v", flagA), ServerFields::flag(b, "v", flagB)) << text;
        EXPECT_EQ(flagA, flagB) << text;
        qint64 msA = -1, msB = -1;
        EXPECT_EQ(ServerFields::seconds(a, "v", msA), ServerFields::seconds(b, "v", msB)) << text;
        EXPECT_EQ(msA, msB) << text;
        EXPECT_EQ(ServerFields::numberOf(a, "v"), ServerFields::numberOf(b, "v")) << text;
        EXPECT_EQ(ServerFields::idOf(a, "v"), ServerFields::idOf(b, "v")) << text;
        // The two sides point to different types, so only whether something was found can be
        // compared.
        EXPECT_EQ(ServerFields::object(a, "v") != nullptr, ServerFields::object(b, "v") != nullptr) << text;
        EXPECT_EQ(ServerFields::array(a, "v") != nullptr, ServerFields::array(b, "v") != nullptr) << text;
        EXPECT_EQ(ServerFields::ids(a), ServerFields::ids(b)) << text;
    }
}
