#include "PackageKey.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

EVP_PKEY* pkey(const std::shared_ptr<void>& key) { return static_cast<EVP_PKEY*>(key.get()); }

std::shared_ptr<void> own(EVP_PKEY* key)
{
    return std::shared_ptr<void>(key, [](void* k) { EVP_PKEY_free(static_cast<EVP_PKEY*>(k)); });
}

}

PackageKey PackageKey::generate()
{
    PackageKey key;
    key.key_ = own(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    return key;
}

std::optional<PackageKey> PackageKey::fromPem(const QByteArray& pem)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    EVP_PKEY* read = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!read)
        return std::nullopt;
    PackageKey key;
    key.key_ = own(read);
    if (EVP_PKEY_get_id(read) != EVP_PKEY_ED25519)
        return std::nullopt;
    return key;
}

QByteArray PackageKey::privatePem() const
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), pkey(key_), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

QString PackageKey::publicKeyBase64() const
{
    unsigned char raw[32];
    size_t length = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(pkey(key_), raw, &length) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(raw), int(length)).toBase64());
}

QByteArray PackageKey::sign(const QByteArray& data) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char signature[64];
    size_t length = sizeof signature;
    const bool ok = context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, pkey(key_)) == 1
        && EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(data.constData()),
               size_t(data.size()))
            == 1;
    return ok ? QByteArray(reinterpret_cast<const char*>(signature), int(length)).toBase64() : QByteArray();
}
