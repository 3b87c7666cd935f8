#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>

class TarvelAppViewNavigator;

// The main view's tabs: one navigator per tab (ViewManager's mainviews, the side-menu navigator
// last), the selected one, and which view is on screen. The view that comes on screen is told
// so once the operation that brought it there has finished.
class TarvelAppTabbedNavigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE select NOTIFY selectedIndexChanged)
    Q_PROPERTY(QVariantList navigators READ navigatorObjects CONSTANT)
public:
    explicit TarvelAppTabbedNavigator(QList<TarvelAppViewNavigator*> navigators, QObject* parent = nullptr);

    int selectedIndex() const { return selected_; }
    // Selects a tab; an index that names no tab is ignored. Leaving for a tab other than the
    // side-menu tab empties the side-menu navigator's stack.
    void select(int index);
    int lastIndex() const { return int(navigators_.size()) - 1; }
    TarvelAppViewNavigator* navigator(int index) const { return navigators_.value(index); }
    TarvelAppViewNavigator* selected() const { return navigator(selected_); }
    TarvelAppViewNavigator* last() const { return navigator(lastIndex()); }
    QObject* onScreen() const { return onScreen_; }

    // Holds back the on-screen report until the outermost batch ends.
    class Batch {
    public:
        explicit Batch(TarvelAppTabbedNavigator& tabs) : tabs_(tabs) { ++tabs_.batchDepth_; }
        ~Batch()
        {
            --tabs_.batchDepth_;
            tabs_.settle();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TarvelAppTabbedNavigator& tabs_;
    };

signals:
    void selectedIndexChanged();

private:
    QVariantList navigatorObjects() const;
    void settle();

    QList<TarvelAppViewNavigator*> navigators_;
    int selected_ = -1;
    int batchDepth_ = 0;
    QPointer<QObject> onScreen_;
};
