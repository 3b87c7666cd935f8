#pragma once

#include <string>
#include <vector>

// Salted password hashes: PBKDF2-HMAC-SHA256 through OpenSSL. No password is kept anywhere else.
class PasswordHash {
public:
    static constexpr int ITERATIONS = 600000; // OWASP's figure for PBKDF2-HMAC-SHA256

    struct Derived {
        std::vector<unsigned char> salt;
        std::vector<unsigned char> key;
        int iterations = ITERATIONS;
    };

    static Derived derive(const std::string& password); // with a fresh random salt
    static bool matches(const std::string& password, const Derived& stored); // constant-time compare
    static std::string randomHex(size_t bytes);
};
