#pragma once

#include "platform/SecureStore.h"

#include <map>

// Secrets in the desktop's secret service through QtKeychain. When no keyring can be reached
// the secrets of this run stay in memory only (said once on stderr); they never go to a file.
class KeychainSecureStore : public SecureStore {
    Q_OBJECT
public:
    explicit KeychainSecureStore(const QString& service);

    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, WriteDone done = {}) override;

    bool inMemoryOnly() const { return memoryOnly_; }

private:
    void writeToKeyring(const QString& key, const QString& value, WriteDone done);
    void fallBackToMemory(const QString& reason);

    QString service_;
    bool memoryOnly_ = false;
    std::map<QString, QString> memory_; // this run's secrets while no keyring is reachable
};
