/*
 * Reads or writes a whole Firebird blob in memory, segment by segment, inside fbapi::call. If a
 * call throws, the blob interface is released before the exception goes on.
 */
#include "data/fb/Blob.h"

#include "data/fb/FbApi.h"

namespace tivra::data::blob {

QByteArray read(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction, ISC_QUAD id)
{
    return fbapi::call([&] {
        fbapi::Status st;
        Firebird::IBlob *b = attachment->openBlob(&st, transaction, &id, 0, nullptr);
        QByteArray out;
        char segment[32768];
        try {
            for (;;) {
                unsigned got = 0;
                // Reading continues while the result is OK or SEGMENT, where SEGMENT means a piece
                // that filled the buffer. Any other result ends the loop.
                const int rc = b->getSegment(&st, sizeof segment, segment, &got);
                if (rc == Firebird::IStatus::RESULT_OK || rc == Firebird::IStatus::RESULT_SEGMENT)
                    out.append(segment, int(got));
                else
                    break;
            }
            // On success close ends the blob. release is called only on the exception path.
            b->close(&st);
        } catch (...) {
            b->release();
            throw;
        }
        return out;
    });
}

ISC_QUAD write(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction, const QByteArray &data)
{
    return fbapi::call([&] {
        fbapi::Status st;
        // createBlob fills the id. It is returned so that the caller can store it in a column.
        ISC_QUAD id{};
        Firebird::IBlob *b = attachment->createBlob(&st, transaction, &id, 0, nullptr);
        try {
            constexpr qsizetype chunk = 32767;
            // The data goes in pieces of at most 32767 bytes: 70000 bytes go as 32767, 32767 and
            // 2466. Empty data puts no segment and gives an empty blob.
            for (qsizetype pos = 0; pos < data.size(); pos += chunk) {
                const qsizetype len = qMin(chunk, data.size() - pos);
                b->putSegment(&st, unsigned(len), data.constData() + pos);
            }
            b->close(&st);
        } catch (...) {
            b->release();
            throw;
        }
        return id;
    });
}

} // namespace tivra::data::blob
