/*
 * The same content is written once through JsonStream calls and once as a DOM, and the resulting
 * bytes are compared. Without a sink the stream keeps its text until take(); with one it hands
 * parts over as it goes, and flush() must follow to deliver the rest.
 */
#include "content/JsonStream.h"
#include "core/Json.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

// The streamed page files must be the bytes the DOM's dump gave, escapes and commas included.
TEST(JsonStream, WritesTheBytesOfTheDomsDump)
{
    QString controls;
    // Includes NUL, the control characters, the quote, the backslash and DEL, so each kind of
    // escape is met.
    for (char16_t c = 0; c < 0x80; ++c)
        controls += QChar(c);
    // The closing "x" keeps the surrogate without a partner and shows that the text after it is
    // still written.
    const QString unusual = controls + QString::fromUtf8("é ü 中 😀 \u2028 / \\\\ \"\"") + QChar(0xD800) + "x";
    struct Case {
        const char* what;
        std::function<void(JsonStream&)> write;
        Json dom;
    };
    const Case cases[] = {
        {"every ASCII character, non-ASCII text, a lone surrogate", [&](JsonStream& s) { s.string(unusual); },
            Json(JsonText::utf8(unusual))},
        {"an empty text", [](JsonStream& s) { s.string(QString()); }, Json("")},
        {"integers at the ends of their range",
            [](JsonStream& s) {
                // The smallest value has no positive counterpart in 64 bits, so writing it by
                // negating it first would fail.
                s.beginArray().integer(std::numeric_limits<qint64>::min()).integer(std::numeric_limits<qint64>::max());
                s.integer(0).integer(-1).boolean(true).boolean(false).endArray();
            },
            Json::array({std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 0, -1, true, false})},
        {"empty and nested containers",
            [](JsonStream& s) {
                // A key after a closed empty container needs its comma, though nothing was written
                // inside the container.
                s.beginObject().key("a").beginArray().endArray().key("b").beginObject().endObject();
                s.key("c").beginArray().beginObject().key("d").integer(1).endObject().beginArray().endArray();
                // Keys need the same escaping as texts, hence the quote and the line break in this
                // one.
                s.beginObject().endObject().endArray().key("e\"\n").string("f").endObject();
            },
            Json{{"a", Json::array()}, {"b", Json::object()},
                {"c", Json::array({Json{{"d", 1}}, Json::array(), Json::object()})}, {"e\"\n", "f"}}},
        {"a value of its own DOM among streamed ones",
            [](JsonStream& s) {
                // The embedded value must get its commas on both sides, and its numbers, 1e300 and
                // -0.0 among them, must look as the dump writes them.
                s.beginArray().integer(1).json(Json{{"z", 1.5}, {"a", nullptr}, {"m", {1e300, -0.0}}}).integer(2);
                s.endArray();
            },
            Json::array({1, Json{{"z", 1.5}, {"a", nullptr}, {"m", {1e300, -0.0}}}, 2})},
    };
    for (const Case& c : cases) {
        JsonStream stream;
        c.write(stream);
        EXPECT_EQ(stream.take(), JsonText::dump(c.dom)) << c.what;
    }
}

// With a sink the bytes leave in parts as they grow past the part size, and together are what
// the stream without one makes.
TEST(JsonStream, ASinkGetsTheSameBytesInParts)
{
    // Used for both streams, so the sink is the only difference between them.
    const auto write = [](JsonStream& s) {
        s.beginObject().key("news").beginArray();
        // Each text is 40 two-byte characters, so the texts alone come to at least 400000 bytes,
        // enough for several parts.
        for (int i = 0; i < 5000; ++i)
            s.beginObject().key("id").integer(i).key("text").string(QString(40, QChar(u'\u00e9'))).endObject();
        s.endArray().endObject();
    };
    JsonStream whole;
    write(whole);
    const QByteArray expected = whole.take();
    QByteArray joined;
    int parts = 0;
    JsonStream streamed([&](QByteArrayView part) {
        // The part is only a view, so its bytes are copied during the call.
        joined += part;
        ++parts;
    });
    write(streamed);
    EXPECT_LT(joined.size(), expected.size()) << "the last part waits for the flush";
    streamed.flush();
    EXPECT_EQ(joined, expected);
    // The count includes what the flush delivered, so three parts are the least that pass.
    EXPECT_GT(parts, 2);
}
