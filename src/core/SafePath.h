#pragma once

#include <QString>

#include <optional>

// Paths built from outside input (server data, page messages, archive entries) must stay
// inside their folder.
class SafePath {
public:
    // True for one plain name: not empty, not "." or "..", no "/", "\\" or NUL.
    static bool isSafeElement(const QString& name);
    // folder + "/" + relative when relative is a relative path of safe elements; else nothing.
    static std::optional<QString> join(const QString& folder, const QString& relative);
    // True when path, once cleaned, lies inside folder (or is folder itself).
    static bool isInside(const QString& folder, const QString& path);
};
