#pragma once

#include "core/BaseManager.h"
#include "core/HttpClient.h"
#include "core/Json.h"

#include <QObject>
#include <QString>

#include <functional>

// The device's one user record ("user.json") and the account actions the pages ask for.
// The password and the Twitter token secret live in the secure store, never in the file.
class UserManager : public QObject, public BaseManager {
    Q_OBJECT
    Q_PROPERTY(bool loggedin READ loggedin NOTIFY loggedinChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
public:
    static constexpr const char* FILE_NAME = "user.json";
    static constexpr int USERNAME_PROMPT_DELAY_MS = 7000;
    static constexpr int NAVIGATE_DELAY_MS = 500;
    static constexpr int FAILURE_ALERT_DELAY_MS = 100;

    UserManager();
    static UserManager& instance();

    void init();
    // True once init has loaded or created the record.
    bool recordLoaded() const { return recordLoaded_; }

    void login(const QString& email, const QString& password);
    void registerAccount(const QString& email, const QString& password, uint hasnewsletter, const QString& username);
    void doRecover(const QString& email);
    void changeUsername(const QString& username);
    void logout();
    void saveData();
    void setForumCookie();
    void killForumCookie();

    bool loggedin() const { return loggedin_; }
    QString username() const { return username_; }
    void setUsername(const QString& v);
    QString password() const { return password_; }
    void setPassword(const QString& v);
    QString email() const { return email_; }
    void setEmail(const QString& v);
    quint64 subscriberID() const { return subscriberID_; }
    void setSubscriberID(quint64 id); // a non-zero id without a user name brings the prompt
    QString hash() const { return hash_; }
    void setHash(const QString& v) { hash_ = v; }
    QString twitterName() const { return twitterName_; }
    QString twitterID() const { return twitterID_; }
    QString twitterToken() const { return twitterToken_; }
    QString twitterTokenSecret() const { return twitterTokenSecret_; }
    // Sets or (all empty) clears the Twitter connection; the caller saves.
    void setTwitter(const QString& name, const QString& id, const QString& token, const QString& tokenSecret);
    bool pushAsked() const { return pushAsked_; }
    void setPushAsked(bool asked); // saves at once
    QString deviceToken() const { return deviceToken_; }
    int rated() const { return rated_; }
    void setRated(int v) { rated_ = v; }

    QString filePath() const;

signals:
    void loggedinChanged();
    void usernameChanged();
    void passwordChanged();
    void emailChanged();
    void recordLoadedChanged();

private:
    using Answer = std::function<void(const Json& answer)>;

    void loadRecord(const QByteArray& bytes);
    void readSecrets();
    void storeSecrets();
    Json record() const;
    void setLoggedin(bool v);
    void updateLoggedinFromEmail();

    // Wait dialog, request, and the answer's JSON object to onAnswer; failures as for every action.
    void request(const HttpRequest& req, const QString& waitText, Answer onAnswer, std::function<void()> onFailure = {});
    void connectionFailed();
    void badAnswer(const QString& why);
    void alert(const QString& title, const QString& message, bool question, std::function<void(int)> closed = {});
    void onAlertClosed(int id, int button);
    void navigate(const QString& view);
    void navigateLater(const QString& view);


    bool initCalled_ = false;
    bool recordLoaded_ = false;
    bool loggedin_ = false;
    QString username_, password_, email_;
    QString twitterName_, twitterID_, twitterToken_, twitterTokenSecret_;
    quint64 subscriberID_ = 0;
    QString hash_;
    bool pushAsked_ = false;
    QString deviceToken_;
    int rated_ = 0;

    // What the secure store holds, so a save writes only what changed.
    QString storedPassword_, storedTwitterSecret_;
    // Bumped by every change of a secret, so a late read from the store cannot undo it.
    quint64 passwordEdits_ = 0, twitterSecretEdits_ = 0;
    std::function<void(int)> userDialogClosed_;
};
