/*
 * Refuses the first member of a JSON object that is not on a given list, and words the error so
 * that a typo is easy to mend. check walks the object in order and stops at the first stranger;
 * nearest then picks the known name with the fewest edits, and without a close one the error lists
 * every known name.
 */
#include "core/KnownMembers.h"

#include <algorithm>
#include <vector>

namespace {

// Edits between a and b; a change of letter case alone costs nothing.
int distance(const QString& a, const QString& b)
{
    const QString x = a.toLower(), y = b.toLower();
    // One row of the edit-distance table is enough: it starts as the cost of building each prefix
    // of y from nothing.
    std::vector<int> row(size_t(y.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        // Keeps the previous row's value at j - 1, which the row has already overwritten when a
        // substitution needs it.
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int above = row[size_t(j)];
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

}

QString KnownMembers::nearest(const QString& name, const QStringList& known)
{
    QString best;
    // A 10-letter name allows 3 edits, a 4-letter name 2; the limit starts one higher because the
    // test below is strict.
    int bestDistance = std::max(2, int(name.size()) / 3) + 1; // farther than this is no typo
    for (const QString& k : known) {
        const int d = distance(name, k);
        // On a tie the name that comes first in known stays.
        if (d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    return best;
}

bool KnownMembers::check(const Json& object, const QStringList& known, const QString& where, QString& error)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString name = JsonText::qt(it.key());
        // Letter case counts here though not in nearest, so a name wrong only in case is refused
        // and gets its right spelling as the guess.
        if (known.contains(name))
            continue;
        error = QStringLiteral("unknown member \"%1\"").arg(name);
        if (!where.isEmpty())
            error += QStringLiteral(" in \"%1\"").arg(where);
        const QString guess = nearest(name, known);
        error += guess.isEmpty() ? QStringLiteral(" (known: %1)").arg(known.join(", "))
                                 : QStringLiteral(": did you mean \"%1\"?").arg(guess);
        return false;
    }
    return true;
}
