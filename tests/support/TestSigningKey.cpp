/*
 * Makes an Ed25519 key pair with OpenSSL, gives out the public half as Base64 and signs with the
 * private half. Key hides the OpenSSL type from the header, and the destructor frees what it
 * holds.
 */
#include "TestSigningKey.h"

#include <openssl/evp.h>

struct TestSigningKey::Key {
    EVP_PKEY* pkey = nullptr;
};

TestSigningKey::TestSigningKey() : key_(std::make_unique<Key>())
{
    key_->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
}

TestSigningKey::~TestSigningKey() { EVP_PKEY_free(key_->pkey); }

QString TestSigningKey::publicKeyBase64() const
{
    unsigned char raw[32];
    size_t size = sizeof raw;
    EVP_PKEY_get_raw_public_key(key_->pkey, raw, &size);
    return QString::fromLatin1(QByteArray(reinterpret_cast<char*>(raw), qsizetype(size)).toBase64());
}

QByteArray TestSigningKey::sign(const QByteArray& data) const
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t size = sizeof signature;
    // No digest is named, because Ed25519 does its own hashing and takes the whole message in one
    // call.
    EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_->pkey);
    EVP_DigestSign(ctx, signature, &size, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    EVP_MD_CTX_free(ctx);
    return QByteArray(reinterpret_cast<char*>(signature), qsizetype(size));
}
