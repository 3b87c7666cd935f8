/*
 * Splits the app's version into three numbers once, then compares a given version with them part
 * by part, from the left. The first part that differs decides; parts that are absent or have no
 * number do not count.
 */
#include "core/VersionManager.h"

#include "platform/AppContext.h"
#include "core/KeyProvider.h"

#include <QStringList>

#include <optional>

namespace {

// The integer of a part's leading digits, or nothing when it has none.
std::optional<int> leadingNumber(const QString& part)
{
    qsizetype n = 0;
    // isDigit also accepts digits of other scripts, which toInt cannot read, hence the ASCII
    // limit.
    while (n < part.size() && part[n].isDigit() && part[n].unicode() < 128)
        ++n;
    if (n == 0)
        return std::nullopt;
    bool ok = false;
    const int value = part.left(n).toInt(&ok);
    // Digits too large for an int count as the largest int, so such a version still ranks as
    // newer.
    return ok ? std::optional<int>(value) : std::optional<int>(INT_MAX);
}

}

VersionManager::VersionManager()
{
    const QStringList parts = KeyProvider::appversion().split('.');
    int* fields[] = {&main, &sub, &build};
    // An app version of "4.2" gives 4, 2 and 0.
    for (int i = 0; i < 3; ++i)
        *fields[i] = i < parts.size() ? leadingNumber(parts[i]).value_or(0) : 0;
}

VersionManager& VersionManager::instance() { return AppContext::current().get<VersionManager>(); }

VersionManager::Result VersionManager::checkVersion(const QString& version) const
{
    const QStringList parts = version.split('.');
    const int own[] = {main, sub, build};
    // Against the app's 4.2.7, "4.3" is NEWER, "4.1.9" is OLDER and "4.2" is SAME, as its third
    // part is not compared.
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        const auto given = leadingNumber(parts[i]);
        if (!given)
            continue;
        if (*given > own[i])
            return NEWER;
        if (*given < own[i])
            return OLDER;
    }
    return SAME;
}
