/*
 * Finds a model column by the name its horizontal header holds under Qt::UserRole + 1, ignoring
 * case; the first match wins, and -1 means none or no model.
 */
#include "app/main/MainDataStore.h"

#include <QAbstractItemModel>

namespace tivra::app {

int modelColumn(const QAbstractItemModel *model, const QString &name)
{
    if (!model)
        return -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QVariant n = model->headerData(c, Qt::Horizontal, Qt::UserRole + 1);
        if (n.isValid() && n.toString().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

} // namespace tivra::app
