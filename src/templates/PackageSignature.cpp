#include "templates/PackageSignature.h"

#include "core/Base64.h"

#include <openssl/evp.h>

#include <memory>

bool PackageSignature::verify(const QByteArray& data, const QByteArray& signatureBase64, const QString& publicKeyBase64)
{
    // A signature file may end with a line break; nothing else is taken around the base64.
    const auto key = Base64::decode(publicKeyBase64.toLatin1().trimmed());
    const auto signature = Base64::decode(signatureBase64.trimmed());
    if (!key || key->size() != 32 || !signature || signature->size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key->constData()),
            size_t(key->size())),
        EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!pkey || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // 1 is a valid signature, 0 a wrong one, anything below 0 a failure to check: only 1 counts.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->constData()),
               size_t(signature->size()), reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
        == 1;
}
