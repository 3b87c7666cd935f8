#pragma once

#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures of the package server's list.
class PackageSignature {
public:
    // True when signatureBase64 is a valid signature of data under the public key, both strict
    // standard base64 (Base64::decode) with nothing around them but white space.
    static bool verify(const QByteArray& data, const QByteArray& signatureBase64, const QString& publicKeyBase64);
};
