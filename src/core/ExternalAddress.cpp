#include "core/ExternalAddress.h"

#include <QSet>

namespace {
// Scripts and local content (the system would run or read them here), file shares and remote
// shells (they reach files on another machine with this device's rights).
const QSet<QString>& refusedSchemes()
{
    static const QSet<QString> schemes{"javascript", "vbscript", "file", "data", "blob", "filesystem", "content",
        "about", "view-source", "jar", "smb", "cifs", "nfs", "afp", "dav", "davs", "ftp", "ftps", "ssh", "sftp", "scp",
        "telnet", "rlogin"};
    return schemes;
}

constexpr const char* APPCALL = "http://appcall/";
}

QUrl ExternalAddress::checked(const QString& address)
{
    const QString text = address.trimmed();
    if (text.isEmpty() || text.contains(APPCALL, Qt::CaseInsensitive))
        return {};
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || scheme.isEmpty() || refusedSchemes().contains(scheme))
        return {};
    if (url.host().compare("appcall", Qt::CaseInsensitive) == 0)
        return {};
    return url;
}
