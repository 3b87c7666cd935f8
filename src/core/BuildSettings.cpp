/*
 * Turns the settings file into a BuildSettings object, stopping at the first problem. load reads
 * the bytes and puts the path before any message from parse, which checks the member names, then
 * reads the members through readText and readBase. Fields are filled as the checks proceed, so
 * after a false return the object may be partly filled and should not be used.
 */
#include "core/BuildSettings.h"

#include "core/AppContext.h"
#include "core/AtomicFile.h"
#include "core/Base64.h"
#include "core/Json.h"
#include "core/KnownMembers.h"

namespace {

const QStringList MEMBERS = {"server", "package", "forum", "credentialPrefix", "thumbnailHost", "cloudMessaging",
    "packageKey"};
const QStringList CLOUD_MESSAGING_MEMBERS = {"senderId", "projectNumber", "projectId", "apiKey"};

// A missing optional member counts as success and leaves out as it was. A member that is present
// must be a string even when optional, so null is refused.
bool readText(const Json& object, const char* key, bool required, QString& out, QString& error)
{
    auto it = object.find(key);
    if (it == object.end()) {
        if (required)
            error = QStringLiteral("missing member \"%1\"").arg(key);
        return !required;
    }
    if (!it->is_string()) {
        error = QStringLiteral("member \"%1\" must be a string").arg(key);
        return false;
    }
    out = JsonText::qt(it->get<std::string>());
    return true;
}

// The closing "/" lets callers append a relative path directly. out is already set when the
// address check fails.
bool readBase(const Json& object, const char* key, QString& out, QString& error)
{
    if (!readText(object, key, true, out, error))
        return false;
    if (!(out.startsWith("http://") || out.startsWith("https://")) || !out.endsWith('/')) {
        error = QStringLiteral("member \"%1\" must be an http address ending in \"/\"").arg(key);
        return false;
    }
    return true;
}

}

BuildSettings& BuildSettings::instance() { return AppContext::current().get<BuildSettings>(); }

bool BuildSettings::load(const QString& path, BuildSettings& settings, QString& error)
{
    const auto bytes = AtomicFile::read(path);
    if (!bytes) {
        error = path + ": cannot be read";
        return false;
    }
    if (!parse(*bytes, settings, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool BuildSettings::parse(const QByteArray& text, BuildSettings& s, QString& error)
{
    const auto json = JsonText::parse(text, error);
    if (!json) {
        // The right side still holds the parser's message, which is kept behind the prefix.
        error = "not JSON " + error;
        return false;
    }
    if (!json->is_object()) {
        error = "not a JSON object";
        return false;
    }
    const Json& o = *json;
    if (!KnownMembers::check(o, MEMBERS, "", error) || !readBase(o, "server", s.server, error)
        || !readBase(o, "package", s.package, error) || !readBase(o, "forum", s.forum, error) || !readText(o, "credentialPrefix", false, s.credentialPrefix, error)
        || !readText(o, "thumbnailHost", true, s.thumbnailHost, error)
        || !readText(o, "packageKey", false, s.packageKey, error))
        return false;
    // An absent or empty key skips this check. Otherwise the strict decoder takes exactly one
    // spelling: 32 bytes make 44 characters, the last one "=". Characters outside Latin-1 turn
    // into "?" in the conversion, which the decoder refuses.
    if (!s.packageKey.isEmpty()) {
        const auto key = Base64::decode(s.packageKey.toLatin1());
        if (!key || key->size() != 32) {
            error = "member \"packageKey\" must be the base64 of a 32-byte Ed25519 public key";
            return false;
        }
    }
    auto cm = o.find("cloudMessaging");
    // A missing member and one of another type get the same message; the test for end() has to
    // come first, before the iterator is used.
    if (cm == o.end() || !cm->is_object()) {
        error = "member \"cloudMessaging\" must be an object";
        return false;
    }
    return KnownMembers::check(*cm, CLOUD_MESSAGING_MEMBERS, "cloudMessaging", error)
        && readText(*cm, "senderId", true, s.cloudMessaging.senderId, error)
        && readText(*cm, "projectNumber", true, s.cloudMessaging.projectNumber, error)
        && readText(*cm, "projectId", true, s.cloudMessaging.projectId, error)
        && readText(*cm, "apiKey", true, s.cloudMessaging.apiKey, error);
}
