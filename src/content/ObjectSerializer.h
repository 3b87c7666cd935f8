#pragma once

#include "content/SerialValue.h"

#include <QByteArrayView>
#include <QHash>

#include <functional>
#include <optional>

class SerialRecord;

// Writes values one after the other and reads them back. Records are re-created by their
// registered type name; a record whose type is not registered cannot be read.
class ObjectSerializer {
public:
    using Factory = std::function<std::shared_ptr<SerialRecord>()>;

    void registerType(const QString& typeName, Factory make);
    template <class T> void registerType()
    {
        registerType(T().typeName(), [] { return std::make_shared<T>(); });
    }
    bool isRegistered(const QString& typeName) const { return factories_.contains(typeName); }
    // A new record of that type, or null.
    std::shared_ptr<SerialRecord> create(const QString& typeName) const;

    static QByteArray write(const SerialValue::List& values);
    // Reads count values from bytes. Each value that cannot be read is nothing; reading goes on
    // with the next one as long as the bytes still show where it starts. A pure function of the
    // bytes (and the registered types): it never throws, and ends on any input.
    std::vector<std::optional<SerialValue>> read(QByteArrayView bytes, int count) const;

private:
    QHash<QString, Factory> factories_;
};
