#pragma once
// The program's side of the data store and the version check: settings
// values, the shared message dialog, the error handler, the crash reporter.
#include "data/schema/UpgradePrompter.h"
#include "data/store/LocalStore.h"

namespace tivra::app {

class ProgramStoreEnvironment : public data::StoreEnvironment
{
public:
    QString dayFilter() const override;
    bool issuesOnly() const override;
    void showMessage(const QString &text) override;
    void confirmationBox(const QString &caption, const QStringList &lines) override;
    void handleError(const data::FbError &error) override;
    void reportFailure(const QString &message) override;
    bool crashReportsShown() const override;
    QString supportName() const override;
    void ownPasswordChanged() override;
};

// The version check's boxes through the shared message dialog.
class ProgramUpgradePrompter : public data::UpgradePrompter
{
public:
    bool confirmStep(const QString &caption, const QStringList &lines) override;
    void showUpgradeError(const QString &caption, const QStringList &lines) override;
    void showConnectionFailure(const QStringList &lines) override;
};

} // namespace tivra::app
