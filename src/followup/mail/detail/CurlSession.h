#pragma once
// One libcurl easy handle: the connection it keeps open between transfers,
// the options both clients share, and the protocol trace that feeds the
// traffic log (masked), the status texts and the refused-recipient reports.
#include "followup/mail/MailConnection.h"

#include <curl/curl.h>

#include <QString>
#include <functional>

namespace tivra::followup::detail {

class CurlSession {
public:
    CurlSession();
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    CURL* handle() const { return m_curl; }
    // Options of the connection, the URL path and the trace receivers.
    void setup(const MailConnection& conn, const char* client, const QString& scheme,
               const QString& path, const MailStatusHandler& onStatus);
    // Runs one transfer; returns the error text, empty on success.
    QString perform();

    std::function<void(const QString& address, int code, const QString& text)> onFailedRecipient;
    qint64 dataBytesSent() const { return m_dataBytes; }
    // The session's own fault text for a connection that was refused a
    // feature it needs (e.g. no TLS where TLS is required).
    void note(const QString& text);

private:
    static int debugCallback(CURL*, curl_infotype type, char* data, size_t size, void* self);
    void trace(curl_infotype type, const QByteArray& data);
    void traceLine(char direction, QString line);
    QString mask(QString line) const;

    CURL* m_curl = nullptr;
    char m_errbuf[CURL_ERROR_SIZE] = {};
    const char* m_client = "";
    MailTrafficLog* m_log = nullptr;
    MailStatusHandler m_onStatus;
    QString m_password;
    bool m_inAuth = false;
    QString m_pendingRcpt;
    QString m_lastErrorReply;
    qint64 m_dataBytes = 0;
};

} // namespace tivra::followup::detail
