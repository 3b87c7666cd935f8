#pragma once

class AppContext;
class HostOptions;
class QString;

// Puts the desktop adapters of every platform port into a context.
class DesktopPlatform {
public:
    // False, with error set, when the install folder's descriptor or the settings are unusable.
    static bool install(AppContext& context, const HostOptions& options, QString& error);
};
