#pragma once

#include <QObject>

// The blank view: a view without content, and without data. On screen it hides the page that
// was there, whose web view floats above the window's views.
class Blind : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void addedToStage();
};
