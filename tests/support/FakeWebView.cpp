/*
 * Calls from the app are recorded in lists or counters and load nothing; back() alone also pops
 * the history. The page's side runs through navigate(), which asks the listeners and then hands
 * over to finish(). After dispose() the calls guarded here leave no trace.
 */
#include "FakeWebView.h"

void FakeWebView::setViewPort(const QRect& pixels)
{
    if (disposed)
        return;
    rect = pixels;
    placements.append(pixels);
}

void FakeWebView::load(const QString& address)
{
    if (!disposed)
        loads.append(address);
}

void FakeWebView::reload()
{
    if (!disposed)
        ++reloads;
}

void FakeWebView::stop()
{
    if (!disposed)
        ++stops;
}

void FakeWebView::back()
{
    if (disposed || history.size() < 2)
        return;
    history.removeLast();
    emit locationChanged(history.last());
}

void FakeWebView::runJavaScript(const QString& script)
{
    if (!disposed)
        scripts.append(script);
}

bool FakeWebView::navigate(const QString& address, bool mainFrame, bool redirect)
{
    // Listeners get a pointer to this local, so a veto has to be set before the emit returns.
    LocationChanging change{address, location(), mainFrame, false, redirect};
    emit locationChanging(&change);
    if (change.cancelled) {
        emit loadError(address, CANCELLED);
        return false;
    }
    finish(address);
    return true;
}

void FakeWebView::finish(const QString& address)
{
    history.append(address);
    emit locationChanged(address);
    emit loadComplete(address);
}

void FakeWebView::fail(int code) { emit loadError(loads.isEmpty() ? QString() : loads.last(), code); }
