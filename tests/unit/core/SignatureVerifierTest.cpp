/*
 * Signs a short byte string with a fresh test key and checks that SignatureVerifier accepts it raw
 * or as base64 text, and answers false for changed data, a foreign key or malformed input.
 */
#include "TestSigningKey.h"

#include "core/SignatureVerifier.h"

#include <gtest/gtest.h>

TEST(SignatureVerifier, AcceptsOnlyTheSignatureOfTheseBytesByThisKey)
{
    const TestSigningKey key;
    // A second, unrelated key: its public half is well formed, so only the cryptographic check can
    // refuse it.
    const TestSigningKey other;
    const QByteArray data = "PK\x03\x04 template archive";
    const QByteArray signature = key.sign(data);
    struct Case {
        const char* name;
        QByteArray data;
        QByteArray signature;
        QString key;
        bool valid;
    };
    // The 31-byte key is valid base64, so its length alone must refuse it. The base64 signature
    // ends in a newline, as a text file would.
    const Case cases[] = {
        {"raw", data, signature, key.publicKeyBase64(), true},
        {"base64 text with newline", data, signature.toBase64() + "\n", key.publicKeyBase64(), true},
        {"other bytes", data + "!", signature, key.publicKeyBase64(), false},
        {"other key", data, signature, other.publicKeyBase64(), false},
        {"short signature", data, signature.left(63), key.publicKeyBase64(), false},
        {"not base64", data, "!!!!", key.publicKeyBase64(), false},
        {"empty key", data, signature, "", false},
        {"key of wrong length", data, signature, QString::fromLatin1(QByteArray(31, 'k').toBase64()), false},
        {"key not base64", data, signature, "#not base64#", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignatureVerifier::verify(c.data, c.signature, c.key), c.valid) << c.name;
}
