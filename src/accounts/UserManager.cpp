/*
 * Keeps the user's account: a JSON record on disk, two secrets in the secure store and the
 * requests that change them. init loads or creates the record; the secrets arrive later through
 * callbacks, and edit counters keep a late read from overwriting a newer value. Account requests
 * go through request, which shows the wait dialog, checks the answer's shape and turns an
 * exception from a handler into one error path. Handlers update the fields, call saveData and then
 * tell the user through alert or navigate.
 */
#include "accounts/UserManager.h"

#include "core/AppContext.h"
#include "core/AtomicFile.h"
#include "core/Configuration.h"
#include "core/DialogCodes.h"
#include "core/EnvironmentData.h"
#include "core/ErrorHandler.h"
#include "core/KeyProvider.h"
#include "core/LanguageManager.h"
#include "core/Log.h"
#include "core/TarvelConstants.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Scheduler.h"
#include "platform/SecureStore.h"
#include "platform/SystemServices.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace {
// The names of the entries in the secure store; under a changed name, a secret saved earlier would
// no longer be found.
const QString PASSWORD_KEY = QStringLiteral("password");
const QString TWITTER_SECRET_KEY = QStringLiteral("twitterTokenSecret");

QString key(const char* k) { return LanguageManager::key(QString::fromLatin1(k)); }

// A text member; null counts as empty. Anything else is a malformed answer (throws).
QString text(const Json& object, const char* name)
{
    // at throws when the member is missing and get when it is no string; request catches both and
    // treats the answer as unreadable.
    const Json& v = object.at(name);
    return v.is_null() ? QString() : JsonText::qt(v.get<std::string>());
}

// An id given as a whole number of 0 or more, or as its decimal digits; anything else (-1, 1.5,
// " 7", "+7") is a malformed answer: -1 must never become 2^64 - 1 in the forum's address.
quint64 unsignedId(const Json& v)
{
    // The second test admits whole numbers held in a signed type, as long as they are not
    // negative.
    if (v.is_number_unsigned() || (v.is_number_integer() && v.get<qint64>() >= 0))
        return v.get<quint64>();
    const QString digits = v.is_string() ? JsonText::qt(v.get<std::string>()) : QString();
    // The digits are checked first because toULongLong alone would accept signs and spaces. It
    // still has to report overflow: "18446744073709551616", one above the largest value, clears
    // ok.
    bool ok = !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= '0' && c <= '9'; });
    const quint64 id = ok ? digits.toULongLong(&ok) : 0;
    if (!ok)
        throw std::invalid_argument("id is not an unsigned number");
    return id;
}

// The answer's status: a JSON integer in int's range. 1.5 or 2^32 + 1 would otherwise pass as 1.
int statusOf(const Json& response)
{
    const std::optional<int> status = JsonText::integer(response.at("status"));
    if (!status)
        throw std::invalid_argument("status is not an integer");
    return *status;
}

QString storedText(const Json& record, const char* name) { return JsonText::string(record, name); }

// A reason that is not a string is shown as its JSON text, so a list of reasons is not lost.
QString memberText(const Json& v) { return v.is_string() ? JsonText::qt(v.get<std::string>()) : JsonText::qt(v.dump()); }
}

UserManager::UserManager()
{
    // One connection serves all alerts; onAlertClosed tells them apart by dialog id.
    connect(&Dialogs::instance(), &Dialogs::alertClosed, this, &UserManager::onAlertClosed);
}

UserManager& UserManager::instance() { return AppContext::current().get<UserManager>(); }

QString UserManager::filePath() const { return Folders::instance().storage() + "/" + FILE_NAME; }

// ---- the record

void UserManager::init()
{
    // Must come first: saveData and storeSecrets do nothing while it is false, so neither a new
    // record nor moved secrets would be written.
    initCalled_ = true;
    const QString path = filePath();
    if (QFileInfo::exists(path))
        loadRecord(AtomicFile::read(path).value_or(QByteArray()));
    else
        saveData();
    // Tells that the record was read, not the secrets: their reads may still be under way.
    recordLoaded_ = true;
    emit recordLoadedChanged();
    // Needs the subscriber id, so it follows the loading.
    setForumCookie();
}

void UserManager::loadRecord(const QByteArray& bytes)
{
    const auto json = JsonText::parse(bytes);
    if (!json || !json->is_object()) {
        // A record that cannot be parsed is replaced at once by one made from the current fields,
        // so the next start finds a valid file.
        setLoggedin(false);
        saveData();
        return;
    }
    const Json& r = *json;
    setEmail(storedText(r, "email"));
    const QString clearPassword = storedText(r, "password");
    setUsername(storedText(r, "username"));
    twitterName_ = storedText(r, "twitterName");
    twitterID_ = storedText(r, "twitterID");
    twitterToken_ = storedText(r, "twitterToken");
    const QString clearTwitterSecret = storedText(r, "twitterTokenSecret");
    quint64 id = 0;
    // A malformed id counts as 0, no subscriber, and the rest of the record is still loaded.
    try {
        id = r.contains("subscriberID") ? unsignedId(r["subscriberID"]) : 0;
    } catch (const std::exception&) {
    }
    // Comes after setUsername, because setSubscriberID looks at the name to decide whether to ask
    // for one.
    setSubscriberID(id);
    hash_ = storedText(r, "hash");
    pushAsked_ = r.value("pushAsked", false);
    deviceToken_ = storedText(r, "deviceToken");
    rated_ = r.contains("rated") && r["rated"].is_number_integer() ? r["rated"].get<int>() : 0;
    updateLoggedinFromEmail();

    // The normal case: record() writes both secrets as empty strings, so the real values come from
    // the secure store.
    if (clearPassword.isEmpty() && clearTwitterSecret.isEmpty()) {
        readSecrets();
        return;
    }
    // An old record with secrets in clear: move them into the secure store and rewrite it now.
    if (!clearPassword.isEmpty())
        setPassword(clearPassword);
    if (!clearTwitterSecret.isEmpty()) {
        twitterTokenSecret_ = clearTwitterSecret;
        ++twitterSecretEdits_;
    }
    // Writes the file with both secret fields empty and, through storeSecrets, puts the moved
    // values into the secure store.
    saveData();
}

// Starts both reads and notes each edit count beforehand. If a login calls setPassword while the
// read is pending, the count goes from, say, 0 to 1; the callback then sees the difference, keeps
// the login's password and writes that to the store.
void UserManager::readSecrets()
{
    // The callbacks may run after this object is gone; QPointer is null by then.
    QPointer<UserManager> self(this);
    const quint64 passwordEdits = passwordEdits_;
    SecureStore::instance().read(PASSWORD_KEY, [self, passwordEdits](std::optional<QString> value) {
        if (!self)
            return;
        // Set in both cases, as storeSecrets compares against it to see whether a write is needed.
        self->storedPassword_ = value.value_or(QString());
        if (passwordEdits == self->passwordEdits_)
            self->setPassword(self->storedPassword_);
        else
            self->storeSecrets(); // changed meanwhile: the store follows the record
    });
    const quint64 twitterEdits = twitterSecretEdits_;
    SecureStore::instance().read(TWITTER_SECRET_KEY, [self, twitterEdits](std::optional<QString> value) {
        if (!self)
            return;
        self->storedTwitterSecret_ = value.value_or(QString());
        if (twitterEdits == self->twitterSecretEdits_)
            self->twitterTokenSecret_ = self->storedTwitterSecret_;
        else
            self->storeSecrets();
    });
}

// Writes a secret only when it differs from the value last read or written, so saving another
// field, such as pushAsked_, does not touch the secure store.
void UserManager::storeSecrets()
{
    if (!initCalled_)
        return;
    if (password_ != storedPassword_) {
        storedPassword_ = password_;
        SecureStore::instance().write(PASSWORD_KEY, password_);
    }
    if (twitterTokenSecret_ != storedTwitterSecret_) {
        storedTwitterSecret_ = twitterTokenSecret_;
        SecureStore::instance().write(TWITTER_SECRET_KEY, twitterTokenSecret_);
    }
}

Json UserManager::record() const
{
    return {
        {"username", JsonText::utf8(username_)},
        {"password", ""}, // in the secure store
        {"email", JsonText::utf8(email_)},
        {"twitterName", JsonText::utf8(twitterName_)},
        {"twitterID", JsonText::utf8(twitterID_)},
        {"twitterToken", JsonText::utf8(twitterToken_)},
        {"twitterTokenSecret", ""}, // in the secure store
        {"subscriberID", subscriberID_},
        {"appID", Configuration::instance().id()},
        {"pushAsked", pushAsked_},
        {"deviceToken", JsonText::utf8(deviceToken_)},
        {"rated", rated_},
        {"hash", JsonText::utf8(hash_)},
    };
}

void UserManager::saveData()
{
    if (!initCalled_)
        return;
    const QString path = filePath();
    // The backup exclusion is applied again after each successful write, not just when the file is
    // first made.
    if (AtomicFile::write(path, JsonText::dump(record(), 2)))
        SystemServices::instance().excludeFromBackup(path);
    storeSecrets();
    // The login state follows the email, so a save after a changed email also corrects loggedin_.
    updateLoggedinFromEmail();
}

// ---- fields

void UserManager::setLoggedin(bool v)
{
    if (v == loggedin_)
        return;
    loggedin_ = v;
    emit loggedinChanged();
}

void UserManager::updateLoggedinFromEmail() { setLoggedin(email_.size() > 3); }

void UserManager::setUsername(const QString& v)
{
    if (v == username_)
        return;
    username_ = v;
    emit usernameChanged();
}

void UserManager::setPassword(const QString& v)
{
    ++passwordEdits_; // also for the same value: a pending read from the store must not win
    if (v == password_)
        return;
    password_ = v;
    emit passwordChanged();
}

void UserManager::setEmail(const QString& v)
{
    if (v == email_)
        return;
    email_ = v;
    emit emailChanged();
}

// Besides storing the id, asks a subscriber without a usable name to choose one: id 7 with the
// name "ab" leads to the question after a delay, "abc" does not. Callers that change both must set
// the name first, or the old name decides.
void UserManager::setSubscriberID(quint64 id)
{
    subscriberID_ = id;
    if (id == 0 || username_.size() >= 3)
        return;
    Scheduler::instance().after(USERNAME_PROMPT_DELAY_MS, [] {
        Dialogs::instance().showAlert(
            {DialogCodes::USER_USERNAME, key("nousernameTitle"), key("nousername"), {key("no"), key("yes")}});
    });
}

// Changes memory only, so the caller has to call saveData. The raised count keeps a pending read
// of the old secret from replacing the new one.
void UserManager::setTwitter(const QString& name, const QString& id, const QString& token, const QString& tokenSecret)
{
    twitterName_ = name;
    twitterID_ = id;
    twitterToken_ = token;
    twitterTokenSecret_ = tokenSecret;
    ++twitterSecretEdits_;
}

void UserManager::setPushAsked(bool asked)
{
    pushAsked_ = asked;
    saveData();
}

// ---- dialogs and navigation

void UserManager::alert(const QString& title, const QString& message, bool question, std::function<void(int)> closed)
{
    // There is one slot for the callback: a new alert replaces the one still waiting, and an alert
    // without a callback empties it.
    userDialogClosed_ = std::move(closed);
    // The order of the buttons matters: "no" is 0 and "yes" is 1, and the callbacks test for 1.
    Dialogs::instance().showAlert(
        {DialogCodes::USER_DIALOG, title, message, question ? QStringList{key("no"), key("yes")} : QStringList{}});
}

void UserManager::onAlertClosed(int id, int button)
{
    if (id == DialogCodes::USER_DIALOG && userDialogClosed_) {
        // Taken out of the slot before it runs, because the callback may open another alert that
        // fills the slot again. The reset is explicit, as a moved-from std::function has no
        // specified content.
        auto closed = std::move(userDialogClosed_);
        userDialogClosed_ = {};
        // Button 1 here means the user said yes to choosing a name.
        closed(button);
    } else if (id == DialogCodes::USER_USERNAME && button == 1) {
        navigate("username");
    }
}

void UserManager::navigate(const QString& view)
{
    // The side menu's navigation; the shell's view is reached as a QObject so the core needs no window.
    if (QObject* menu = EnvironmentData::instance().submenuView())
        QMetaObject::invokeMethod(menu, "navigate", Q_ARG(QString, view), Q_ARG(QString, QString()));
}

void UserManager::navigateLater(const QString& view)
{
    // The object may be destroyed before the delay ends; the guard then drops the navigation.
    QPointer<UserManager> self(this);
    Scheduler::instance().after(NAVIGATE_DELAY_MS, [self, view] {
        if (self)
            self->navigate(view);
    });
}

// ---- requests

void UserManager::request(const HttpRequest& req, const QString& waitText, Answer onAnswer, std::function<void()> onFailure)
{
    // Common path of the account requests. A usable answer goes to onAnswer; a failed connection
    // or an unreadable answer runs onFailure first, so that the fields are back to their earlier
    // values before the user is told.
    Dialogs::instance().showProgress(DialogCodes::WAIT, QString(), waitText, Dialogs::ProgressStyle::Spinner);
    QPointer<UserManager> self(this);
    HttpClient::instance().send(req, [self, onAnswer = std::move(onAnswer), onFailure = std::move(onFailure)](
                                         const HttpResponse& r) {
        // The handlers capture a plain "this", so this check must come before any of them runs.
        if (!self)
            return;
        qCDebug(lcAccounts).noquote() << "account request answered:" << Log::outcome(r);
        if (!r.ok) {
            if (onFailure)
                onFailure();
            self->connectionFailed();
            return;
        }
        // Closed before onAnswer, which may open a dialog of its own.
        Dialogs::instance().dismiss(DialogCodes::WAIT);
        const auto json = JsonText::parse(r.body);
        try {
            if (!json || !json->is_object())
                throw std::invalid_argument("the answer is not a JSON object");
            if (!json->at("response").is_object())
                throw std::invalid_argument("response is not an object");
            // Handlers may throw on missing or mistyped members. They should read what they need
            // before changing fields that onFailure does not restore.
            onAnswer(*json);
        } catch (const std::exception& e) {
            if (onFailure)
                onFailure();
            self->badAnswer(QString::fromUtf8(e.what()));
        }
    });
}

void UserManager::connectionFailed()
{
    Dialogs::instance().dismissAll();
    Dialogs::instance().dismiss(DialogCodes::WAIT);
    QPointer<UserManager> self(this);
    // The alert waits until the dialogs just dismissed have had time to close.
    Scheduler::instance().after(FAILURE_ALERT_DELAY_MS, [self] {
        if (self)
            self->alert(key("sorry"), key("commonConnectionError"), false);
    });
}

void UserManager::badAnswer(const QString& why)
{
    // The reason goes to the error handler, while the alert shows the same general text as a
    // failed connection.
    ErrorHandler::handle("UserManager: unreadable account answer: " + why, ErrorHandler::USER);
    alert(key("sorry"), key("commonConnectionError"), false);
}

void UserManager::login(const QString& email, const QString& password)
{
    // Copied before the setters run, as they are what restore brings back.
    const QString earlierEmail = email_, earlierPassword = password_;
    // The entered values are put in place before the answer comes. On success saveData stores
    // them; otherwise restore undoes them.
    setEmail(email);
    setPassword(password);
    auto restore = [this, earlierEmail, earlierPassword] {
        setEmail(earlierEmail);
        setPassword(earlierPassword);
    };
    request(HttpRequest::post(QUrl(TarvelConstants::instance().USER_LOGIN), {{"email", email}, {"password", password}}),
        key("wait"),
        [this, email, restore](const Json& answer) {
            const Json& response = answer.at("response");
            const int status = statusOf(response);
            if (status == 1) {
                // The three values are read before a field is changed, so a malformed subscriber
                // throws while the old name, id and hash still stand.
                const Json& subscriber = response.at("subscriber");
                const QString name = text(subscriber, "username");
                const quint64 id = unsignedId(subscriber.at("id"));
                const QString hash = text(subscriber, "hash");
                setUsername(name);
                setSubscriberID(id);
                hash_ = hash;
                setLoggedin(true);
                saveData();
                // Comes after setSubscriberID, since the cookie request carries the id.
                setForumCookie();
                alert(key("success"), key("loginSuccess"), false, [this](int) { navigate("user"); });
                return;
            }
            const QString message = status == 0 ? text(response, "message") : QString();
            // A failed login leaves the earlier account as it was.
            restore();
            // The setters do not touch loggedin_, and nothing is saved here, so it is recomputed
            // from the restored email.
            updateLoggedinFromEmail();
            // Status 0 offers to recover the password and 2 offers registration; another value
            // besides 1 only restores the fields and shows nothing.
            if (status == 0) {
                alert(message, key("recoverQuestion"), true, [this, email](int button) {
                    if (button == 1)
                        doRecover(email);
                    else
                        navigate("user");
                });
            } else if (status == 2) {
                alert(key("subscriberUnknown"), key("registrationQuestion"), true,
                    [this](int button) { navigate(button == 1 ? "userregister" : "user"); });
            }
        },
        [this, restore] {
            restore();
            updateLoggedinFromEmail();
        });
}

void UserManager::registerAccount(const QString& email, const QString& password, uint hasnewsletter, const QString& username)
{
    const QString earlierEmail = email_, earlierPassword = password_, earlierUsername = username_;
    setEmail(email);
    setPassword(password);
    setUsername(username);
    // Covers the user name as well, which registration sets in advance and login does not.
    auto restore = [this, earlierEmail, earlierPassword, earlierUsername] {
        setEmail(earlierEmail);
        setPassword(earlierPassword);
        setUsername(earlierUsername);
    };
    const FormFields form{{"email", email}, {"password", password}, {"hasnewsletter", QString::number(hasnewsletter)},
        {"hash", QString::number(Scheduler::instance().nowMs())}, {"username", username},
        {"registeredin", QString::number(Configuration::instance().id())}};
    // Registration, recovery and renaming send this header; login sends only its form fields.
    const auto [name, value] = getAuthHeader();
    request(HttpRequest::post(QUrl(TarvelConstants::instance().USER_REGISTER), form).header(name, value),
        "Please wait",
        [this, restore](const Json& answer) {
            const Json& response = answer.at("response");
            const int status = statusOf(response);
            if (status == 1) {
                const Json& subscriber = response.at("subscriber");
                const QString newName = text(subscriber, "username");
                const quint64 id = unsignedId(subscriber.at("id"));
                navigate("user");
                setUsername(newName);
                setSubscriberID(id);
                // The new account's own hash, never an earlier account's: a rename addresses it.
                hash_ = subscriber.contains("hash") ? text(subscriber, "hash") : QString();
                saveData();
                alert(key("success"), key("registrationSuccess"), false, [this](int) { navigate("user"); });
                return;
            }
            restore();
            // Only status 0 carries a message and reasons to show; other failures end with the
            // fields restored.
            if (status != 0)
                return;
            const QString message = text(response, "message");
            QString lines;
            // Makes a line for each refused field: {"email": "taken"} becomes "- email: taken". An
            // answer without "validation" throws and is reported as unreadable.
            for (const auto& [field, reason] : response.at("validation").items())
                lines += "\n- " + JsonText::qt(field) + ": " + memberText(reason);
            alert(message, lines, false);
        },
        restore);
}

void UserManager::doRecover(const QString& email)
{
    // The address is one path element, whatever it holds.
    const QString address = TarvelConstants::instance().USER_RECOVERY
        + QString::fromLatin1(QUrl::toPercentEncoding(email)) + ".json";
    const auto [name, value] = getAuthHeader();
    request(HttpRequest::get(QUrl(address, QUrl::StrictMode)).header(name, value), key("wait"), [this](const Json& answer) {
        const int status = statusOf(answer.at("response"));
        if (status == 1) {
            alert(key("recoveryTitle"), key("recoverySent"), false, [this](int) { navigate("userlogin"); });
        } else if (status == 2) {
            alert(key("recoveryTitle"), key("subscriberUnknown"), false);
        }
    });
}

// The account is addressed by its hash, not by name or id. The local name changes only after the
// server agrees, so there is nothing to restore and no onFailure.
void UserManager::changeUsername(const QString& username)
{
    const QString address =
        TarvelConstants::instance().USER_NAME + QString::fromLatin1(QUrl::toPercentEncoding(hash_)) + ".json";
    const auto [name, value] = getAuthHeader();
    request(HttpRequest::put(QUrl(address, QUrl::StrictMode), {{"username", username}}).header(name, value), key("wait"),
        [this](const Json& answer) {
            const Json& response = answer.at("response");
            const int status = statusOf(response);
            if (status == 1) {
                // The new name stands beside "response"; an answer that nests it inside is read as well.
                const Json& subscriber = answer.contains("subscriber") ? answer.at("subscriber") : response.at("subscriber");
                setUsername(text(subscriber, "username"));
                saveData();
                navigateLater("user");
            } else if (status == 0) {
                // Shows the reason given for the "username" field; when it is missing, at throws
                // and the answer counts as unreadable.
                alert(text(response, "message"), memberText(response.at("validation").at("username")), false);
            }
        });
}

// Clears the account locally without asking the server. The Twitter fields, the device token and
// the rating stay as they are.
void UserManager::logout()
{
    setEmail(QString());
    setPassword(QString());
    setUsername(QString());
    hash_.clear();
    // Must come before killForumCookie, which does nothing while an id is set. With 0 no question
    // for a name is scheduled, although the name was just cleared.
    setSubscriberID(0);
    // Saving also overwrites the password in the secure store with the empty one.
    saveData();
    setLoggedin(false);
    navigateLater("user");
    killForumCookie();
}

// ---- forum cookie (answers are not read, failures not reported)

void UserManager::setForumCookie()
{
    // Id 0 means no subscriber, so there is no forum user to set a cookie for.
    if (subscriberID_ == 0)
        return;
    const QUrl url(TarvelConstants::instance().FORUM + QString::number(Configuration::instance().id())
        + "/tvk_setcookie.php?userid=" + QString::number(subscriberID_)
        + "&appid=" + QString::fromLatin1(QUrl::toPercentEncoding(KeyProvider::appid())));
    HttpClient::instance().send(HttpRequest::get(url), [](const HttpResponse&) {});
}

void UserManager::killForumCookie()
{
    // The opposite guard: a cookie is ended only once the account is really gone.
    if (subscriberID_ != 0)
        return;
    const QUrl url(TarvelConstants::instance().FORUM + QString::number(Configuration::instance().id()) + "/tvk_killcookie.php");
    HttpClient::instance().send(HttpRequest::get(url), [](const HttpResponse&) {});
}
