#pragma once

#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures of the package server's list.
class PackageSignature {
public:
    // True when signatureBase64 is a valid signature of data under the base64 public key.
    static bool verify(const QByteArray& data, const QByteArray& signatureBase64, const QString& publicKeyBase64);
};
