#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The publisher's Ed25519 key pair: the private half in PEM stays with whoever publishes, the
// public half (base64 of its 32 bytes) is the app's build setting "packageKey".
class PackageKey {
public:
    static PackageKey generate();
    // Nothing when the bytes hold no Ed25519 private key.
    static std::optional<PackageKey> fromPem(const QByteArray& pem);

    QByteArray privatePem() const;
    QString publicKeyBase64() const;
    // The detached signature of data, base64, as the app reads it.
    QByteArray sign(const QByteArray& data) const;

private:
    std::shared_ptr<void> key_; // EVP_PKEY
};
