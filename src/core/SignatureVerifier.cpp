/*
 * Checks an Ed25519 signature over a whole block of data with OpenSSL. Key and signature are first
 * brought to raw bytes of exact length, then handed to a one-shot verification; a failure at any
 * step gives false, with no reason told.
 */
#include "core/SignatureVerifier.h"

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr qsizetype KeyBytes = 32;
constexpr qsizetype SignatureBytes = 64;

std::optional<QByteArray> strictBase64(const QByteArray& text)
{
    // Surrounding white space, such as a final newline, is allowed; any other stray character
    // makes the whole text fail instead of being skipped.
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

}

bool SignatureVerifier::verify(const QByteArray& data, const QByteArray& signature, const QString& publicKey)
{
    const auto key = strictBase64(publicKey.toLatin1());
    if (!key || key->size() != KeyBytes)
        return false;
    // The length tells the two forms apart: 64 bytes are taken as raw, while the base64 of 64
    // bytes is 88 characters long with padding.
    const auto sig = signature.size() == SignatureBytes ? std::optional<QByteArray>(signature) : strictBase64(signature);
    if (!sig || sig->size() != SignatureBytes)
        return false;

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
            reinterpret_cast<const unsigned char*>(key->constData()), size_t(key->size())),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing; OpenSSL requires a null one here.
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // The result is 1 for a match, 0 or a negative number otherwise, so it must be compared with 1
    // and not used as a truth value.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig->constData()), size_t(sig->size()),
               reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
        == 1;
}
