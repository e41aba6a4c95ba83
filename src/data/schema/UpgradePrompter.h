#pragma once
// The boxes of the schema version check. The program answers them with its
// message dialogs; tests answer them directly.
#include <QString>
#include <QStringList>

namespace tivra::data {

class UpgradePrompter
{
public:
    virtual ~UpgradePrompter() = default;
    // One upgrade step: error type, buttons "Yes" and "Cancel". True for Yes.
    virtual bool confirmStep(const QString &caption, const QStringList &lines) = 0;
    // A step failed: error type, one button "Cancel".
    virtual void showUpgradeError(const QString &caption, const QStringList &lines) = 0;
    // The owner connection could not be made: the platform's standard box.
    virtual void showConnectionFailure(const QStringList &lines) = 0;
};

} // namespace tivra::data
