/*
 * Reads the app descriptor from a JSON file, applies overrides and checks the result. The path
 * runs from fromFile through readDescriptor to checkMembers, and the first failure ends it with a
 * message to which the file's path is added. Missing members pass this stage and become empty
 * texts; fault, meant to be called after override, is where an absent id or version is rejected.
 */
#include "platform/desktop/FileAppDescriptor.h"

#include "core/AtomicFile.h"
#include "core/Json.h"
#include "core/KnownMembers.h"

#include <QRegularExpression>

namespace {

const QStringList MEMBERS = {"id", "name", "version"};

// The descriptor's members are texts; anything else is a mistake of the build, not a value.
bool checkMembers(const Json& json, QString& error)
{
    // Rejects members outside the list, so a misspelt name is reported rather than silently read
    // as missing.
    if (!KnownMembers::check(json, MEMBERS, "", error))
        return false;
    for (const QString& name : MEMBERS) {
        auto it = json.find(JsonText::utf8(name));
        // An absent member is accepted here, because an override may still supply it.
        if (it != json.end() && !it->is_string()) {
            error = QStringLiteral("member \"%1\" must be a string").arg(name);
            return false;
        }
    }
    return true;
}

std::optional<Json> readDescriptor(const QByteArray& bytes, QString& error)
{
    auto json = JsonText::parse(bytes, error);
    if (!json) {
        error = "not JSON " + error;
        return std::nullopt;
    }
    if (!json->is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    if (!checkMembers(*json, error))
        return std::nullopt;
    return json;
}

}

FileAppDescriptor::FileAppDescriptor(QString id, QString name, QString version)
    : id_(std::move(id)), name_(std::move(name)), version_(std::move(version))
{
}

FileAppDescriptor FileAppDescriptor::fromFile(const QString& path, QString& error)
{
    const auto bytes = AtomicFile::read(path);
    if (!bytes) {
        error = path + ": cannot be read";
        // The empty descriptor is a placeholder: callers have to look at error before using it.
        return {{}, {}, {}};
    }
    const auto json = readDescriptor(*bytes, error);
    if (!json) {
        error = path + ": " + error;
        return {{}, {}, {}};
    }
    return {JsonText::string(*json, "id"), JsonText::string(*json, "name"), JsonText::string(*json, "version")};
}

void FileAppDescriptor::override(const QString& id, const QString& version)
{
    // An empty argument means that the option was not given, so the file's value stays.
    if (!id.isEmpty())
        id_ = id;
    if (!version.isEmpty())
        version_ = version;
}

QString FileAppDescriptor::fault() const
{
    static const QRegularExpression dottedName(R"(^[A-Za-z0-9_-]+(\.[A-Za-z0-9_-]+)*$)");
    static const QRegularExpression dottedDecimal(R"(^[0-9]+(\.[0-9]+)*$)");
    // The name may be empty; it is not checked at all.
    if (id_.isEmpty() || version_.isEmpty())
        return QStringLiteral("needs \"id\" and \"version\"");
    // Each part between dots needs at least one character: "com.example.game" passes, "com..game"
    // does not. For the version below, "1.2.3" and "7" pass, while "1.2-beta" fails.
    if (!dottedName.match(id_).hasMatch())
        return QStringLiteral("\"id\" must be a dotted name such as com.example.mobile.game, not \"%1\"").arg(id_);
    if (!dottedDecimal.match(version_).hasMatch())
        return QStringLiteral("\"version\" must be dotted decimal, major.minor.build, not \"%1\"").arg(version_);
    return {};
}
