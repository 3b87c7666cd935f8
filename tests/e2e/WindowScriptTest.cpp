#include "AppStorage.h"
#include "DemoServerProcess.h"
#include "DrivenApp.h"
#include "TestFiles.h"
#include "WindowScript.h"

#include "core/Json.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The real window driven by --script on the offscreen platform, as a player taps it: every tap
// goes to what is drawn on top, so a dialog whose buttons are missing, hidden or take no taps
// fails its step. The pictures stay in the build folder's window-screenshots/.
namespace {

const char* APPLICATION = "/app/applications/com.tarvel.mobile.demo.json";

// The sample data with the application document changed by edit.
QString sampleDataWith(const QTemporaryDir& folder, const std::function<void(Json&)>& edit)
{
    TestFiles::copyTree(TestFiles::sourcePath("server/data"), folder.path());
    const QString file = folder.path() + APPLICATION;
    Json app = JsonText::parse(TestFiles::read(file)).value_or(Json());
    edit(app["data"]);
    TestFiles::write(file, QByteArray::fromStdString(app.dump()));
    return folder.path();
}

// The start picture stays long enough for a person to reach its skip control (the sample's
// stays 4 ms). Its end selects the start tab again, also after a skip; scripts wait it out.
constexpr int PICTURE_MS = 2000;
void longStartPicture(Json& data) { data["advertisements"]["fullpage"][0]["time"] = PICTURE_MS; }

std::vector<std::string> viewsLoaded(const std::vector<Json>& lines)
{
    std::vector<std::string> views;
    for (const Json& line : lines)
        if (auto view = DrivenApp::viewOf(line))
            views.push_back(view->value("view", ""));
    return views;
}

bool printed(const std::vector<Json>& lines, const Json& pattern)
{
    return std::any_of(lines.begin(), lines.end(), [&](const Json& line) {
        for (const auto& [key, value] : pattern.items())
            if (!line.contains(key) || line[key] != value)
                return false;
        return true;
    });
}

// The share of pixels in rect whose colour is within `within` of colour.
double shareOf(const QImage& image, QRect rect, QColor colour, int within = 16)
{
    int hits = 0, all = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x, ++all) {
            const QColor c = image.pixelColor(x, y);
            hits += qAbs(c.red() - colour.red()) <= within && qAbs(c.green() - colour.green()) <= within
                    && qAbs(c.blue() - colour.blue()) <= within;
        }
    }
    return all ? double(hits) / all : 0;
}

void expectPicture(const QString& file, QSize size)
{
    const QImage image(file);
    ASSERT_FALSE(image.isNull()) << "no picture " << file.toStdString();
    EXPECT_EQ(image.size(), size) << file.toStdString();
}

void expectNoScriptErrors(const WindowScript::Outcome& run)
{
    for (const char* error : {"TypeError", "ReferenceError", "is not defined", "Cannot read property"})
        EXPECT_FALSE(run.errors.contains(error)) << "QML reported: " << run.errors.toStdString();
}

// Each visible tab tapped in turn, from the start tab (the last) on: its page is loaded and shown.
std::vector<int> tapEveryTab(Steps& steps, const QString& shots)
{
    std::vector<int> ends;
    for (int tab = 0; tab < 5; ++tab) {
        steps.tapTab(tab);
        steps.waitFor({{"event", "pageLoaded"}});
        steps.sleep(800); // the web view is placed 750 ms after its page view comes up
        ends.push_back(steps.screenshot(shots + QString("/tab-%1.png").arg(tab)));
    }
    return ends;
}

}

TEST(WindowScript, APlayerTapsThroughTheFirstRunTabsMenuLoginIssueAndBanner)
{
    QTemporaryDir data;
    DemoServerProcess server(sampleDataWith(data, longStartPicture));
    ASSERT_TRUE(server.started());
    AppStorage storage(server.origin());
    const QString shots = WindowScript::screenshotFolder("first-run");

    Steps s;
    s.waitFor({{"event", "advertisement"}}, 90);
    s.screenshot(shots + "/advertisement.png");
    const int skipped = s.tapButton("skip");
    s.waitFor({{"dialog", "sheet"}}, 60);
    s.screenshot(shots + "/first-run-sheet.png");
    s.tapText("Visit later");
    s.waitFor({{"dialog", "answer"}, {"kind", "sheet"}});
    const int sheetAnswered = s.sleep(PICTURE_MS);
    const std::vector<int> tabs = tapEveryTab(s, shots);

    s.tapButton("submenu");
    s.sleep(700); // the menu slides in over 500 ms
    const int menuOpen = s.screenshot(shots + "/menu-open.png");
    s.tapText("Profile");
    s.waitFor({{"event", "pageLoaded"}});
    s.sleep(800);
    const int menuClosed = s.screenshot(shots + "/menu-closed.png");

    // A failed login from the keyboard. While its alert is up the page beneath gets no key (a
    // Return there would send the form again); Escape is the alert's "No", which leads to the
    // account page: its form again, with the e-mail address sent. The tabs still work afterwards.
    s.typePage("input[name=email]", "demo@tarvel.example");
    s.tapPage("input[name=password]"); // the keys go to the page from now on
    s.typePage("input[name=password]", "not the password");
    s.add({{"key", "Return"}});
    s.waitFor({{"dialog", "alert"}, {"title", "Wrong password"}});
    s.screenshot(shots + "/wrong-password.png");
    s.add({{"key", "Return"}});
    const int loginStart = s.add({{"key", "Escape"}});
    s.waitFor({{"dialog", "answer"}, {"id", 300}, {"button", 0}});
    s.waitFor({{"event", "pageLoaded"}});
    const int backAtForm = s.tapPage("input[name=email][value='demo@tarvel.example']");
    s.screenshot(shots + "/back-at-the-form.png");
    s.tapTab(0);
    s.waitFor({{"event", "pageLoaded"}});
    s.sleep(800);
    const int usable = s.screenshot(shots + "/after-the-alert.png");

    // A gallery opened from its list: its toast once, though the location change and the
    // load's end both report the page.
    s.tapTab(2);
    s.waitFor({{"event", "pageLoaded"}});
    const int galleryTapped = s.tapPage("a.tile");
    s.waitFor({{"event", "pageLoaded"}});

    // An issue downloaded through its confirmation and opened.
    s.tapTab(3);
    const int galleryLeft = s.waitFor({{"event", "pageLoaded"}});
    s.tapPage("button[aria-label='Download Tarvel Magazine #2']");
    s.waitFor({{"dialog", "alert"}, {"id", 999}});
    s.screenshot(shots + "/issue-confirm.png");
    s.tapText("Yes");
    s.waitFor({{"dialog", "progress"}, {"style", "determinate"}}, 60);
    s.waitFor({{"dialog", "progress"}, {"title", "Extracting"}}, 60);
    s.waitFor({{"dialog", "dismiss"}}, 60); // listed on the device
    // The list page itself has no history to go back to: shown again, it finds the issue.
    s.tapTab(0);
    s.waitFor({{"event", "pageLoaded"}});
    s.tapTab(3);
    s.waitFor({{"event", "pageLoaded"}});
    s.sleep(800);
    s.screenshot(shots + "/issue-on-device.png");
    s.tapPage("a.btn[href^='magazine.html']");
    s.waitFor({{"event", "pageLoaded"}});
    s.sleep(800);
    const int opened = s.screenshot(shots + "/issue-open.png");
    s.tapButton("back"); // the reader came by a link: back is offered
    const int wentBack = s.waitFor({{"event", "pageLoaded"}});

    // A notification while the app runs: its banner, opened by a tap.
    const int bannerDue = s.tapTab(0);
    s.waitFor({{"dialog", "alert"}, {"id", 7001}}, 30);
    s.screenshot(shots + "/banner.png");
    s.tapText("Open");
    s.waitFor({{"event", "notificationTapped"}});
    s.waitFor({{"event", "pageLoaded"}});
    const int bannerOpened = s.screenshot(shots + "/banner-opened.png");

    const auto run = WindowScript::run(storage, s.json(), {}, [&](const Json& line) {
        if (line == Json{{"event", "scriptStep"}, {"index", bannerDue}, {"ok", true}}) {
            const Json body = {{"payload", {{"notification", {{"title", "Tarvel"}, {"body", "showTab"}}},
                                               {"data", {{"action", "showTab"}, {"target", "1"}}}}}};
            server.call("POST", "/admin/push", QByteArray::fromStdString(body.dump()));
        }
    });
    run.save(shots + "/output.txt");
    EXPECT_EQ(run.failure(), "");
    EXPECT_EQ(run.exitCode, 0);
    expectNoScriptErrors(run);

    EXPECT_FALSE(printed(run.between(skipped, sheetAnswered), {{"event", "openExternal"}}))
        << "the skip control of a picture opens nothing";
    EXPECT_TRUE(printed(run.lines, {{"dialog", "answer"}, {"kind", "sheet"}, {"button", 1}})) << "Visit later";
    // Every tab's own page, in the order tapped.
    std::vector<std::string> tabViews;
    for (size_t i = 0; i < tabs.size(); ++i) {
        const auto views = viewsLoaded(run.between(i ? tabs[i - 1] : sheetAnswered, tabs[i]));
        tabViews.push_back(views.empty() ? "" : views.back());
    }
    EXPECT_EQ(tabViews, (std::vector<std::string>{"newsfeed", "videolist", "imagelist", "newsstand", "home"}));
    for (int tab = 0; tab < 5; ++tab)
        expectPicture(shots + QString("/tab-%1.png").arg(tab), {360, 640});
    // The selected tab's tinted icon keeps its round shape: the bar shows at its box's corners.
    const QImage gallerySelected(shots + "/tab-2.png");
    const QRect iconBox(167, 640 - 56 + 6, 26, 26);
    const double bar = shareOf(gallerySelected, iconBox, QColor("#1c1c1c"));
    EXPECT_GT(bar, 0.2) << "a solid square";
    EXPECT_LT(bar, 0.7) << "no icon";
    // The action bar's pictures sit on it the same way: its own colour at their boxes' corners.
    const QColor actionBar = gallerySelected.pixelColor(90, 28);
    for (const QRect corner : {QRect(312, 8, 3, 3), QRect(349, 45, 3, 3), QRect(136, 6, 2, 2), QRect(222, 48, 2, 2)})
        EXPECT_EQ(shareOf(gallerySelected, corner, actionBar, 1), 1.0) << "a picture's ground at " << corner.x() << "," << corner.y();

    const auto toGallery = run.between(galleryTapped, galleryLeft);
    EXPECT_EQ(std::count_if(toGallery.begin(), toGallery.end(), [](const Json& l) {
        return l.value("dialog", "") == "toast" && l.value("message", "") == "Tap to enlarge image";
    }), 1);

    // The side menu covers the right 70 % while open and is gone once an entry was tapped.
    const QImage open(shots + "/menu-open.png"), closed(shots + "/menu-closed.png");
    ASSERT_FALSE(open.isNull());
    ASSERT_FALSE(closed.isNull());
    const QColor menu = open.pixelColor(300, 560);
    const QRect band(120, 400, 230, 150); // below the menu's entries
    EXPECT_GT(shareOf(open, band, menu), 0.95);
    EXPECT_LT(shareOf(closed, band, menu), 0.5);
    EXPECT_EQ(viewsLoaded(run.between(menuOpen, menuClosed)), std::vector<std::string>{"user"});

    EXPECT_EQ(server.requestsTo("subscribers/login").size(), 1u) << "the form is sent once, by its own Return";
    EXPECT_EQ(viewsLoaded(run.between(loginStart, backAtForm)), std::vector<std::string>{"user"});
    const auto afterLogin = viewsLoaded(run.between(loginStart, usable));
    EXPECT_EQ(afterLogin.empty() ? "" : afterLogin.back(), "newsfeed");

    EXPECT_TRUE(TestFiles::exists(storage.path() + "/magazines/TV02/data.json"));
    const auto afterIssue = run.between(usable, opened);
    EXPECT_TRUE(std::any_of(afterIssue.begin(), afterIssue.end(), [](const Json& l) {
        return l.value("event", "") == "pageLoaded" && l.value("url", "").find("/magazine.html") != std::string::npos;
    })) << "the issue's reader page";

    EXPECT_EQ(viewsLoaded(run.between(opened, wentBack)), std::vector<std::string>{"newsstand"});

    EXPECT_TRUE(printed(run.between(bannerDue, bannerOpened), {{"dialog", "answer"}, {"id", 7001}, {"button", 1}}));
    const auto bannerViews = viewsLoaded(run.between(bannerDue, bannerOpened));
    EXPECT_EQ(bannerViews.empty() ? "" : bannerViews.back(), "videolist") << "the notification's tab";
}

TEST(WindowScript, TheForcedUpdateAlertStaysWhateverIsTapped)
{
    QTemporaryDir data;
    DemoServerProcess server(sampleDataWith(data, [](Json& d) {
        d["application"]["version"] = "9.0.0";
        d["application"]["forceupdate"] = true;
    }));
    ASSERT_TRUE(server.started());
    AppStorage storage(server.origin());
    const QString shots = WindowScript::screenshotFolder("forced-update");

    Steps s;
    s.waitFor({{"dialog", "alert"}, {"id", 2300}}, 90);
    s.screenshot(shots + "/update-required.png");
    const int first = s.tapText("OK");
    s.waitFor({{"event", "openExternal"}});
    // Still there, or back at once: the only way on is the store.
    s.screenshot(shots + "/after-a-tap.png");
    s.tapText("OK");
    const int second = s.waitFor({{"event", "openExternal"}});
    s.screenshot(shots + "/after-two-taps.png");
    const auto run = WindowScript::run(storage, s.json());
    run.save(shots + "/output.txt");
    expectNoScriptErrors(run);

    EXPECT_EQ(run.failure(), "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(printed(run.lines, {{"dialog", "alert"}, {"id", 2300}, {"title", "Update required"}}));
    EXPECT_TRUE(printed(run.between(first - 1, second), {{"dialog", "answer"}, {"id", 2300}, {"button", 0}}));
    const std::vector<Json> opened = run.between(first - 1, second);
    EXPECT_EQ(std::count_if(opened.begin(), opened.end(), [](const Json& l) {
        return l.value("event", "") == "openExternal"
               && l.value("url", "") == "https://play.google.com/store/apps/details?id=com.tarvel.mobile.demo";
    }), 2) << "each tap sends the player to the store";
    EXPECT_FALSE(printed(run.lines, {{"event", "startupComplete"}})) << "the start goes no further";
    expectPicture(shots + "/after-two-taps.png", {360, 640});
}

TEST(WindowScript, ATabletSizeWindowOpensTheMessageCenterAndEveryTab)
{
    QTemporaryDir data;
    DemoServerProcess server(sampleDataWith(data, longStartPicture));
    ASSERT_TRUE(server.started());
    AppStorage storage(server.origin());
    const QString shots = WindowScript::screenshotFolder("tablet");

    Steps s;
    s.waitFor({{"event", "advertisement"}}, 90);
    s.tapButton("skip");
    s.waitFor({{"dialog", "sheet"}}, 60);
    s.screenshot(shots + "/first-run-sheet.png");
    s.tapText("Visit now");
    s.waitFor({{"dialog", "answer"}, {"kind", "sheet"}, {"button", 0}});
    const int center = s.waitFor({{"event", "pageLoaded"}});
    const int settled = s.sleep(PICTURE_MS);
    s.screenshot(shots + "/message-center.png");
    const std::vector<int> tabs = tapEveryTab(s, shots);
    // The news feed offers the home button; the logo leads home from anywhere.
    s.tapTab(0);
    const int onNews = s.waitFor({{"event", "pageLoaded"}});
    s.tapButton("home");
    const int wentHome = s.waitFor({{"event", "pageLoaded"}});
    s.tapButton("logo");
    const int logo = s.waitFor({{"event", "pageLoaded"}});
    // The side menu's remote forum, and the legal page's rules.
    s.tapButton("submenu");
    s.sleep(700);
    s.tapText("Forum");
    const int forum = s.waitFor({{"event", "pageLoaded"}, {"url", JsonText::utf8(server.origin() + "/forum/")}});
    s.tapButton("submenu");
    s.sleep(700);
    s.tapText("Legal");
    s.waitFor({{"event", "pageLoaded"}});
    s.sleep(800);
    s.tapPage("a[href='rules.html']");
    s.waitFor({{"event", "pageLoaded"}});
    s.sleep(800);
    s.screenshot(shots + "/rules.png");
    s.add({{"resize", {360, 640}}});
    s.sleep(800);
    s.screenshot(shots + "/phone-again.png");
    const auto run = WindowScript::run(storage, s.json(), {"--window-size", "800x1280"});
    run.save(shots + "/output.txt");
    EXPECT_EQ(run.failure(), "");
    EXPECT_EQ(run.exitCode, 0);
    expectNoScriptErrors(run);

    EXPECT_EQ(viewsLoaded(run.between(center - 1, center)), std::vector<std::string>{"messagecenter"});
    std::vector<std::string> tabViews;
    for (size_t i = 0; i < tabs.size(); ++i) {
        const auto views = viewsLoaded(run.between(i ? tabs[i - 1] : settled, tabs[i]));
        tabViews.push_back(views.empty() ? "" : views.back());
    }
    EXPECT_EQ(tabViews, (std::vector<std::string>{"newsfeed", "videolist", "imagelist", "newsstand", "home"}));
    EXPECT_EQ(viewsLoaded(run.between(onNews, wentHome)), std::vector<std::string>{"home"});
    EXPECT_EQ(viewsLoaded(run.between(wentHome, logo)), std::vector<std::string>{"home"});
    EXPECT_FALSE(printed(run.between(logo, forum), {{"dialog", "alert"}, {"id", 910}})) << "the forum's page failed";
    expectPicture(shots + "/message-center.png", {800, 1280});
    expectPicture(shots + "/tab-4.png", {800, 1280});
    expectPicture(shots + "/phone-again.png", {360, 640});
    // The page fills the tablet's width between the bars: not the window's black beside a phone-wide view.
    const QImage home(shots + "/tab-4.png");
    ASSERT_FALSE(home.isNull());
    EXPECT_LT(shareOf(home, QRect(500, 200, 280, 800), QColor("black")), 0.2);
}

TEST(WindowScript, EndsWithTheStatusThatSaysHowTheScriptWent)
{
    AppStorage storage("http://127.0.0.1:9"); // no server: the window alone
    const struct {
        const char* name;
        Json steps;
        QStringList extra;
        int exitCode;
        const char* failure; // a piece of the failed step's line; empty: none failed
    } cases[] = {
        {"every step done", Json::parse(R"([{"waitFor": {"event": "firstFrame"}}, {"sleep": 10}])"), {}, 0, ""},
        {"a tap on nothing", Json::parse(R"([{"waitFor": {"event": "firstFrame"}},
            {"tap": {"text": "No such button"}, "timeout": 0.5}, {"sleep": 10}])"), {}, 3,
            "step 1: timed out after 0.5 s: no item with the text \"No such button\""},
        {"a wait that never ends", Json::parse(R"([{"waitFor": {"event": "never"}, "timeout": 0.5}])"), {}, 3,
            "step 0: timed out after 0.5 s waiting for {\"event\":\"never\"}"},
        {"the run's time up first", Json::parse(R"([{"sleep": 0}, {"sleep": 600000}])"), {"--run-for", "1"}, 3,
            "step 1: the run's time (--run-for) was up"},
        // Whether the start page is on screen yet, still loading or shown, the step ends at its time limit.
        {"a page element that is not there", Json::parse(R"([{"tapPage": "#not-on-any-page", "timeout": 0.5}])"), {},
            3, "step 0: timed out after 0.5 s: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = WindowScript::run(storage, c.steps, c.extra);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.failure().find(c.failure), std::string::npos) << run.failure();
        if (!*c.failure)
            EXPECT_EQ(run.failure(), "");
    }
}

TEST(WindowScript, ABadScriptIsRefusedBeforeTheAppStarts)
{
    AppStorage storage("http://127.0.0.1:9");
    const auto run = WindowScript::run(storage, Json::parse(R"([{"sleep": 10}, {"tap": {"button": "menu"}}])"));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.lines.empty()) << "the app printed " << run.lines.front().dump();
    const QList<QByteArray> errors = run.errors.trimmed().split('\n');
    ASSERT_EQ(errors.size(), 1) << run.errors.toStdString();
    EXPECT_TRUE(errors[0].contains("script.json: step 1 {\"tap\":{\"button\":\"menu\"}}: tap takes one of"))
        << errors[0].toStdString();
}

namespace {

// A start page that reports, as toasts, every click it gets (where, on what) and every input.
const char* CLICK_PAGE = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<style>
  body { margin: 0; height: 100vh; }
  #field { position: absolute; left: 40px; top: 100px; width: 200px; }
  #target { position: absolute; left: 40px; top: 400px; width: 120px; height: 60px; }
  #later { position: absolute; left: 40px; top: 3000px; }
</style></head>
<body><input id="field"><button id="target">Target</button><button id="later">Far below</button>
<script>
function call(command) {
  var bytes = new TextEncoder().encode(JSON.stringify(command)), text = "";
  bytes.forEach(function (b) { text += String.fromCharCode(b); });
  location.href = "http://appcall/" + btoa(text);
}
document.addEventListener("click", function (e) {
  call({action: "toast", message: "click " + Math.round(e.clientX) + " " + Math.round(e.clientY) + " "
    + (e.target.id || e.target.tagName)});
});
document.getElementById("field").addEventListener("input", function (e) {
  call({action: "toast", message: "typed " + e.target.value});
});
</script></body></html>
)";

}

TEST(WindowScript, TapsAndTypingReachThePageWhereItShows)
{
    QTemporaryDir install;
    TestFiles::copyTree(TARVEL_BUNDLE_DIR, install.path());
    TestFiles::write(install.path() + "/html/index.html", CLICK_PAGE);
    AppStorage storage("http://127.0.0.1:9"); // the shipped default data carries the start on

    Steps s;
    s.waitFor({{"event", "pageLoaded"}}, 60);
    s.sleep(800); // placed 750 ms after its view came up
    s.add({{"tap", {{"x", 180}, {"y", 300}}}}); // below the action bar (56 high)
    s.waitFor({{"dialog", "toast"}, {"message", "click 180 244 BODY"}});
    s.tapPage("#target");
    s.waitFor({{"dialog", "toast"}, {"message", "click 100 430 target"}});
    const int scrolled = s.tapPage("#later"); // scrolled into view first
    const int clicked = s.waitFor({{"dialog", "toast"}});
    s.typePage("#field", "h\u00e9llo \"w\u00f6rld\"");
    s.waitFor({{"dialog", "toast"}, {"message", "typed h\u00e9llo \"w\u00f6rld\""}});
    s.tapPage("#not-there", 0.5);
    const auto run = WindowScript::run(storage, s.json(), {"--install", install.path()});
    run.save(WindowScript::screenshotFolder("page-taps") + "/output.txt");

    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.failure(), "step 10: timed out after 0.5 s: no element of the page matches #not-there");
    const auto toasts = run.between(scrolled, clicked);
    ASSERT_FALSE(toasts.empty());
    const std::string message = toasts.back().value("message", "");
    EXPECT_TRUE(message.size() > 6 && message.substr(message.size() - 6) == " later") << message;
}

// The start page is drawn unseen under the start picture; one that fails there says so once the
// picture has gone, over the page, and its retry works as any page's.
TEST(WindowScript, AStartPageThatFailsUnderTheStartPictureSaysSoOnceItShows)
{
    QTemporaryDir data;
    DemoServerProcess server(sampleDataWith(data, longStartPicture));
    ASSERT_TRUE(server.started());
    QTemporaryDir install;
    TestFiles::copyTree(TARVEL_BUNDLE_DIR, install.path());
    // The home view leaves for a page that is not there as soon as it has loaded, as a link would.
    TestFiles::write(install.path() + "/html/index.html", R"(<!DOCTYPE html><html><body><script>
var query = JSON.parse(atob(location.search.substring(1)));
if (query.view === "home") addEventListener("load", function () { setTimeout(function () { location.href = "nosuchpage.html"; }, 0); });
</script></body></html>)");
    AppStorage storage(server.origin());
    const QString shots = WindowScript::screenshotFolder("held-page-error");

    Steps s;
    s.waitFor({{"dialog", "alert"}, {"id", 910}}, 90);
    s.screenshot(shots + "/page-error.png");
    const int retried = s.tapText("Try again");
    const int again = s.waitFor({{"dialog", "alert"}, {"id", 910}});
    const auto run = WindowScript::run(storage, s.json(), {"--install", install.path()});
    run.save(shots + "/output.txt");
    expectNoScriptErrors(run);

    EXPECT_EQ(run.failure(), "");
    EXPECT_EQ(run.exitCode, 0);
    // Behind the alert the action bar, one dark colour, not the start picture.
    const QImage shown(shots + "/page-error.png");
    const QRect bar(60, 4, 60, 48); // between the action button and the logo
    const QColor ground = shown.pixelColor(bar.topLeft());
    EXPECT_GT(shareOf(shown, bar, ground), 0.95) << "the start picture under the alert";
    const int lightest = std::max({ground.red(), ground.green(), ground.blue()});
    const int darkest = std::min({ground.red(), ground.green(), ground.blue()});
    EXPECT_TRUE(lightest < 40 && lightest - darkest < 8) << "not the bar's dark grey: " << ground.name().toStdString();
    EXPECT_TRUE(printed(run.between(retried, again), {{"dialog", "alert"}, {"id", 910}, {"title", "Page not available"}}))
        << "the retry tried the page again";
}
