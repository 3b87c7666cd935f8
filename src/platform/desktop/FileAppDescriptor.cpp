#include "platform/desktop/FileAppDescriptor.h"

#include "core/AtomicFile.h"
#include "core/Json.h"

FileAppDescriptor::FileAppDescriptor(QString id, QString name, QString version)
    : id_(std::move(id)), name_(std::move(name)), version_(std::move(version))
{
}

FileAppDescriptor FileAppDescriptor::fromFile(const QString& path, QString& error)
{
    const auto bytes = AtomicFile::read(path);
    const auto json = bytes ? JsonText::parse(*bytes) : std::nullopt;
    if (!json || !json->is_object()) {
        error = path + (bytes ? ": not a JSON object" : ": cannot be read");
        return {{}, {}, {}};
    }
    return {JsonText::string(*json, "id"), JsonText::string(*json, "name"), JsonText::string(*json, "version")};
}

void FileAppDescriptor::override(const QString& id, const QString& version)
{
    if (!id.isEmpty())
        id_ = id;
    if (!version.isEmpty())
        version_ = version;
}
