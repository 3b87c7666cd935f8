/*
 * Converts the content store's records to and from the bytes of its file. Writing turns each map
 * into text-keyed entries and hands seven values to the serializer; reading asks for seven and
 * rebuilds the typed maps from them. Values are matched by position alone, so the order in write,
 * the indexes in read and the count must change together.
 */
#include "content/ContentStore.h"

#include <limits>

namespace {
// The records of a stored map, keyed as the map says; entries of another type are passed over.
template <class R, class Map, class KeyOf> std::optional<Map> mapOf(const std::optional<SerialValue>& value, KeyOf keyOf)
{
    // A missing value or one that is no map gives nullopt, while a map without usable entries
    // gives an empty map, so the caller can tell the two apart.
    const SerialValue::Map* entries = value ? value->as<SerialValue::Map>() : nullptr;
    if (!entries)
        return std::nullopt;
    Map map;
    // Keys that convert to the same number share one entry and the later one wins: "7" and "07"
    // both become 7.
    for (const auto& [key, element] : *entries)
        if (auto record = element.template record<R>())
            if (const auto k = keyOf(key))
                map[*k] = std::move(record);
    return map;
}

std::optional<QString> textKey(const QString& key) { return key; }

template <class N> std::optional<N> numberKey(const QString& key)
{
    bool ok = false;
    // Parsed in 64 bits so that the range is tested before narrowing: "3000000000" is refused for
    // qint32 but taken for quint32, "-1" the other way round. The limits of N must themselves fit
    // in qlonglong.
    const qlonglong n = key.toLongLong(&ok);
    if (!ok || n < qlonglong(std::numeric_limits<N>::min()) || n > qlonglong(std::numeric_limits<N>::max()))
        return std::nullopt;
    return N(n);
}

template <class Map, class KeyText> SerialValue::Map entries(const Map& map, KeyText keyText)
{
    SerialValue::Map out;
    out.reserve(map.size());
    for (const auto& [key, record] : map)
        out.emplace_back(keyText(key), record);
    return out;
}

QString same(const QString& key) { return key; }
template <class N> QString decimal(N key) { return QString::number(key); }
}

QByteArray ContentStore::write(const Values& v)
{
    SerialValue::List sources;
    for (const auto& source : v.sources)
        sources.emplace_back(source);
    const SerialValue update
        = v.lastUpdate ? SerialValue(QDateTime::fromMSecsSinceEpoch(*v.lastUpdate, Qt::UTC)) : SerialValue();
    return ObjectSerializer::write({entries(v.articles, decimal<qint32>), entries(v.galleries, same),
        entries(v.videos, same), update, entries(v.feeds, decimal<quint32>), entries(v.feedItems, same),
        SerialValue(std::move(sources))});
}

ContentStore::Read ContentStore::read(const ObjectSerializer& serializer, QByteArrayView bytes)
{
    const auto values = serializer.read(bytes, 7);
    Read r;
    r.articles = mapOf<ArticleData, ArticleManager::Articles>(values[0], numberKey<qint32>);
    r.galleries = mapOf<GalleryData, ArticleManager::Galleries>(values[1], textKey);
    r.videos = mapOf<VideoData, ArticleManager::Videos>(values[2], textKey);
    // A null value sets the outer optional with nothing inside, a valid date gives its
    // milliseconds, and anything else leaves the outer one empty. The inner type is spelled out
    // because assigning std::nullopt would empty the outer optional instead.
    if (values[3] && values[3]->isNull())
        r.lastUpdate = std::optional<qint64>();
    else if (values[3] && values[3]->toDate().isValid())
        r.lastUpdate = std::optional<qint64>(values[3]->toDate().toMSecsSinceEpoch());
    r.feeds = mapOf<FeedData, ArticleManager::Feeds>(values[4], numberKey<quint32>);
    r.feedItems = mapOf<FeedItemData, ArticleManager::FeedItems>(values[5], textKey);
    if (const SerialValue::List* list = values[6] ? values[6]->as<SerialValue::List>() : nullptr) {
        ArticleManager::Sources sources;
        for (const SerialValue& element : *list)
            if (auto source = element.record<ArticleSourceData>())
                sources.push_back(std::move(source));
        r.sources = std::move(sources);
    }
    return r;
}
