#pragma once

#include "content/SerialRecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <concepts>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

// One value the object serialiser writes: nothing, a boolean, a 32-bit int, a number, a text,
// a date, a list, a map with text keys (in insertion order) or a record. A record is held
// read-only: the content store's records are written on another thread while the UI thread
// replaces them.
class SerialValue {
public:
    using List = std::vector<SerialValue>;
    using Map = std::vector<std::pair<QString, SerialValue>>;
    using Record = std::shared_ptr<const SerialRecord>;

    SerialValue() = default;
    SerialValue(bool v) : value_(v) {}
    SerialValue(qint32 v) : value_(v) {}
    SerialValue(double v) : value_(v) {}
    SerialValue(const QString& v) : value_(v) {}
    SerialValue(const char* v) : value_(QString::fromUtf8(v)) {}
    SerialValue(const QDateTime& v); // an invalid date is stored as nothing
    SerialValue(List v) : value_(std::move(v)) {}
    SerialValue(Map v) : value_(std::move(v)) {}
    SerialValue(Record v);           // a null record is stored as nothing
    template <std::derived_from<SerialRecord> R>
    SerialValue(std::shared_ptr<R> v) : SerialValue(Record(std::move(v)))
    {
    }
    SerialValue(qint64) = delete;    // would not survive the 32-bit int
    SerialValue(quint32) = delete;

    static SerialValue fromStrings(const QStringList& texts);

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    template <class T> const T* as() const { return std::get_if<T>(&value_); }
    // The record when it is one of type R, else null.
    template <class R> std::shared_ptr<const R> record() const
    {
        const Record* r = as<Record>();
        return r ? std::dynamic_pointer_cast<const R>(*r) : nullptr;
    }
    // Texts of a list of texts; other elements are skipped.
    QStringList toStrings() const;
    // The date, or an invalid date for anything else.
    QDateTime toDate() const;

    bool operator==(const SerialValue& other) const;

private:
    std::variant<std::monostate, bool, qint32, double, QString, QDateTime, List, Map, Record> value_;
};
