#pragma once
// The program's crash reporter: writes an error report with a stack trace
// into the data folder and, as configured, sends it by SMTP or hands it to
// the user's mail client. Fatal signals and std::terminate write a report
// too; such reports are offered for sending at the next start.
#include "app/crash/StackTrace.h"
#include "ui/CrashReporter.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace tivra::app {

struct CrashReport {
    QDateTime time;
    QString message;
    QString exceptionClass;   // empty when unknown
    QStringList stack;        // describeStack lines
    QString stackKind;        // where the stack was taken

    QString text() const;     // the report file's text
};

class TivraCrashReporter : public tivra::ui::CrashReporter {
public:
    TivraCrashReporter();
    ~TivraCrashReporter() override;

    // tivra::ui::CrashReporter
    void configure(const tivra::ui::CrashReportOptions& options) override;
    tivra::ui::CrashReportOptions options() const override { return m_options; }
    // Inside a catch block: the report of the exception being handled (its
    // throw-site stack when recorded); elsewhere the current stack.
    void processError(const QString& message) override;

    // Where reports go; empty: the settings' DataFolder at the time of writing.
    void setReportFolder(const QString& folder) { m_reportFolder = folder; }
    QString reportFolder() const;
    // Who receives the reports; empty: the installation's support address.
    void setRecipient(const QString& address) { m_recipient = address; }
    QString recipient() const;
    // CA file for the SMTP server's certificate; empty: the system's store.
    void setCaFile(const QString& file) { m_caFile = file; }
    void setSmtpTimeouts(int connectMs, int responseSeconds);
    // Starts the mail client; by default QProcess::startDetached (no shell).
    // Returns false when the program could not be started.
    void setLauncher(std::function<bool(const QString& program, const QStringList& args)> launcher)
    {
        m_launcher = std::move(launcher);
    }

    // The report of the exception being handled (or of the current stack).
    CrashReport makeReport(const QString& message) const;
    // Writes the report; returns the file's path. Raises std::runtime_error
    // when the folder cannot be written.
    QString writeReport(const CrashReport& report) const;
    // Sends a written report by the configured sender; raises on failure
    // (MailError for SMTP, std::runtime_error for the mail client).
    // Returns false when the sender is None.
    bool sendReport(const QString& reportFile, const CrashReport& report) const;

    // Reports written by a fatal signal or std::terminate and not yet sent.
    QStringList pendingReports() const;
    // Offers them (send dialog as configured), sends, and marks them done.
    void processPendingReports();

    // Installs the handlers of fatal signals (SIGSEGV, SIGABRT, SIGBUS,
    // SIGFPE, SIGILL) and std::terminate, and records throw sites.
    void installHandlers();

private:
    void refreshSignalTarget() const;
    // False while no account or address is set up (the maker's defaults are
    // empty until an installation sets them): reports then stay on disk.
    bool canSend() const;

    tivra::ui::CrashReportOptions m_options;
    QString m_reportFolder;
    QString m_recipient;
    QString m_caFile;
    int m_connectMs = 20000;
    int m_responseSeconds = 60;
    std::function<bool(const QString&, const QStringList&)> m_launcher;
};

// Creates the program's reporter, installs its handlers, makes it the
// reporter of the error handling and configures it from the settings.
TivraCrashReporter& installCrashReporter();

// File names: "TivraManager-Error-<yyyyMMdd-hhmmss-zzz>.txt" for reports of
// handled errors, "TivraManager-Crash-<seconds>-<pid>.txt" for fatal ones;
// a sent fatal report is renamed with ".sent" appended.
inline constexpr const char* ErrorReportPrefix = "TivraManager-Error-";
inline constexpr const char* CrashReportPrefix = "TivraManager-Crash-";

} // namespace tivra::app
