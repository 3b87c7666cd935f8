#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A fresh Ed25519 key pair for tests of signed downloads.
class TestSigningKey {
public:
    TestSigningKey();
    ~TestSigningKey();

    QString publicKeyBase64() const; // the form of the build setting packageKey
    QByteArray sign(const QByteArray& data) const; // the 64 raw signature bytes

private:
    struct Key;
    std::unique_ptr<Key> key_;
};
