#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

// Runs work on a thread of its own, one piece after another in the order given, and hands each
// result back to this object's thread: for the content store, whose read and write at a large
// content set held the UI thread for tens to hundreds of milliseconds while the start page
// loaded. The work must not touch what the owner's thread changes meanwhile. The destructor
// waits for the work in hand.
class BackgroundQueue : public QObject {
    Q_OBJECT
public:
    explicit BackgroundQueue(QObject* parent = nullptr);
    ~BackgroundQueue() override;

    // done gets work's result on this object's thread; it is not called once this object is gone.
    template <class T> void run(std::function<T()> work, std::function<void(T&)> done)
    {
        start([this, work = std::move(work), done = std::move(done)] {
            auto result = std::make_shared<T>(work());
            QMetaObject::invokeMethod(this, [done, result] { done(*result); }, Qt::QueuedConnection);
        });
    }
    // Returns once every piece given so far has run (their done calls still to come).
    void waitForDone();

private:
    void start(std::function<void()> task);

    QThreadPool pool_;
};
