/*
 * Loads an Ed25519 private key through OpenSSL and makes base64 signatures with it, next to a
 * SHA-256 helper that needs no key. fromPemFile is the gate: it turns away a missing file, an
 * unreadable key and another key type, so sign and publicKey can rely on the key it stored. Those
 * two report an OpenSSL failure as an empty string, not as an exception.
 */
#include "PackageSigner.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <vector>

namespace {

std::string base64(const unsigned char* bytes, size_t size)
{
    // EVP_EncodeBlock writes 4 characters for each group of up to 3 bytes and then a NUL, hence
    // the extra 1: a 64-byte signature needs 4 * 22 = 88 characters and a buffer of 89.
    std::vector<unsigned char> out(4 * ((size + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(out.data(), bytes, int(size));
    return std::string(reinterpret_cast<char*>(out.data()), size_t(n));
}

}

std::optional<PackageSigner> PackageSigner::fromPemFile(const std::filesystem::path& file)
{
    FILE* f = std::fopen(file.c_str(), "r");
    if (!f)
        return std::nullopt;
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    if (!key)
        return std::nullopt;
    if (EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        return std::nullopt;
    }
    PackageSigner signer;
    // Copies of the signer share this one key; the deleter frees it when the last copy goes.
    signer.key_ = std::shared_ptr<void>(key, [](void* k) { EVP_PKEY_free(static_cast<EVP_PKEY*>(k)); });
    return signer;
}

std::string PackageSigner::sign(const std::string& data) const
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t length = sizeof signature;
    // Ed25519 hashes internally, so the digest argument stays null and the whole message goes
    // through one call.
    const bool ok = context
        && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_.get())) == 1
        && EVP_DigestSign(context, signature, &length, reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    EVP_MD_CTX_free(context);
    return ok ? base64(signature, length) : std::string();
}

std::string PackageSigner::publicKey() const
{
    unsigned char raw[32];
    size_t length = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY*>(key_.get()), raw, &length) != 1)
        return {};
    return base64(raw, length);
}

std::string PackageSigner::sha256Hex(const std::string& data)
{
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}
