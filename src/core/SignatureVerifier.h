#pragma once

#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures of downloaded code (template archives, package files).
class SignatureVerifier {
public:
    // publicKey: the base64 of the raw 32-byte key (packageKey of the build settings).
    // signature: the 64 signature bytes, raw or as base64 text.
    static bool verify(const QByteArray& data, const QByteArray& signature, const QString& publicKey);
};
