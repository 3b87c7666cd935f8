/*
 * Reads and writes secrets through asynchronous keyring jobs until one shows that the keyring
 * cannot be used. The store then switches to its in-memory map and repeats the failed request
 * there, so the caller still gets its answer. The switch lasts for the life of the object.
 */
#include "platform/desktop/KeychainSecureStore.h"

#include <qt6keychain/keychain.h>

#include <cstdio>

namespace {
template <class JobType> JobType* makeJob(const QString& service, const QString& key, QObject* parent)
{
    // The job deletes itself when finished; the parent covers the case where the store goes first.
    auto* job = new JobType(service, parent);
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // its fallback is a plain settings file
    job->setKey(key);
    return job;
}

// A missing entry is an answer from a working keyring, so it must not trigger the fallback.
bool unreachable(QKeychain::Error error)
{
    return error != QKeychain::NoError && error != QKeychain::EntryNotFound;
}
}

KeychainSecureStore::KeychainSecureStore(const QString& service) : service_(service) {}

void KeychainSecureStore::fallBackToMemory(const QString& reason)
{
    // Several jobs may be under way when the keyring fails; only the first failure prints the
    // message.
    if (memoryOnly_)
        return;
    memoryOnly_ = true;
    std::fprintf(stderr, "tarvel-app: no keyring reachable (%s); secrets are kept in memory for this run only\n",
        qPrintable(reason));
}

void KeychainSecureStore::read(const QString& key, ReadDone done)
{
    // In memory mode done runs before read returns; with the keyring it runs later, from the job's
    // signal.
    if (memoryOnly_) {
        auto it = memory_.find(key);
        done(it == memory_.end() ? std::nullopt : std::optional<QString>(it->second));
        return;
    }
    auto* job = makeJob<QKeychain::ReadPasswordJob>(service_, key, this);
    connect(job, &QKeychain::Job::finished, this, [this, job, key, done = std::move(done)] {
        if (job->error() == QKeychain::NoError) {
            done(job->textData());
        } else if (job->error() == QKeychain::EntryNotFound) {
            done(std::nullopt);
        } else {
            fallBackToMemory(job->errorString());
            // The flag is set by now, so this second call takes the memory branch and cannot loop.
            read(key, done);
        }
    });
    job->start();
}

void KeychainSecureStore::write(const QString& key, const QString& value, WriteDone done)
{
    if (memoryOnly_) {
        if (value.isEmpty())
            memory_.erase(key);
        else
            memory_[key] = value;
        // done is optional for a write, hence the test; read calls its own untested.
        if (done)
            done(true);
        return;
    }
    writeToKeyring(key, value, std::move(done));
}

void KeychainSecureStore::writeToKeyring(const QString& key, const QString& value, WriteDone done)
{
    QKeychain::Job* job = nullptr;
    // An empty value means removal, here as in the memory branch.
    if (value.isEmpty()) {
        job = makeJob<QKeychain::DeletePasswordJob>(service_, key, this);
    } else {
        auto* writeJob = makeJob<QKeychain::WritePasswordJob>(service_, key, this);
        writeJob->setTextData(value);
        job = writeJob;
    }
    connect(job, &QKeychain::Job::finished, this, [this, job, key, value, done = std::move(done)] {
        if (unreachable(job->error()) && !(value.isEmpty() && job->error() == QKeychain::CouldNotDeleteEntry)) {
            fallBackToMemory(job->errorString());
            write(key, value, done);
            return;
        }
        if (done)
            done(true);
    });
    job->start();
}
