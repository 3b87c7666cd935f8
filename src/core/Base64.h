#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Standard base64 read strictly: the common alphabet, padded to whole groups of four with "=",
// nothing else in between, and no stray bits in the last character. Texts that Qt's own strict
// decoding still takes (no padding, "fR==" for "fQ==") are refused too, so every decoded value
// has exactly one text.
class Base64 {
public:
    static std::optional<QByteArray> decode(QByteArrayView text);
};
