/*
 * Holds the parts of SerialValue that take more than a look into its variant: constructors that
 * turn invalid input into nothing, conversions for texts and dates, and equality.
 */
#include "content/SerialValue.h"

SerialValue::SerialValue(const QDateTime& v)
{
    // value_ starts out as nothing, so skipping the assignment is enough, and as<QDateTime>()
    // never yields an invalid date.
    if (v.isValid())
        value_ = v;
}

SerialValue::SerialValue(Record v)
{
    if (v)
        value_ = std::move(v);
}

SerialValue SerialValue::fromStrings(const QStringList& texts)
{
    List list;
    list.reserve(texts.size());
    for (const QString& text : texts)
        list.emplace_back(text);
    return list;
}

QStringList SerialValue::toStrings() const
{
    QStringList texts;
    if (const List* list = as<List>())
        for (const SerialValue& element : *list)
            if (const QString* text = element.as<QString>())
                texts << *text;
    return texts;
}

QDateTime SerialValue::toDate() const
{
    const QDateTime* date = as<QDateTime>();
    return date ? *date : QDateTime();
}

bool SerialValue::operator==(const SerialValue& other) const
{
    // Records compare by identity: they carry no equality of their own.
    if (const QDateTime* a = as<QDateTime>(); a && other.as<QDateTime>())
        return a->toMSecsSinceEpoch() == other.as<QDateTime>()->toMSecsSinceEpoch();
    // The held types must match first, so the int 1 differs from the double 1.0. Lists and maps
    // compare their elements through this operator, in order, so maps with the same entries in
    // another order differ.
    return value_ == other.value_;
}
