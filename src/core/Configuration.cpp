/*
 * Keeps the app's identity and loads the colours of the current template. A new template name
 * triggers loadStyle, which tries at once and otherwise sets a timer to try again.
 */
#include "core/Configuration.h"
#include <QVariant>

#include "platform/AppContext.h"
#include "core/AtomicFile.h"
#include "core/EnvironmentData.h"
#include "core/SafePath.h"
#include "platform/SystemServices.h"


Configuration& Configuration::instance() { return AppContext::current().get<Configuration>(); }

void Configuration::setTemplateName(const QString& v)
{
    if (v == template_)
        return;
    template_ = v;
    // Listeners run before the load, so style() still gives the previous template's colours here.
    emit templateChanged();
    loadStyle();
}

QString Configuration::deviceID() const { return SystemServices::instance().deviceId(); }

QByteArray Configuration::hexColours(const QByteArray& text)
{
    // For example, "#a1b2c3" in quotes becomes "0xa1b2c3"; a "#" that does not directly follow a
    // quote stays.
    QByteArray out = text;
    return out.replace("\"#", "\"0x");
}

void Configuration::loadStyle()
{
    // Dropping the pending retry first keeps at most one timer running, however often the name
    // changes.
    Scheduler::instance().cancel(styleRetry_);
    styleRetry_ = 0;
    // The name comes from the server: one that would leave the templates folder never loads.
    if (!SafePath::isSafeElement(template_) || tryLoadStyle())
        return;
    styleRetry_ = Scheduler::instance().after(500, [this] {
        styleRetry_ = 0;
        loadStyle();
    });
}

bool Configuration::tryLoadStyle()
{
    if (templatesFolder_.isEmpty())
        return false;
    const QString path = templatesFolder_ + "/" + template_ + "/colors.json"; // name checked by loadStyle
    const auto bytes = AtomicFile::read(path);
    if (!bytes)
        return false;
    const auto json = JsonText::parse(hexColours(*bytes));
    if (!json)
        return false;
    style_ = *json;
    emit styleChanged();
    // Without a submenu view the attempt counts as failed, so the retry reads the file and emits
    // styleChanged again, even though style_ is already set.
    QObject* submenu = EnvironmentData::instance().submenuView();
    if (!submenu)
        return false;
    const QString colour = JsonText::string(style_, "submenubackgroundcolor");
    // The shell takes the colour as "#rrggbb" text.
    submenu->setProperty("backgroundColor", QString(colour).replace("0x", "#"));
    return true;
}
