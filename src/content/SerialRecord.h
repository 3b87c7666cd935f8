#pragma once

#include <QString>

class ObjectReader;
class ObjectWriter;

// A record that the object serialiser stores under its registered type name. It writes and
// reads its own fields, in its own order.
class SerialRecord {
public:
    virtual ~SerialRecord() = default;

    virtual QString typeName() const = 0;
    virtual void write(ObjectWriter& out) const = 0;
    // False when the body cannot be read; the record is then dropped by the reader.
    virtual bool read(ObjectReader& in) = 0;
};
