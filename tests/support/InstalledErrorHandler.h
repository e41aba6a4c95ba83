#pragma once
// The program's error handling installed for one test: its boxes go through
// the presenter, and what its rules would do to the program (end it, cancel
// the pending edits) is counted instead of done.
#include "ui/AppException.h"

#include <QString>

namespace tivra::test {

class CountingErrorActions : public tivra::ui::AppErrorActions
{
public:
    void endProgram() override { ++ends; }
    void cancelEdits() override { ++cancels; }
    void defaultCursor() override {}
    void showStatus(const QString &) override {}
    bool capsLockOn() override { return false; }
    int ends = 0;
    int cancels = 0;
};

class InstalledErrorHandler
{
public:
    // logFile: the handler's log (empty: wherever it is set already).
    explicit InstalledErrorHandler(const QString &logFile = {}) : m_logFile(logFile)
    {
        if (!m_logFile.isEmpty())
            tivra::ui::setAppLogFilePath(m_logFile);
        tivra::ui::setAppExceptionHandler(&handler);
    }
    ~InstalledErrorHandler()
    {
        tivra::ui::setAppExceptionHandler(nullptr);
        if (!m_logFile.isEmpty())
            tivra::ui::setAppLogFilePath(QString());
    }
    InstalledErrorHandler(const InstalledErrorHandler &) = delete;
    InstalledErrorHandler &operator=(const InstalledErrorHandler &) = delete;

    CountingErrorActions actions;
    tivra::ui::AppExceptionHandler handler{actions};

private:
    QString m_logFile;
};

} // namespace tivra::test
