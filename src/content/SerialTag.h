#pragma once

#include <QtGlobal>

// The first byte of every value the object serialiser writes. Lists, maps and records carry the
// byte length of their contents after the tag, so a reader can step over one it cannot read.
enum class SerialTag : quint8 {
    Null = 0,
    False = 1,
    True = 2,
    Int = 3,
    Number = 4,
    Text = 5,
    Date = 6,
    List = 7,
    Map = 8,
    Record = 9,
};

// Text lengths of this value and above are written as this escape followed by a 32-bit length.
constexpr quint16 SERIAL_LONG_TEXT = 0xFFFF;
