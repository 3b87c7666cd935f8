#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The platform's secure credential storage, under the app's identity. Jobs run asynchronously;
// every answer comes back once, on the UI thread.
class SecureStore : public QObject {
    Q_OBJECT
public:
    using ReadDone = std::function<void(std::optional<QString> value)>; // nothing: no such entry
    using WriteDone = std::function<void(bool ok)>;

    static SecureStore& instance();

    virtual void read(const QString& key, ReadDone done) = 0;
    // An empty value removes the entry.
    virtual void write(const QString& key, const QString& value, WriteDone done = {}) = 0;
};
