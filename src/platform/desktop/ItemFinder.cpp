/*
 * Searches a window's item tree by text or object name for an item that could take a tap at its
 * centre, and puts a failure into words. A lookup walks the tree from the content item and hands
 * matches to check, which in turn asks topmostDrawnAt what is painted at that centre. That answer
 * comes from a second walk, in reverse paint order. Nothing is cached, so a result holds only for
 * the tree as it stood during the call.
 */
#include "platform/desktop/ItemFinder.h"

#include <QColor>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <functional>

namespace {

// Visits a parent before its children and siblings in childItems() order, which decides which
// match counts as first.
void forEachItem(QQuickItem* item, const std::function<void(QQuickItem*)>& visit)
{
    visit(item);
    for (QQuickItem* child : item->childItems())
        forEachItem(child, visit);
}

double effectiveOpacity(const QQuickItem* item)
{
    double opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

// An item counts as inside itself; a null item is inside nothing.
bool isInside(const QQuickItem* item, const QQuickItem* ancestor)
{
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

// Whether the item puts anything on screen of its own (beyond its children).
bool draws(const QQuickItem* item)
{
    if (!(item->flags() & QQuickItem::ItemHasContents))
        return false;
    // A rectangle's border lies at its edges, never at the centre of what it covers.
    if (item->inherits("QQuickRectangle")) {
        // The property can arrive as a script value that is undefined, which is still a valid
        // QVariant, so that case is ruled out separately before the fill colour decides.
        const QVariant gradient = item->property("gradient");
        const bool graded = gradient.isValid() && !gradient.isNull()
                            && !(gradient.canConvert<QJSValue>() && gradient.value<QJSValue>().isUndefined());
        return graded || item->property("color").value<QColor>().alpha() > 0;
    }
    if (item->inherits("QQuickText"))
        return !item->property("text").toString().isEmpty();
    if (item->inherits("QQuickImageBase"))
        return item->property("status").toInt() == 1; // Image.Ready
    // Other types that carry the contents flag are taken to draw, without a look at their pixels.
    return true;
}

// Children in the order they are drawn, the last on top.
QList<QQuickItem*> paintOrder(const QQuickItem* item)
{
    QList<QQuickItem*> children = item->childItems();
    // The sort must be stable because equal z values paint in child order: a (z 1), b (z 0), c (z
    // 1) becomes b, a, c.
    std::stable_sort(children.begin(), children.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    return children;
}

// Tries the children from the top down and the item itself last, or before its first negative-z
// child. With children at z 0 and z -1, the order is the z 0 child, the item, then the z -1 child.
QQuickItem* topmostIn(QQuickItem* item, QPointF scenePoint)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    // Being outside does not end the search unless the item clips, since children may reach beyond
    // their parent's bounds.
    const bool inside = item->contains(item->mapFromScene(scenePoint));
    if (item->clip() && !inside)
        return nullptr;
    const QList<QQuickItem*> children = paintOrder(item);
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        // Children with a negative z are drawn below their parent.
        if ((*it)->z() < 0 && inside && draws(item))
            return item;
        if (QQuickItem* hit = topmostIn(*it, scenePoint))
            return hit;
    }
    return inside && draws(item) ? item : nullptr;
}

}

QString ItemFinder::name(const QQuickItem* item)
{
    if (!item)
        return "nothing";
    if (!item->objectName().isEmpty())
        return item->objectName();
    // An item without this property yields an empty string here, and then the class name stands
    // alone.
    const QString text = item->property("text").toString();
    return QString::fromLatin1(item->metaObject()->className()) + (text.isEmpty() ? QString() : " \"" + text + "\"");
}

QQuickItem* ItemFinder::topmostDrawnAt(QPointF point) const { return topmostIn(window_->contentItem(), point); }

// The tests run in order and the first to fail supplies why. The area test comes before the centre
// is worked out, and the costlier walk for covering items comes last.
ItemFinder::Found ItemFinder::check(QQuickItem* item) const
{
    Found found;
    const QString what = name(item);
    if (!item->isVisible() || effectiveOpacity(item) <= 0) {
        found.why = what + " is not visible";
        return found;
    }
    if (!item->isEnabled()) {
        found.why = what + " is disabled";
        return found;
    }
    if (item->width() <= 0 || item->height() <= 0) {
        found.why = what + QString(" has no area (%1 x %2)").arg(item->width()).arg(item->height());
        return found;
    }
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (!QRectF(QPointF(0, 0), window_->size()).contains(centre)) {
        found.why = what + QString(" lies outside the window (centre %1,%2)").arg(centre.x()).arg(centre.y());
        return found;
    }
    // A clipping ancestor at any level can cut the centre off, even when the direct parent does
    // not clip.
    for (const QQuickItem* clipper = item->parentItem(); clipper; clipper = clipper->parentItem()) {
        if (clipper->clip() && !clipper->contains(clipper->mapFromScene(centre))) {
            found.why = what + " is clipped away by " + name(clipper);
            return found;
        }
    }
    // Hidden when something else is drawn over its centre; its own ancestors show through it.
    QQuickItem* top = topmostDrawnAt(centre);
    // No top item means nothing is drawn there, which is no obstacle: a bare input area still
    // passes. A child drawn over the item's centre counts as part of the item.
    if (top && !isInside(top, item) && !isInside(item, top)) {
        found.why = what + " is hidden under " + name(top);
        return found;
    }
    found.item = item;
    found.centre = centre;
    return found;
}

ItemFinder::Found ItemFinder::byText(const QString& text) const
{
    return first([&](QQuickItem* item) {
        // Reading a property that does not exist also gives an empty string, so without the index
        // test a search for empty text would match items that have no text at all.
        return item->metaObject()->indexOfProperty("text") >= 0 && item->property("text").toString() == text;
    }, "no item with the text \"" + text + "\"");
}

ItemFinder::Found ItemFinder::byObjectName(const QString& objectName) const
{
    return first([&](QQuickItem* item) { return item->objectName() == objectName; }, "no item " + objectName);
}

ItemFinder::Found ItemFinder::first(const std::function<bool(QQuickItem*)>& matches, const QString& none) const
{
    Found best;
    best.why = none;
    bool seen = false;
    // The walk cannot be stopped early, so once a usable item is found the remaining visits return
    // at once.
    forEachItem(window_->contentItem(), [&](QQuickItem* item) {
        if (best.item || !matches(item))
            return;
        Found found = check(item);
        // Report why the most promising candidate failed: a visible one before a hidden one.
        if (found.item || !seen || item->isVisible())
            best = found;
        seen = true;
    });
    return best;
}

bool ItemFinder::reaches(const QQuickItem* grabber, const QQuickItem* target)
{
    if (!grabber)
        return false;
    if (isInside(target, grabber) || isInside(grabber, target))
        return true;
    // A skin's own area beside its label, or a row's area over its buttons; an area of another
    // layer further up (a modal shade) does not count.
    const QQuickItem* top = target->window() ? target->window()->contentItem() : nullptr;
    // Climbs two levels at most and stops at the content item, because everything in the window
    // lies inside that one and any grabber would then count.
    const QQuickItem* near = target->parentItem();
    for (int level = 0; level < 2 && near && near != top; ++level, near = near->parentItem())
        if (isInside(grabber, near))
            return true;
    return false;
}
