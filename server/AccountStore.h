#pragma once

#include "PasswordHash.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

// The subscribers in SQLite. Every statement is prepared with bound values.
class AccountStore {
public:
    struct Subscriber {
        int64_t id = 0;
        std::string email;
        std::string username;
        std::string hash; // the subscriber hash that addresses the account
    };
    enum class Login { Ok, WrongPassword, NoAccount };

    explicit AccountStore(const std::filesystem::path& database);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    bool emailTaken(const std::string& email);
    bool usernameTaken(const std::string& username);
    Subscriber add(const std::string& email, const std::string& password, const std::string& username, bool newsletter,
        int64_t registeredIn);
    // A seed account whose key was derived beforehand; nothing when the address is taken.
    void seed(const std::string& email, const std::string& username, const PasswordHash::Derived& derived);
    Login login(const std::string& email, const std::string& password, Subscriber& out);
    std::optional<Subscriber> byEmail(const std::string& email);
    std::optional<Subscriber> byHash(const std::string& hash);
    bool rename(const std::string& hash, const std::string& username);

private:
    std::optional<Subscriber> one(const char* sql, const std::string& value, PasswordHash::Derived* derived = nullptr);
    void insert(const std::string& email, const std::string& username, const PasswordHash::Derived& d, bool newsletter,
        int64_t registeredIn);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};
