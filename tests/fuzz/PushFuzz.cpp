#include "FuzzPlatform.h"

#include "FakeWebView.h"

#include "bridge/HTMLView.h"
#include "core/Json.h"
#include "core/TVKTools.h"
#include "push/PushNotificationService.h"
#include "templates/HTMLManager.h"


#include <cstdint>

namespace {

const Json Topics = Json::parse(R"([{"topic": "news", "defaulttopic": true}, {"topic": "events", "defaulttopic": false}])");

// The topic states name exactly the available topics, each with a truth value.
void checkTopicStates(const PushNotificationService& push)
{
    const Json states = push.getTopicStates();
    if (!states.is_object() || states.size() != Topics.size())
        __builtin_trap();
    for (const Json& topic : Topics)
        if (!states.contains(topic["topic"]) || !states[topic["topic"].get<std::string>()].is_boolean())
            __builtin_trap();
    JsonText::dump(states);
}

// A pending notification target names the news or video view.
void checkActionData(const PushNotificationService& push)
{
    const auto target = push.actionData();
    if (target && target->view != "news" && target->view != "video")
        __builtin_trap();
}

}

// A page view loads only the app's own start page of the working copy, whatever the target.
void checkPageLoads(const FuzzPlatform& platform)
{
    const QString start = TVKTools::fileURL(HTMLManager::instance().working() + "/index.html");
    for (const auto& view : platform.webViews().made)
        for (const QString& load : view->loads)
            if (load.section('?', 0, 0) != start)
                __builtin_trap();
}

// First byte even: any answer to the subscribed-topics request after a registration; odd: any
// payload of a tapped notification, with a page on screen when bit 1 is set. Either leaves the
// topic states and the pending target sound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzPlatform& platform = FuzzPlatform::get();
    auto context = platform.freshContext();
    const QByteArray body(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    PushNotificationService& push = PushNotificationService::instance();
    push.setAvailableTopics(Topics);
    push.init("fuzz-sender");
    if (data[0] % 2 == 0) {
        platform.network().answer("/topiclistfordevicetoken/", body);
        platform.push().registerAs("device-token-1");
        platform.settle();
    } else {
        std::unique_ptr<HTMLView> page;
        if (data[0] & 2) {
            page = std::make_unique<HTMLView>(Json{{"data", "home"}});
            page->addedToStage();
        }
        platform.push().tap(QString::fromUtf8(body));
        platform.settle();
        checkPageLoads(platform);
    }
    checkTopicStates(push);
    checkActionData(push);
    platform.checkNothingEscaped();
    return 0;
}
