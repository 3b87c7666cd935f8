/*
 * Answers reads from a map, at once or through a queue, while writes take effect and are confirmed
 * at once even when answers are held.
 */
#pragma once

#include "platform/SecureStore.h"

#include <QList>
#include <functional>
#include <map>

// The secure store as a map. With holdAnswers, answers wait until release(), as a slow keyring's would.
class MemorySecureStore : public SecureStore {
    Q_OBJECT
public:
    void read(const QString& key, ReadDone done) override
    {
        // The lookup is part of the closure, so a held read reports the entry as it stands at
        // release().
        auto answer = [this, key, done] {
            auto it = entries.find(key);
            done(it == entries.end() ? std::nullopt : std::optional<QString>(it->second));
        };
        holdAnswers ? held_.append(answer) : answer();
    }
    void write(const QString& key, const QString& value, WriteDone done = {}) override
    {
        if (value.isEmpty())
            entries.erase(key);
        else
            entries[key] = value;
        if (done)
            done(true);
    }
    void release()
    {
        // Emptied first, so a read made by an answer can queue anew without disturbing this loop.
        auto held = std::move(held_);
        held_.clear();
        for (auto& answer : held)
            answer();
    }

    std::map<QString, QString> entries;
    bool holdAnswers = false;

private:
    QList<std::function<void()>> held_;
};
