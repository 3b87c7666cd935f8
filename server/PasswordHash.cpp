/*
 * Derives and checks salted password keys with OpenSSL, and makes random hex strings from the same
 * random source. derive draws a new salt for each call, so equal passwords give different keys;
 * matches repeats the derivation with the stored salt and count and compares the results. A
 * failure inside OpenSSL throws instead of passing for a wrong password.
 */
#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {
std::vector<unsigned char> pbkdf2(const std::string& password, const std::vector<unsigned char>& salt, int iterations)
{
    std::vector<unsigned char> key(32);
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()), iterations, EVP_sha256(),
            int(key.size()), key.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

std::vector<unsigned char> randomBytes(size_t n)
{
    std::vector<unsigned char> bytes(n);
    if (RAND_bytes(bytes.data(), int(n)) != 1)
        throw std::runtime_error("no random bytes");
    return bytes;
}
}

PasswordHash::Derived PasswordHash::derive(const std::string& password)
{
    Derived d;
    d.salt = randomBytes(16);
    d.key = pbkdf2(password, d.salt, d.iterations);
    return d;
}

bool PasswordHash::matches(const std::string& password, const Derived& stored)
{
    // Both keys must have 32 bytes, as the comparison below reads that many from each.
    if (stored.salt.empty() || stored.key.size() != 32 || stored.iterations < 1)
        return false;
    // The stored count is used, not ITERATIONS, so older records still match after the constant
    // changes.
    const auto key = pbkdf2(password, stored.salt, stored.iterations);
    return CRYPTO_memcmp(key.data(), stored.key.data(), key.size()) == 0;
}

std::string PasswordHash::randomHex(size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : randomBytes(n)) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
