#pragma once

#include "core/Json.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

// The view kinds a view entry may name, by their full names.
class ViewKinds {
public:
    static constexpr const char* HTML_VIEW = "components.views.subviews.HTMLView";
    static constexpr const char* BLIND = "components.views.subviews.Blind";

    // A new view showing data (an address, a view entry, or null for a view without data).
    using Factory = std::function<QObject*(const Json& data, QObject* parent)>;

    ViewKinds(); // knows the page view and the blank view
    static ViewKinds& instance();

    bool has(const QString& kind) const { return factories_.contains(kind); }
    // Adds a kind or replaces the factory of a known one.
    void add(const QString& kind, Factory factory) { factories_.insert(kind, std::move(factory)); }
    // Nothing for an unknown kind.
    QObject* create(const QString& kind, const Json& data, QObject* parent) const;

private:
    QHash<QString, Factory> factories_;
};
