#include "TestSigningKey.h"

#include "templates/PackageSignature.h"

#include <gtest/gtest.h>

namespace {

// One stray low bit in the character before the padding: lenient readers decode the same bytes.
QByteArray strayBits(QByteArray base64)
{
    const qsizetype at = base64.indexOf('=') - 1;
    base64[at] = char(base64[at] + 1);
    return base64;
}

// Bytes (the list with trailing spaces) whose signature holds '+' or '/', so that the URL-safe
// alphabet writes it differently; about one signature in fifteen holds neither.
QByteArray withUrlUnsafeSignature(const TestSigningKey& key, QByteArray data)
{
    while (!key.sign(data).toBase64().contains('+') && !key.sign(data).toBase64().contains('/'))
        data += ' ';
    return data;
}

QByteArray flippedBit(QByteArray raw)
{
    raw[10] = char(raw[10] ^ 0x01);
    return raw;
}

}

TEST(PackageSignature, OnlyAStrictSignatureOfTheseBytesUnderThisKeyIsValid)
{
    const TestSigningKey key, other;
    const QByteArray list = R"({"files":[{"name":"a.html","version":2}]})";
    const QByteArray good = key.sign(list).toBase64();
    const QString pub = key.publicKeyBase64();
    const QByteArray unsafe = withUrlUnsafeSignature(key, list);
    ASSERT_TRUE(good.endsWith("==") && pub.endsWith('='));
    ASSERT_EQ(QByteArray::fromBase64(strayBits(good)), key.sign(list));
    struct Case {
        const char* name;
        QByteArray data;
        QByteArray signature;
        QString key;
        bool valid;
    };
    const Case cases[] = {
        {"as signed", list, good, pub, true},
        {"the file's line break after it", list, good + "\n", pub, true},
        {"a Windows line break and a leading space", list, " " + good + "\r\n", pub, true},
        {"the key with white space around it", list, good, "  " + pub + "\n", true},
        {"other bytes", list + " ", good, pub, false},
        {"another key's signature", list, other.sign(list).toBase64(), pub, false},
        {"under another key", list, good, other.publicKeyBase64(), false},
        {"one bit of the signature flipped", list, flippedBit(key.sign(list)).toBase64(), pub, false},
        {"a line break inside the signature", list, good.left(40) + "\n" + good.mid(40), pub, false},
        {"a character outside the alphabet in it", list, good.left(40) + "!" + good.mid(40), pub, false},
        {"the signature's padding left off", list, good.chopped(2), pub, false},
        {"stray bits in the signature", list, strayBits(good), pub, false},
        {"the URL-safe alphabet", unsafe, key.sign(unsafe).toBase64().replace('+', '-').replace('/', '_'), pub, false},
        {"a space inside the key", list, good, pub.left(20) + " " + pub.mid(20), false},
        {"the key's padding left off", list, good, pub.chopped(1), false},
        {"stray bits in the key", list, good, QString::fromLatin1(strayBits(pub.toLatin1())), false},
        {"a signature one byte short", list, key.sign(list).chopped(1).toBase64(), pub, false},
        {"a signature one byte long", list, (key.sign(list) + '\0').toBase64(), pub, false},
        {"a key one byte short", list, good, QString::fromLatin1(QByteArray::fromBase64(pub.toLatin1()).chopped(1).toBase64()), false},
        {"no signature", list, "", pub, false},
        {"no key", list, good, "", false},
        {"64 zero bytes", list, QByteArray(64, '\0').toBase64(), pub, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackageSignature::verify(c.data, c.signature, c.key), c.valid) << c.name;
}
