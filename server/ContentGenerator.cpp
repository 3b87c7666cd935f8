/*
 * Writes a synthetic set of content documents to content/7 below the chosen folder, in amounts
 * given on the command line. The builders number their entries from 1 and derive ids, dates and
 * image sizes from those numbers, without clock or randomness, so equal options give equal files.
 * run() reads the options, creates the folder and writes the files in turn, stopping at the first
 * failure. It returns 0 on success, 1 when writing fails and 2 for wrong usage.
 */
#include "ContentGenerator.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr int64_t Base = 1765000000; // seconds, December 2025

// Small images of a few sizes, so files differ as they do in real content.
std::string image(int n, const std::string& name)
{
    static const int sizes[][2] = {{32, 24}, {48, 36}, {64, 48}, {96, 72}, {80, 80}};
    // n picks the size in rotation and must not be negative: 7 % 5 = 2 gives 64x48. The text
    // "{origin}" goes into the file as it stands.
    const auto& s = sizes[n % 5];
    return "{origin}/data/live/2/images/generated/" + std::to_string(s[0]) + "x" + std::to_string(s[1]) + "/" + name
        + ".png";
}

// The images count includes the main one: 3 gives a main image and two in the body, 1 gives only
// the main image, and 0 leaves an empty images object.
Json articles(int count, int images)
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i) {
        const std::string id = std::to_string(i);
        std::string body = "<p>Article " + id + ". " + std::string(800, 'x') + "</p>\n";
        for (int k = 1; k < images; ++k)
            body += "<p><img src=\"" + image(i + k, "a" + id + "-" + std::to_string(k)) + "\"></p>\n";
        // The source alternates between the two ids listed below: article 1 belongs to source 2,
        // article 2 to source 1.
        list.push_back({{"id", i}, {"articlesource_id", 1 + i % 2}, {"articleid", "gen-" + id},
            {"headline", "Generated article " + id}, {"description", "Teaser " + id}, {"author", "Generator"},
            {"date", Base + i}, {"category", {"news"}},
            {"images", images > 0 ? Json{{"main", image(i, "a" + id + "-main")}} : Json::object()}, {"main", body}});
    }
    // The JSON library reads a braced list as an object when each element is a pair starting with
    // a string, and otherwise as an array. So {1, 2} stays an array while the outer list becomes
    // an object.
    return {{"articles", list}, {"activesources", {1, 2}},
        {"articlesources", {{{"id", 1}, {"name", "News"}}, {{"id", 2}, {"name", "Community"}}}}, {"inactive", Json::array()}};
}

Json galleries(int count, int images)
{
    Json list = Json::array();
    for (int g = 1; g <= count; ++g) {
        Json files = Json::array();
        // Image 3 of gallery 2 gets id 203. The ids are unique up to 100 images per gallery; a
        // 101st in gallery 1 would get 201, the id of gallery 2's first.
        for (int k = 1; k <= images; ++k)
            files.push_back({{"id", g * 100 + k}, {"gallery_id", g}, {"caption", "Image " + std::to_string(k)},
                {"file", image(g + k, "g" + std::to_string(g) + "-" + std::to_string(k))}});
        list.push_back({{"id", g}, {"title", "Gallery " + std::to_string(g)}, {"modified", Base + g}, {"galleryimages", files}});
    }
    return {{"galleries", list}};
}

Json videos(int count)
{
    Json list = Json::array();
    for (int v = 1; v <= count; ++v) {
        // Video dates are in milliseconds, unlike the seconds used for articles, galleries and
        // posts: video 1 gets 1765000001000. Base is 64 bits wide, so the product fits.
        Json video{{"id", v}, {"videoid", "gen" + std::to_string(v)}, {"platform", "youtube"},
            {"title", "Video " + std::to_string(v)}, {"caption", "Caption"}, {"ordering", v}, {"date", (Base + v) * 1000},
            {"viewcount", v * 10}, {"likecount", v}, {"dislikecount", 0}};
        // Only odd-numbered videos have a preview, so readers of the data meet both cases.
        if (v % 2)
            video["preview"] = image(v, "v" + std::to_string(v) + "-preview");
        list.push_back(video);
    }
    return {{"videos", list}};
}

Json social(int count)
{
    Json items = Json::array();
    for (int f = 1; f <= count; ++f) {
        const std::string id = std::to_string(f);
        Json media = Json::array();
        // Posts 5, 10 and so on carry a video with a preview image; the others carry a plain
        // image.
        if (f % 5 == 0)
            media.push_back({{"id", f}, {"feeditem_id", f}, {"type", "VID"}, {"uri", "https://video.example/" + id + ".mp4"},
                {"previewuri", image(f, "f" + id + "-preview")}});
        else
            media.push_back({{"id", f}, {"feeditem_id", f}, {"type", "IMG"}, {"uri", image(f, "f" + id)}});
        items.push_back({{"id", f}, {"itemid", "post-" + id}, {"feed_id", 1 + f % 2}, {"text", "Post " + id},
            {"posted", Base + f}, {"itemuri", "https://social.example/" + id}, {"feeditemmedias", media}});
    }
    return {{"feed", {{{"id", 1}, {"name", "Feed one"}, {"type", 1}}, {{"id", 2}, {"name", "Feed two"}, {"type", 2}}}},
        {"feeditems", items}};
}

// A failed open leaves the stream in an error state in which output does nothing, so the one test
// at the end covers opening too.
bool write(const fs::path& path, const Json& json)
{
    std::ofstream out(path, std::ios::binary);
    out << json.dump();
    return bool(out);
}

}

int ContentGenerator::run(int argc, char** argv)
{
    // These defaults double as the list of accepted numeric options.
    std::map<std::string, int> counts{{"--articles", 2000}, {"--images", 3}, {"--galleries", 200},
        {"--gallery-images", 5}, {"--videos", 300}, {"--feeditems", 100}};
    std::string out;
    // Options come in pairs of name and value. An unknown name clears out and ends the loop, which
    // leads to the usage text below. Negative or non-numeric counts become 0.
    for (int i = 0; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--out")
            out = argv[i + 1];
        else if (counts.count(option))
            counts[option] = std::max(0, std::atoi(argv[i + 1]));
        else
            out.clear(), i = argc;
    }
    // An odd argc means that the last option has no value.
    if (out.empty() || argc % 2) {
        std::cerr << "usage: tarvel-demo-server --generate-content --out DIR [--articles N] [--images M] "
                     "[--galleries G] [--gallery-images K] [--videos V] [--feeditems F]\n";
        return 2;
    }
    const fs::path folder = fs::path(out) / "content" / "7";
    std::error_code ec;
    // The error is not examined here: without the folder, the first write fails and is reported
    // below. A folder that already exists is no error.
    fs::create_directories(folder, ec);
    const bool ok = write(folder / "content.json", {{"identifier", "com.tarvel.mobile.demo"}})
        && write(folder / "articles.json", articles(counts["--articles"], counts["--images"]))
        && write(folder / "galleries.json", galleries(counts["--galleries"], counts["--gallery-images"]))
        && write(folder / "videos.json", videos(counts["--videos"])) && write(folder / "social.json", social(counts["--feeditems"]));
    if (!ok) {
        std::cerr << "tarvel-demo-server: cannot write " << folder << "\n";
        return 1;
    }
    return 0;
}
