/*
 * Maps type names to record factories, and runs one ObjectWriter or ObjectReader over a whole
 * sequence of values. The bytes hold no count of the values, so read() has to be told how many to
 * expect.
 */
#include "content/ObjectSerializer.h"

#include "content/ObjectReader.h"
#include "content/ObjectWriter.h"
#include "content/SerialRecord.h"

// Registering a name again replaces its earlier factory.
void ObjectSerializer::registerType(const QString& typeName, Factory make) { factories_.insert(typeName, std::move(make)); }

std::shared_ptr<SerialRecord> ObjectSerializer::create(const QString& typeName) const
{
    const auto it = factories_.constFind(typeName);
    return it == factories_.constEnd() ? nullptr : (*it)();
}

QByteArray ObjectSerializer::write(const SerialValue::List& values)
{
    ObjectWriter out;
    for (const SerialValue& value : values)
        out.value(value);
    return out.bytes();
}

std::vector<std::optional<SerialValue>> ObjectSerializer::read(QByteArrayView bytes, int count) const
{
    std::vector<std::optional<SerialValue>> values(qMax(count, 0));
    ObjectReader in(bytes, *this);
    for (auto& slot : values) {
        SerialValue value;
        // A stored null fills its slot with a null SerialValue; a failed read leaves the slot
        // nullopt.
        if (in.value(value))
            slot = std::move(value);
        else if (in.lost())
            break;
    }
    return values;
}
