#include "FuzzPlatform.h"

#include "accounts/UserManager.h"
#include "core/AtomicFile.h"
#include "core/DialogCodes.h"

#include <cstdint>

namespace {

const QString Email = QStringLiteral("player@tarvel.example");
const QString Password = QStringLiteral("fuzz-secret-Pw9");

void ask(UserManager& user, uint8_t action)
{
    switch (action % 4) {
    case 0: return user.login(Email, Password);
    case 1: return user.registerAccount(Email, Password, 1, "Player");
    case 2: return user.doRecover(Email);
    default: user.setHash("5f2b"); return user.changeUsername("NewName");
    }
}

// The alerts' "yes" buttons, which may send the next request (a failed login offers recovery).
void answerNewAlerts(FuzzPlatform& platform, qsizetype& answered)
{
    const auto alerts = platform.dialogs().ofKind("alert");
    for (; answered < alerts.size(); ++answered)
        platform.dialogs().answer(alerts[answered].id, 1);
}

// "user.json" is a JSON object without the password, and no wait spinner is left open.
void checkRecord(FuzzPlatform& platform, const UserManager& user)
{
    if (platform.dialogs().openProgress().contains(DialogCodes::WAIT))
        __builtin_trap();
    FuzzPlatform::checkJsonObject(user.filePath());
    const auto bytes = AtomicFile::read(user.filePath());
    if (!bytes || bytes->contains(Password.toUtf8()))
        __builtin_trap();
}

}

// Any answer to a login, registration, recovery or user name change (first byte chooses): the
// record stays readable and keeps the password out, whatever the alerts lead to next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzPlatform& platform = FuzzPlatform::get();
    auto context = platform.freshContext();
    platform.network().answer("/subscribers", QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));
    UserManager& user = UserManager::instance();
    user.init();
    ask(user, data[0]);
    qsizetype answered = 0;
    for (int round = 0; round < 2; ++round) {
        platform.settle();
        platform.scheduler().advance(10000); // the delayed alerts and page changes
        checkRecord(platform, user);
        answerNewAlerts(platform, answered);
    }
    platform.settle();
    checkRecord(platform, user);
    platform.checkNothingEscaped();
    return 0;
}
