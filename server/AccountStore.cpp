/*
 * Keeps the subscribers in one SQLite table, reached over a single connection that mutex_ guards.
 * The public methods lock and then call one() or insert(), which do not lock themselves. As
 * std::mutex is not recursive, a method that holds the lock must not call another public one that
 * takes it. Deriving and comparing passwords happens outside the lock, so that work does not hold
 * up other threads.
 */
#include "AccountStore.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

namespace {
// One prepared statement, finalised when it goes out of scope.
class Statement {
public:
    // The SQL text need only live during this call, so one() may pass the c_str() of a temporary.
    // If preparing fails, the exception leaves no statement to finalise.
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    // The bind overloads return the statement so that calls can be chained. Parameters count from
    // 1, while the columns read after step() count from 0.
    Statement& bind(int i, const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the argument may go
        // away before step().
        sqlite3_bind_text(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, int64_t v)
    {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& bind(int i, const std::vector<unsigned char>& v)
    {
        sqlite3_bind_blob(stmt_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True means a row is ready to read, false that the statement has finished. Anything else,
    // such as a violated UNIQUE constraint, becomes an exception.
    bool step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        return rc == SQLITE_ROW;
    }
    int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string text(int col) const
    {
        // The text is fetched before its length, because fetching may convert the value and change
        // the byte count. SQL NULL becomes an empty string.
        const auto* p = sqlite3_column_text(stmt_, col);
        return p ? std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    std::vector<unsigned char> blob(int col) const
    {
        // SQLite returns a null pointer for a zero-length blob as well as for NULL, and both
        // become an empty vector.
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, col));
        return p ? std::vector<unsigned char>(p, p + sqlite3_column_bytes(stmt_, col)) : std::vector<unsigned char>();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// one() reads these by position, from 0 for id to 6 for iterations, so a change of order here must
// be made there too.
constexpr const char* COLUMNS = "id, email, username, hash, salt, derived, iterations";
}

AccountStore::AccountStore(const std::filesystem::path& database)
{
    if (sqlite3_open(database.string().c_str(), &db_) != SQLITE_OK)
        throw std::runtime_error("cannot open " + database.string());
    Statement(db_,
        "CREATE TABLE IF NOT EXISTS subscribers ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
        " username TEXT NOT NULL DEFAULT '',"
        " hash TEXT NOT NULL UNIQUE,"
        " salt BLOB NOT NULL, derived BLOB NOT NULL, iterations INTEGER NOT NULL,"
        " newsletter INTEGER NOT NULL DEFAULT 0, registeredin INTEGER NOT NULL DEFAULT 0,"
        " created INTEGER NOT NULL)")
        .step();
}

AccountStore::~AccountStore() { sqlite3_close(db_); }

// The caller must hold mutex_. The where text becomes part of the SQL, so it has to be a constant
// containing ?1; the value itself is bound. The salt, key and iterations are copied out only when
// derived is given.
std::optional<AccountStore::Subscriber> AccountStore::one(const char* where, const std::string& value, PasswordHash::Derived* derived)
{
    Statement s(db_, (std::string("SELECT ") + COLUMNS + " FROM subscribers WHERE " + where).c_str());
    s.bind(1, value);
    if (!s.step())
        return std::nullopt;
    if (derived)
        *derived = {s.blob(4), s.blob(5), int(s.integer(6))};
    return Subscriber{s.integer(0), s.text(1), s.text(2), s.text(3)};
}

bool AccountStore::emailTaken(const std::string& email) { return byEmail(email).has_value(); }

bool AccountStore::usernameTaken(const std::string& username)
{
    std::lock_guard lock(mutex_);
    // The username column has no NOCASE of its own, so the query asks for it: "Anna" is taken once
    // "anna" exists.
    return one("username = ?1 COLLATE NOCASE", username).has_value();
}

std::optional<AccountStore::Subscriber> AccountStore::byEmail(const std::string& email)
{
    std::lock_guard lock(mutex_);
    return one("email = ?1", email);
}

std::optional<AccountStore::Subscriber> AccountStore::byHash(const std::string& hash)
{
    std::lock_guard lock(mutex_);
    return one("hash = ?1", hash);
}

// The caller must hold mutex_. Each row gets a fresh random hash, and a duplicate address makes
// step() throw.
void AccountStore::insert(const std::string& email, const std::string& username, const PasswordHash::Derived& d,
    bool newsletter, int64_t registeredIn)
{
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    Statement(db_,
        "INSERT INTO subscribers (email, username, hash, salt, derived, iterations, newsletter, registeredin, created)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
        .bind(1, email)
        .bind(2, username)
        .bind(3, PasswordHash::randomHex(16))
        .bind(4, d.salt)
        .bind(5, d.key)
        .bind(6, int64_t(d.iterations))
        .bind(7, int64_t(newsletter ? 1 : 0))
        .bind(8, registeredIn)
        .bind(9, int64_t(now.count()))
        .step();
}

AccountStore::Subscriber AccountStore::add(const std::string& email, const std::string& password,
    const std::string& username, bool newsletter, int64_t registeredIn)
{
    const PasswordHash::Derived d = PasswordHash::derive(password); // slow on purpose: outside the lock
    std::lock_guard lock(mutex_);
    insert(email, username, d, newsletter, registeredIn);
    // Reads the row back for the id and hash that were made during the insert. The lock is still
    // held and a failed insert would have thrown, so the row is there.
    return *one("email = ?1", email);
}

void AccountStore::seed(const std::string& email, const std::string& username, const PasswordHash::Derived& derived)
{
    std::lock_guard lock(mutex_);
    // Check and insert share one lock, so no other thread can add the address in between.
    if (!one("email = ?1", email))
        insert(email, username, derived, false, 0);
}

AccountStore::Login AccountStore::login(const std::string& email, const std::string& password, Subscriber& out)
{
    PasswordHash::Derived stored;
    std::optional<Subscriber> found;
    {
        // The lock covers only the lookup; found and stored are copies, so the password can be
        // compared after its release.
        std::lock_guard lock(mutex_);
        found = one("email = ?1", email, &stored);
    }
    if (!found)
        return Login::NoAccount;
    if (!PasswordHash::matches(password, stored))
        return Login::WrongPassword;
    out = *found;
    return Login::Ok;
}

bool AccountStore::rename(const std::string& hash, const std::string& username)
{
    std::lock_guard lock(mutex_);
    Statement(db_, "UPDATE subscribers SET username = ?1 WHERE hash = ?2").bind(1, username).bind(2, hash).step();
    // sqlite3_changes reports on the connection's latest change, so it must be read under the same
    // lock as the UPDATE. The hash is unique: the count is 1 for a known one and 0 otherwise.
    return sqlite3_changes(db_) > 0;
}
