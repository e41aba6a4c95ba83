/*
 * Searches a rendered page's items: texts collects the Text items' strings in placement order, and
 * find returns the first item with a name.
 */
#include "reports/engine/RenderedReport.h"

namespace tivra::reports {

QStringList RenderedPage::texts() const
{
    QStringList out;
    for (const PageItem &item : items) {
        if (item.kind == ItemKind::Text)
            out << item.text;
    }
    return out;
}

const PageItem *RenderedPage::find(const QString &name) const
{
    for (const PageItem &item : items) {
        if (item.name == name)
            return &item;
    }
    // Null when no item has that name.
    return nullptr;
}

} // namespace tivra::reports
