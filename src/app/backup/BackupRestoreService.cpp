#include "app/backup/BackupRestoreService.h"

#include "app/backup/BackupNames.h"
#include "data/fb/BackupService.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/GbakRunner.h"
#include "data/fb/RestoreService.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "data/store/DatabaseFileLock.h"
#include "settings/vexoConst.h"
#include "ui/MessageDialog.h"
#include "ui/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace tivra::app {

namespace st = settings;

namespace {

QString S(const char *text) { return QString::fromLatin1(text); }

void errorBox(const QString &caption, const QStringList &lines, const QString &button = S("OK"))
{
    ui::ExecuteMessageDlg(caption, {button}, ui::mbOK, ui::mtError, lines);
}

QString messageOf(const std::exception &e)
{
    if (const auto *fb = dynamic_cast<const data::FbError *>(&e))
        return fb->message();
    return QString::fromLocal8Bit(e.what());
}

// One file through a streamed routine into another. The target is written
// beside its name and renamed only once whole, so a file of that name is
// always a complete one; a target not written whole is removed (QSaveFile
// drops it). Returns why it failed, empty when it did not.
QString streamFile(const QString &from, const QString &to, void (*pass)(QIODevice &, QIODevice &))
{
    QFile source(from);
    QSaveFile target(to);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    // Unbuffered: every write reaches the file at once and a full disk fails
    // that write with the system's words. A buffered tail is written only
    // while the file is closed, where QSaveFile loses the failure and takes
    // a truncated file for a whole one.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return target.errorString();
    try {
        pass(source, target);
    } catch (const std::exception &e) {
        return messageOf(e);
    }
    // Network file systems and the page cache report a lost write only here.
    if (::fsync(target.handle()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return target.commit() ? QString() : target.errorString();
}

// Lines added to the end of an existing log, in the system's 8-bit code page
// as the whole log; a short write is taken back so the log does not end on
// half a line. False when they could not be added.
bool appendToLog(const QString &file, const QStringList &lines)
{
    QFile log(file);
    if (!QFileInfo(file).isFile() || !log.open(QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const qint64 size = log.size();
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLocal8Bit() + '\n';
    if (log.write(bytes) == bytes.size())
        return true;
    log.resize(size);
    return false;
}

bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Reads the club row of a restored file before it may replace anything: a
// backup of some other database restores without complaint but is no club
// database. Returns why it is not one, empty when it is.
QString clubDatabaseFault(const QString &path)
{
    try {
        data::Connection c;
        c.setProtocol(data::Connection::Protocol::Local);
        c.setDatabasePath(path);
        c.setUserName(st::OwnerUser);
        c.connect();
        QString fault;
        {
            data::Transaction tx(c);
            data::Statement club(tx, S("SELECT CUSTID FROM CUSTID WHERE ID = 1"));
            if (!club.selectOne())
                fault = S("the backup holds no club settings");
            data::Statement version(tx, S("SELECT DBVERSION FROM CUSTID WHERE ID = 1"));
            if (fault.isEmpty() && !version.selectOne())
                fault = S("the backup holds no database version");
            tx.commit();
        }
        c.disconnect();
        return fault;
    } catch (const std::exception &e) {
        return messageOf(e);
    }
}

} // namespace

BackupRoute chooseBackupRoute(const DatabaseSite &site, const QString &gbakProgram)
{
    return site.tcpIp && !gbakProgram.isEmpty() ? BackupRoute::Gbak : BackupRoute::Services;
}

BackupRestoreService::BackupRestoreService(Environment environment, VerboseLog &log, FileChooser &files)
    : m_env(std::move(environment)), m_log(log), m_files(files)
{
}

BackupRestoreService::RunScope::RunScope(BackupRestoreService &service) : m_service(service)
{
    m_service.m_running = true;
}

BackupRestoreService::RunScope::~RunScope()
{
    m_service.m_running = false;
    m_service.hourglass(false);
}

void BackupRestoreService::hourglass(bool on) const
{
    if (m_env.hourglass)
        m_env.hourglass(on);
}

void BackupRestoreService::status(const QString &text) const
{
    if (m_env.status)
        m_env.status(text);
}

// ---------------------------------------------------------------- backup

BackupRestoreService::BackupResult BackupRestoreService::backup()
{
    BackupResult result;
    if (m_running)
        return result;
    const RunScope run(*this);

    if (m_env.save)
        m_env.save();
    const DatabaseSite site = m_env.site ? m_env.site() : DatabaseSite{};
    const QString gbak = site.tcpIp && m_env.findGbak ? m_env.findGbak() : QString();
    result.route = chooseBackupRoute(site, gbak);
    const BackupFileNames names =
        backupFileNames(st::ExportFolder, st::CustomerId, m_env.clock ? m_env.clock() : QDateTime::currentDateTime());
    result.backupFile = names.backup;
    result.compressedFile = names.compressed;

    if (result.route == BackupRoute::Gbak) {
        if (!backupThroughGbak(result, site, gbak))
            return result;
        status(S("Backup complete.. Emailing"));
        hourglass(true);
        if (!CompressBackup(result.backupFile, result.compressedFile)) {
            status(S("Backup not compressed - not emailed"));
            return result;
        }
        QFile::remove(result.backupFile);
        mailStep(result);
        hourglass(false);
        status(result.mail == BackupMailOutcome::Sent        ? S("Email sent")
               : result.mail == BackupMailOutcome::NoMailbox ? S("Backup complete - no support mailbox, not emailed")
                                                             : S("Email not sent"));
        result.outcome = Outcome::Done;
        return result;
    }

    result.logFile = names.log;
    if (!backupThroughServices(result, site))
        return result;
    status(S("Backup complete"));
    const QString compressing = S("Compressing backup....");
    m_log.add(compressing);
    // Written before the failure's box, so that the box can say when the log
    // could not be.
    const auto logFailure = [&]() -> QString {
        const QString failure =
            S("Backup not compressed....it has not been emailed, the backup file stays in the export folder");
        m_log.add(failure);
        // The log saved at "Backup complete..." must not end on a success:
        // the lines since are added to it, as a full disk may not take a
        // second copy of the whole log. One that could not be saved then is
        // saved whole now, never begun with these last lines.
        if (result.logWritten) {
            result.logWritten = appendToLog(result.logFile, {compressing, failure});
        } else {
            result.logFault = m_log.writeLog(result.logFile);
            result.logWritten = result.logFault.isEmpty();
        }
        return result.logWritten ? QString() : S("The backup log could not be written: ") + result.logFile;
    };
    if (!CompressBackup(result.backupFile, result.compressedFile, logFailure)) {
        status(S("Backup not compressed - not emailed"));
        return result;
    }
    QFile::remove(result.backupFile);
    m_log.add(S("Emailing backup....please wait"));
    mailStep(result);
    switch (result.mail) {
    case BackupMailOutcome::Sent:
        m_log.add(S("Email sent....you may close this window"));
        break;
    case BackupMailOutcome::NoMailbox:
        m_log.add(S("No support mailbox set....backup not emailed, it stays in the export folder"));
        status(S("Backup complete - no support mailbox, not emailed"));
        break;
    case BackupMailOutcome::NotSent:
        m_log.add(S("Email not sent....the backup stays in the export folder"));
        status(S("Email not sent"));
        break;
    }
    hourglass(false);
    result.outcome = Outcome::Done;
    // A log the disk did not take at "Backup complete..." is saved now, whole
    // and with every line since: the backup's own room is free again. When
    // it cannot be saved now either, the run ends saying so.
    if (!result.logWritten) {
        result.logFault = m_log.writeLog(result.logFile);
        result.logWritten = result.logFault.isEmpty();
        if (!result.logWritten) {
            m_log.add(S("The backup log could not be written: ") + result.logFile);
            errorBox(S("Backup Log Not Saved"), {S("The backup is complete, but its log could not be written:"),
                                                 result.logFile, result.logFault});
        }
    }
    return result;
}

bool BackupRestoreService::backupThroughGbak(BackupResult &result, const DatabaseSite &site, const QString &program)
{
    data::GbakRunner runner;
    runner.setProgram(program);
    // The owner's password reaches gbak through its environment only.
    const data::GbakRunner::Result run = runner.backup(
        site.server, site.databasePath, result.backupFile, st::OwnerUser, st::OwnerPassword,
        [this](const QStringList &) {
            if (m_env.processEvents)
                m_env.processEvents();
            return true;
        });
    if (!run.started) {
        ui::ShowMessage(run.errorText);
        return false;
    }
    if (!run.succeeded()) {
        QStringList lines{S("Error backing up.."), S("increase timeout to reveal error and try again.")};
        if (!run.errorText.isEmpty())
            lines << run.errorText;
        lines << run.output;
        ui::ShowMessage(lines.join(QLatin1Char('\n')));
        return false;
    }
    return true;
}

bool BackupRestoreService::backupThroughServices(BackupResult &result, const DatabaseSite &site)
{
    m_log.open(S("Backup Database"));
    data::BackupService service;
    // Over TCP/IP the server's own service writes the file: the embedded
    // engine cannot open a database the server holds.
    service.setProtocol(site.tcpIp ? data::ServiceProtocol::TcpIp : data::ServiceProtocol::Local);
    if (site.tcpIp)
        service.setServerName(site.server);
    service.setUserName(st::OwnerUser);
    service.setPassword(st::OwnerPassword);
    service.setVerbose(true);
    service.setOptions(0);
    service.setDatabaseName(site.databasePath);
    service.setBackupFiles({result.backupFile});

    const QString fault = readServiceLog(service, [&service] { service.start(); });
    if (!fault.isEmpty()) {
        m_log.add(S("Backup failed - ") + fault);
        QStringList lines{S("The backup could not be written:"), result.backupFile, fault};
        if (site.tcpIp)
            lines << S("The database server writes this file: it must be able to write the export folder.");
        errorBox(S("Backup Failed"), lines);
        return false;
    }
    m_log.add(S("Backup file - ") + result.backupFile);
    m_log.add(S("Backup complete..."));
    // A log the disk does not take now does not stop the backup; the run
    // saves it again at its end.
    result.logFault = m_log.writeLog(result.logFile);
    result.logWritten = result.logFault.isEmpty();
    return true;
}

QString BackupRestoreService::readServiceLog(data::ServiceConnection &service, const std::function<void()> &start)
{
    QString fault;
    m_log.setRunning(true);
    try {
        service.activate();
        hourglass(true);
        start();
        QString line;
        for (;;) {
            // The window stays alive between the lines; only these two
            // commands and closing wait for the run.
            if (m_env.processEvents)
                m_env.processEvents();
            hourglass(true);
            if (!service.readLine(line))
                break;
            m_log.add(line);
        }
    } catch (const std::exception &e) {
        fault = messageOf(e);
    }
    service.deactivate();
    m_log.setRunning(false);
    hourglass(false);
    return fault;
}

void BackupRestoreService::mailStep(BackupResult &result)
{
    const BackupMailSettings mail = m_env.mail ? m_env.mail() : BackupMailSettings{};
    result.mail = sendBackupMail(mail, result.compressedFile, [this](bool on) { hourglass(on); });
    hourglass(false);
}

bool BackupRestoreService::CompressBackup(const QString &backupFile, const QString &compressedFile,
                                          const std::function<QString()> &beforeBox)
{
    const auto fail = [&](const QString &caption, QStringList lines) {
        if (beforeBox)
            if (const QString more = beforeBox(); !more.isEmpty())
                lines << more;
        errorBox(caption, lines);
        return false;
    };
    hourglass(true);
    if (!QFileInfo(backupFile).isFile()) {
        hourglass(false);
        return fail(S("Backup Missing"), {S("Backup is missing or path is invalid:"), backupFile});
    }
    hourglass(false);
    if (st::ExportFolder.isEmpty() || !QDir(st::ExportFolder).exists())
        return fail(S("Directory Missing"),
                    {S("Export Directory is invalid:"), st::ExportFolder, S("Please correct and try again.")});
    hourglass(true);
    const QString target = pathInFolder(st::ExportFolder, QFileInfo(compressedFile).fileName());
    const QString fault = streamFile(backupFile, target, ui::CompressStream);
    hourglass(false);
    if (!fault.isEmpty())
        return fail(S("Compression Failed"), {S("The backup could not be compressed:"), target, fault});
    return true;
}

// ---------------------------------------------------------------- restore

BackupRestoreService::Inflated BackupRestoreService::DecompressBackup(const QString &compressedFile,
                                                                      const QString &backupFile)
{
    hourglass(true);
    if (QFileInfo::exists(backupFile)) {
        hourglass(false);
        errorBox(S("Backup exists"), {S("Backup already exists, existing backup will be used."), backupFile});
        return Inflated::Existing;
    }
    hourglass(false);
    if (st::DataFolder.isEmpty() || !QDir(st::DataFolder).exists()) {
        errorBox(S("Directory Missing"),
                 {S("Data Directory is invalid:"), st::DataFolder, S("Please correct and try again.")});
        return Inflated::Failed;
    }
    hourglass(true);
    // An empty stream would inflate to an empty backup without complaint.
    const QString fault = QFileInfo(compressedFile).size() == 0 && QFileInfo(compressedFile).isFile()
                              ? S("the file is empty")
                              : streamFile(compressedFile, backupFile, ui::DecompressStream);
    hourglass(false);
    if (!fault.isEmpty()) {
        errorBox(S("Backup Damaged"), {S("The compressed backup cannot be read:"), compressedFile, fault});
        return Inflated::Failed;
    }
    return Inflated::Written;
}

BackupRestoreService::RestoreResult BackupRestoreService::restore()
{
    RestoreResult result;
    if (m_running)
        return result;
    const QString zip = m_files.chooseOpenFile(st::ExportFolder, S("Backup File|*.zip"), S("zip"));
    if (zip.isEmpty())
        return result;
    const RunScope run(*this);
    result.outcome = Outcome::Failed;

    const RestoreFileNames names = restoreFileNames(st::DataFolder, st::ExportFolder, zip);
    const QString &restored = names.restored;
    const DatabaseSite site = m_env.site ? m_env.site() : DatabaseSite{};
    // Linux lets an open file be deleted or renamed over; the database in
    // use, or one another program holds, must never be.
    const auto untouchable = [&] {
        return QFileInfo::exists(restored)
               && ((!site.tcpIp && sameFile(restored, site.databasePath)) || !data::databaseFileFree(restored));
    };
    if (untouchable()) {
        errorBox(S("Database already exists"), {S("Restored database already exists, process halted.")}, S("Ok"));
        return result;
    }

    const Inflated inflated = DecompressBackup(zip, names.inflated);
    if (inflated == Inflated::Failed)
        return result;
    const auto dropInflated = [&] {
        if (inflated == Inflated::Written)
            QFile::remove(names.inflated);
    };

    m_log.open(S("Restore Database"));
    // Restored under a name of its own first; the restored name is taken
    // only once the new file has proven to be a club database.
    const QString fresh = pathInFolder(st::DataFolder, S(".") + QFileInfo(restored).completeBaseName() + S("-")
                                                           + QUuid::createUuid().toString(QUuid::Id128).left(12)
                                                           + S(".restoring.fdb"));
    QString fault;
    {
        data::RestoreService service;
        service.setProtocol(data::ServiceProtocol::Local);
        service.setUserName(st::OwnerUser);
        service.setPassword(st::OwnerPassword);
        service.setVerbose(true);
        service.setReplace(false);
        service.setBackupFiles({names.inflated});
        service.setDatabaseNames({fresh});
        fault = readServiceLog(service, [&service] { service.start(); });
    }
    if (fault.isEmpty())
        fault = clubDatabaseFault(fresh);
    if (fault.isEmpty() && untouchable())
        fault = S("Restored database already exists, process halted.");
    if (fault.isEmpty()) {
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(fresh).toStdString(), QFile::encodeName(restored).toStdString(),
                                ec);
        if (ec)
            fault = QString::fromLocal8Bit(ec.message().c_str());
    }
    if (!fault.isEmpty()) {
        QFile::remove(fresh);
        dropInflated();
        m_log.add(S("Restore failed - ") + fault);
        errorBox(S("Restore Failed"), {S("The backup could not be restored:"), zip, fault});
        return result;
    }

    m_log.add(S("Restore file - ") + restored);
    m_log.add(S("Restore complete..."));
    QFile::remove(names.log);
    m_log.writeLog(names.log);
    QFile::remove(names.inflated);
    m_log.add(S("You may close this window..."));
    st::DBPath = restored;
    result.restored = restored;
    result.outcome = Outcome::Done;
    status(S("Restore complete"));

    const int answer = ui::ExecuteMessageDlg(S("Switch to restored Database"), {S("Ok"), S("Cancel")},
                                             ui::mbOK | ui::mbCancel, ui::mtConfirmation,
                                             {S("Do you wish to open the restored database?")});
    if (answer != ui::mrOk)
        return result;
    if (m_env.switchTo) {
        m_env.switchTo(restored);
        result.switched = true;
    }
    return result;
}

} // namespace tivra::app
