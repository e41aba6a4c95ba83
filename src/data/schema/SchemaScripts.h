#pragma once
// The schema scripts the program carries: the base schema of a new database
// and the upgrade steps that bring any older schema to the current version.
#include <QString>

namespace tivra::data {

// Version a database reports in CUSTID.DBVERSION once every step has run.
inline constexpr int CurrentSchemaVersion = 12;
inline constexpr int UpgradeStepCount = 12;

QString baseSchemaScript();
// Step 1 .. UpgradeStepCount; throws std::out_of_range for any other number.
QString upgradeStepScript(int step);

} // namespace tivra::data
