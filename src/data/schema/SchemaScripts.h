#pragma once
// The schema scripts the program carries: the base schema of a new database
// and the upgrade steps that bring any older schema to the current version.
// The steps stay as clubs' databases went through them; a mended object of
// the current version goes into the repair script, which reaches databases
// already at that version too.
#include <QString>

namespace tivra::data {

// Version a database reports in CUSTID.DBVERSION once every step has run.
inline constexpr int CurrentSchemaVersion = 12;
inline constexpr int UpgradeStepCount = 12;
// Level of the repairs of the current version (the sequence SCHEMAREPAIR)
// that the repair script brings; a database below it gets the script.
inline constexpr int SchemaRepairLevel = 4;

QString baseSchemaScript();
// Step 1 .. UpgradeStepCount; throws std::out_of_range for any other number.
QString upgradeStepScript(int step);
// Mends the objects of the current version in place; DBVERSION stays.
QString schemaRepairScript();

} // namespace tivra::data
