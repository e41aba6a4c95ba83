#include "data/fb/ServiceConnection.h"

#include "data/fb/FbError.h"
#include "data/fb/WindowsText.h"

#include <QStringDecoder>

#include <memory>

#include <firebird/Interface.h>

namespace tivra::data {

namespace {

Firebird::IMaster *master() { return Firebird::fb_get_master_interface(); }

// A status that owns its IStatus and turns a failure into FbError.
class Status : public Firebird::CheckStatusWrapper
{
public:
    Status() : Firebird::CheckStatusWrapper(master()->getStatus()) {}
    ~Status() { status->dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    bool failed() const { return (getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    FbError error() const { return FbError::fromStatus(status); }
    void check() const
    {
        if (failed())
            throw error();
    }
};

// A builder failure is a programming fault in the block, not a server answer.
void checkBuilder(const Status &st) { st.check(); }

int readLength(const QByteArray &buf, int pos)
{
    if (pos + 2 > buf.size())
        return -1;
    return static_cast<unsigned char>(buf[pos]) | (static_cast<unsigned char>(buf[pos + 1]) << 8);
}

// Service text is UTF-8 on an attachment that asked for it; older or odd
// output (a name of the database's echoed by gbak) is the database's own
// Windows text.
QString decodeOutput(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return fromWindows1252(bytes);
    return text;
}

constexpr int lineBufferSize = 32000;

struct EofAnswer
{
    int length = 0;     // bytes of output in this answer
    bool more = false;  // the action has not ended yet
};

// An answer to isc_info_svc_to_eof. Without a "truncated" or "not ready"
// mark the service manager had seen the action end when it answered.
EofAnswer parseEofAnswer(const QByteArray &buf)
{
    EofAnswer answer;
    int pos = 0;
    while (pos < buf.size() && buf[pos] != char(isc_info_end)) {
        const char item = buf[pos++];
        if (item == char(isc_info_svc_to_eof)) {
            answer.length = readLength(buf, pos);
            if (answer.length < 0 || pos + 2 + answer.length > buf.size())
                throw FbError(QStringLiteral("Malformed service response"));
            pos += 2 + answer.length;
        } else if (item == char(isc_info_truncated) || item == char(isc_info_data_not_ready)
                   || item == char(isc_info_svc_timeout)) {
            answer.more = true;
        } else {
            throw FbError(QStringLiteral("Unexpected service response item %1").arg(int(item)));
        }
    }
    return answer;
}

} // namespace

ServiceConnection::ServiceConnection() = default;

ServiceConnection::~ServiceConnection() { deactivate(); }

QString ServiceConnection::serviceManagerName() const
{
    if (m_protocol == ServiceProtocol::Local)
        return QStringLiteral("service_mgr");
    const QString host = m_server.isEmpty() ? QStringLiteral("localhost") : m_server;
    return host + QStringLiteral(":service_mgr");
}

void ServiceConnection::activate()
{
    if (m_service)
        return;
    Status st;
    Firebird::IXpbBuilder *spb =
        master()->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::SPB_ATTACH, nullptr, 0);
    checkBuilder(st);
    std::unique_ptr<Firebird::IXpbBuilder, void (*)(Firebird::IXpbBuilder *)> guard(
        spb, [](Firebird::IXpbBuilder *b) { b->dispose(); });
    // Each insert clears the status of the one before, so each is checked.
    const QByteArray user = textBytes(m_user);
    const QByteArray password = textBytes(m_password);
    if (!user.isEmpty()) {
        spb->insertString(&st, isc_spb_user_name, user.constData());
        checkBuilder(st);
    }
    if (!password.isEmpty()) {
        spb->insertString(&st, isc_spb_password, password.constData());
        checkBuilder(st);
    }
    const QByteArray role = textBytes(m_role);
    if (!role.isEmpty()) {
        spb->insertString(&st, isc_spb_sql_role_name, role.constData());
        checkBuilder(st);
    }
    // All strings of this attachment and its actions go as UTF-8, so that
    // names and paths do not depend on the process locale.
    spb->insertTag(&st, isc_spb_utf8_filename);
    checkBuilder(st);
    if (m_protocol == ServiceProtocol::Local) {
        // Without this the client library would also try the remote and
        // loopback providers for a local service manager.
        spb->insertString(&st, isc_spb_config, "Providers=Engine12");
    } else if (m_connectTimeout > 0) {
        spb->insertInt(&st, isc_spb_connect_timeout, m_connectTimeout);
    }
    checkBuilder(st);
    const unsigned length = spb->getBufferLength(&st);
    const unsigned char *buffer = spb->getBuffer(&st);
    checkBuilder(st);

    Firebird::IProvider *provider = master()->getDispatcher();
    const QByteArray name = serviceManagerName().toLatin1();
    Firebird::IService *service = provider->attachServiceManager(&st, name.constData(), length, buffer);
    provider->release();
    st.check();
    m_service = service;
    m_atEnd = true;
}

void ServiceConnection::deactivate() noexcept
{
    if (!m_service)
        return;
    Status st;
    m_service->detach(&st);
    if (st.failed())
        m_service->release();
    m_service = nullptr;
    m_atEnd = true;
}

void ServiceConnection::startAction(Firebird::IXpbBuilder *spb)
{
    activate();
    if (!m_atEnd) {
        // The output of an earlier action was left unread; the service
        // manager takes no new action before that one has ended, and its
        // outcome no longer has a reader.
        try {
            waitForEnd();
        } catch (const FbError &) {
        }
    }
    Status st;
    const unsigned length = spb->getBufferLength(&st);
    const unsigned char *buffer = spb->getBuffer(&st);
    checkBuilder(st);
    m_service->start(&st, length, buffer);
    if (st.failed()) {
        const FbError error = st.error();
        settleAfterFailure();
        throw error;
    }
    m_atEnd = false;
}

void ServiceConnection::settleAfterFailure() noexcept
{
    // The service manager hands out an action's error as soon as the action
    // posts it, while the action may still be winding down on the server
    // (gsec lets go of the security database only afterwards). Until it has
    // ended, the next start on this attachment is refused as "Service is
    // currently busy"; reading its output to the end waits for that.
    m_atEnd = true;
    if (!m_service)
        return;
    const unsigned char items[] = {isc_info_svc_to_eof};
    QByteArray buf(lineBufferSize, '\0');
    for (;;) {
        Status st;
        m_service->query(&st, 0, nullptr, sizeof items, items, static_cast<unsigned>(buf.size()),
                         reinterpret_cast<unsigned char *>(buf.data()));
        // A second error has nothing to add to the first one, which is
        // what the caller reports.
        if (st.failed())
            return;
        try {
            if (!parseEofAnswer(buf).more)
                return;
        } catch (const FbError &) {
            return;
        }
    }
}

QByteArray ServiceConnection::query(const QByteArray &send, const QByteArray &receive, int bufferSize)
{
    if (!m_service)
        throw FbError(QStringLiteral("Service is not active"));
    QByteArray buffer(bufferSize, '\0');
    Status st;
    m_service->query(&st, static_cast<unsigned>(send.size()),
                     reinterpret_cast<const unsigned char *>(send.constData()),
                     static_cast<unsigned>(receive.size()),
                     reinterpret_cast<const unsigned char *>(receive.constData()),
                     static_cast<unsigned>(buffer.size()), reinterpret_cast<unsigned char *>(buffer.data()));
    if (st.failed()) {
        // A failed action reports itself here.
        const FbError error = st.error();
        settleAfterFailure();
        throw error;
    }
    return buffer;
}

bool ServiceConnection::readLine(QString &line)
{
    line.clear();
    if (m_atEnd || !m_service)
        return false;
    const QByteArray items(1, char(isc_info_svc_line));
    for (;;) {
        const QByteArray buf = query({}, items, lineBufferSize);
        int pos = 0;
        bool gotLine = false;
        bool notReady = false;
        QByteArray bytes;
        while (pos < buf.size() && buf[pos] != char(isc_info_end)) {
            const char item = buf[pos++];
            if (item == char(isc_info_svc_line)) {
                const int len = readLength(buf, pos);
                if (len < 0 || pos + 2 + len > buf.size())
                    throw FbError(QStringLiteral("Malformed service response"));
                bytes = buf.mid(pos + 2, len);
                pos += 2 + len;
                gotLine = true;
            } else if (item == char(isc_info_truncated)) {
                // The rest of an over-long line follows in the next answer.
                continue;
            } else if (item == char(isc_info_data_not_ready) || item == char(isc_info_svc_timeout)) {
                notReady = true;
            } else {
                throw FbError(QStringLiteral("Unexpected service response item %1").arg(int(item)));
            }
        }
        if (notReady && !gotLine)
            continue;
        if (!gotLine || bytes.isEmpty()) {
            // An empty line is the service manager's end of output.
            m_atEnd = true;
            return false;
        }
        line = decodeOutput(bytes);
        return true;
    }
}

int ServiceConnection::readAllLines(const std::function<void(const QString &)> &onLine)
{
    int count = 0;
    QString line;
    while (readLine(line)) {
        ++count;
        if (onLine)
            onLine(line);
    }
    return count;
}

void ServiceConnection::waitForEnd()
{
    const QByteArray items(1, char(isc_info_svc_to_eof));
    while (!m_atEnd) {
        const EofAnswer answer = parseEofAnswer(query({}, items, lineBufferSize));
        if (answer.length == 0 && !answer.more)
            m_atEnd = true;
    }
}

QByteArray ServiceConnection::textBytes(const QString &text) { return text.toUtf8(); }

QString ServiceConnection::textFromBytes(const QByteArray &bytes) { return decodeOutput(bytes); }

SpbStart::SpbStart(unsigned char action)
{
    Status st;
    m_builder = master()->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::SPB_START, nullptr, 0);
    checkBuilder(st);
    m_builder->insertTag(&st, action);
    if (st.failed()) {
        m_builder->dispose();
        st.check();
    }
}

SpbStart::~SpbStart() { m_builder->dispose(); }

void SpbStart::addString(unsigned char tag, const QByteArray &value)
{
    Status st;
    m_builder->insertBytes(&st, tag, value.constData(), static_cast<unsigned>(value.size()));
    checkBuilder(st);
}

void SpbStart::addInt(unsigned char tag, int value)
{
    Status st;
    m_builder->insertInt(&st, tag, value);
    checkBuilder(st);
}

void SpbStart::addTag(unsigned char tag)
{
    Status st;
    m_builder->insertTag(&st, tag);
    checkBuilder(st);
}

} // namespace tivra::data
