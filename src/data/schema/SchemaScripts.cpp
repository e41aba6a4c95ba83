#include "data/schema/SchemaScripts.h"

#include <QFile>
#include <stdexcept>

// Resources of a static library are only linked in when referenced.
static void initSchemaResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(schema);
        return true;
    }();
    (void)done;
}

namespace tivra::data {

namespace {

QString readResource(const QString &name)
{
    initSchemaResources();
    QFile file(QStringLiteral(":/schema/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("schema script missing: " + name.toStdString());
    // The scripts are plain ASCII; Latin-1 keeps any byte as it is.
    return QString::fromLatin1(file.readAll());
}

} // namespace

QString baseSchemaScript()
{
    return readResource(QStringLiteral("base.sql"));
}

QString upgradeStepScript(int step)
{
    if (step < 1 || step > UpgradeStepCount)
        throw std::out_of_range("no upgrade step " + std::to_string(step));
    return readResource(QStringLiteral("step%1.sql").arg(step, 2, 10, QLatin1Char('0')));
}

QString schemaRepairScript()
{
    return readResource(QStringLiteral("repair.sql"));
}

} // namespace tivra::data
