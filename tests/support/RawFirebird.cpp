/*
 * Opens Firebird attachments straight through the engine's own C++ interfaces, with no use of the
 * program's data layer, to create, fill, read, attach to and drop test databases. Each public
 * function opens an attachment with open(), works on it, and detaches again on success or on any
 * exception. guarded() wraps each body so that Firebird's own exceptions come out as
 * data::FbError. Every call makes its own Status, which ThrowStatusWrapper turns into a thrown
 * FbException on any failure, so no return code is checked by hand.
 */
#include "support/RawFirebird.h"

#include "data/fb/FbError.h"

#include <firebird/Interface.h>

#include <memory>

using namespace Firebird;

namespace tivra::test {

namespace {

// The master interface is fetched on each call instead of being kept in a global.
IMaster *master() { return fb_get_master_interface(); }

// A throwing status whose underlying IStatus is disposed when the wrapper goes out of scope.
struct Status : ThrowStatusWrapper
{
    Status() : ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { status->dispose(); }
};

// decltype(auto) keeps the lambda's own return type, so rawQueryText gets its QString back and the
// void callers get void.
template <class F>
decltype(auto) guarded(F &&f)
{
    try {
        return f();
    } catch (const FbException &e) {
        // The status is taken from the caught exception, because the Status object that raised it
        // may already be destroyed by the time the handler runs.
        throw data::FbError::fromStatus(e.getStatus());
    }
}

// Builds a database parameter block and either creates or attaches. The unique_ptr guards dispose
// of the builder and release the dispatcher on every exit, including a throw from insertString or
// from the provider.
IAttachment *open(const RawTarget &target, bool create)
{
    Status st;
    IXpbBuilder *dpb = master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    std::unique_ptr<IXpbBuilder, void (*)(IXpbBuilder *)> guard(dpb, [](IXpbBuilder *b) { b->dispose(); });
    // Names and passwords go through Latin-1, the same charset the connection asks for below.
    dpb->insertString(&st, isc_dpb_user_name, target.user.toLatin1().constData());
    // An empty password is left out of the block altogether, not sent as an empty string.
    if (!target.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, target.password.toLatin1().constData());
    if (target.embedded())
        dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
    // Page size, dialect and default charset only matter when the file is made, so an attach
    // leaves them out.
    if (create) {
        dpb->insertInt(&st, isc_dpb_page_size, 8192);
        dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
        dpb->insertString(&st, isc_dpb_set_db_charset, "ISO8859_1");
    }
    // The client charset is set on both paths, so text reaches the database as ISO8859_1.
    dpb->insertString(&st, isc_dpb_lc_ctype, "ISO8859_1");
    IProvider *provider = master()->getDispatcher();
    std::unique_ptr<IProvider, void (*)(IProvider *)> pguard(provider, [](IProvider *p) { p->release(); });
    // The database path uses the local 8-bit encoding, as a file name would; the SQL text
    // elsewhere uses Latin-1.
    const QByteArray name = target.database.toLocal8Bit();
    return create ? provider->createDatabase(&st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st))
                  : provider->attachDatabase(&st, name.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
}

// Each statement runs in a transaction of its own that commits at once, so later statements see
// the effects of earlier ones, DDL included.
void runAll(IAttachment *att, const QStringList &statements)
{
    Status st;
    for (const QString &sql : statements) {
        ITransaction *tra = att->startTransaction(&st, 0, nullptr);
        const QByteArray text = sql.toLatin1();
        // The 3 is the SQL dialect. No input or output messages are passed, because these
        // statements take no parameters and return no rows.
        att->execute(&st, tra, 0, text.constData(), 3, nullptr, nullptr, nullptr, nullptr);
        tra->commit(&st);
    }
}

void detach(IAttachment *att)
{
    Status st;
    att->detach(&st);
}

} // namespace

void rawCreateDatabase(const RawTarget &target, const QStringList &statements)
{
    // If a statement fails, the attachment is detached before the error is rethrown, so the file
    // is left closed for a later drop.
    guarded([&] {
        IAttachment *att = open(target, true);
        try {
            runAll(att, statements);
        } catch (...) {
            detach(att);
            throw;
        }
        detach(att);
    });
}

void rawExecute(const RawTarget &target, const QStringList &statements)
{
    guarded([&] {
        IAttachment *att = open(target, false);
        try {
            runAll(att, statements);
        } catch (...) {
            detach(att);
            throw;
        }
        detach(att);
    });
}

// Reads the first column of the first row only; any further rows are never fetched.
QString rawQueryText(const RawTarget &target, const QString &select)
{
    return guarded([&] {
        IAttachment *att = open(target, false);
        QString result;
        try {
            Status st;
            // A one-field output message: a nullable VARCHAR(1000) in charset 21. The server
            // converts the selected column to it, so numbers and dates arrive as text.
            IMetadataBuilder *mb = master()->getMetadataBuilder(&st, 1);
            // SQL_VARYING + 1 is the nullable form of the type, which gives the field a null
            // indicator.
            mb->setType(&st, 0, SQL_VARYING + 1);
            mb->setLength(&st, 0, 1000);
            mb->setCharSet(&st, 0, 21);  // ISO8859_1
            IMessageMetadata *meta = mb->getMetadata(&st);
            // The builder can be released once the metadata has been taken from it.
            mb->release();
            ITransaction *tra = att->startTransaction(&st, 0, nullptr);
            const QByteArray text = select.toLatin1();
            IResultSet *rs = att->openCursor(&st, tra, 0, text.constData(), 3, nullptr, nullptr, meta, nullptr, 0);
            // The buffer is zero-filled and sized to the whole message, both the data and the null
            // indicator.
            QByteArray buffer(int(meta->getMessageLength(&st)), '\0');
            if (rs->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
                // A non-zero null flag leaves the result empty, the same as when there is no row.
                const auto *nullFlag = reinterpret_cast<const short *>(buffer.constData() + meta->getNullOffset(&st, 0));
                if (!*nullFlag) {
                    const char *p = buffer.constData() + meta->getOffset(&st, 0);
                    // A VARCHAR value in the message begins with a 2-byte length followed by the
                    // bytes. For 'abc' the length is 3 and the text starts at p + 2.
                    const auto len = *reinterpret_cast<const unsigned short *>(p);
                    result = QString::fromLatin1(p + 2, len);
                }
            }
            rs->close(&st);
            tra->commit(&st);
            meta->release();
        } catch (...) {
            detach(att);
            throw;
        }
        detach(att);
        return result;
    });
}

// A refused login throws from open() inside guarded, so the caller sees an FbError. A successful
// login detaches straight away.
void rawAttach(const RawTarget &target)
{
    guarded([&] { detach(open(target, false)); });
}

// Every failure is swallowed, a missing file included, so a drop during clean-up never throws.
void rawDropDatabase(const RawTarget &target) noexcept
{
    try {
        Status st;
        IAttachment *att = open(target, false);
        // The drop ends the attachment, so no detach follows it.
        att->dropDatabase(&st);
    } catch (...) {
    }
}

} // namespace tivra::test
