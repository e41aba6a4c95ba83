/*
 * Asks the server for four attachment information items in one getInfo call and parses the reply
 * buffer. Each reply entry is a tag byte, a two-byte little-endian length and that many data
 * bytes. The loop walks these entries until the end tag, a truncation tag or the end of the
 * buffer.
 */
#include "data/fb/DatabaseInfo.h"

#include "data/fb/Connection.h"
#include "data/fb/FbApi.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <vector>

namespace tivra::data {

namespace {

qint64 vaxInteger(const unsigned char *p, int length)
{
    // Little-endian, whatever the machine.
    qint64 value = 0;
    // Reads at most 8 bytes; the bytes 0x10 0x27 give 16 + 39*256 = 10000.
    for (int i = 0; i < length && i < 8; ++i)
        value |= static_cast<qint64>(p[i]) << (8 * i);
    return value;
}

} // namespace

DatabaseInfo readDatabaseInfo(Connection &connection)
{
    if (!connection.isConnected())
        throw FbError(QStringLiteral("Database not connected"));
    const unsigned char items[] = {isc_info_firebird_version, isc_info_user_names, isc_info_current_memory,
                                   isc_info_max_memory, isc_info_end};
    std::vector<unsigned char> buffer(32768);
    fbapi::call([&] {
        fbapi::Status status;
        connection.attachment()->getInfo(&status, sizeof items, items, static_cast<unsigned>(buffer.size()),
                                         buffer.data());
    });

    DatabaseInfo info;
    const unsigned char *p = buffer.data();
    const unsigned char *end = p + buffer.size();
    // Three bytes are needed for a tag and its length; an entry whose length runs past the buffer
    // stops the parse.
    while (p + 3 <= end && *p != isc_info_end && *p != isc_info_truncated) {
        const unsigned char item = *p++;
        const int length = static_cast<int>(vaxInteger(p, 2));
        p += 2;
        if (p + length > end)
            break;
        switch (item) {
        case isc_info_firebird_version:
            // A count, then each version text with its own length byte.
            if (length >= 2 && info.serverVersion.isEmpty()) {
                const int textLength = p[1];
                if (2 + textLength <= length)
                    info.serverVersion = QString::fromLatin1(reinterpret_cast<const char *>(p + 2), textLength);
            }
            break;
        case isc_info_user_names:
            if (length >= 1) {
                // Each user-names entry holds one name; its length byte is clamped to the bytes
                // the entry really has.
                const int nameLength = qMin<int>(p[0], length - 1);
                info.userNames << QString::fromLatin1(reinterpret_cast<const char *>(p + 1), nameLength);
            }
            break;
        case isc_info_current_memory: info.currentMemory = vaxInteger(p, length); break;
        case isc_info_max_memory: info.maxMemory = vaxInteger(p, length); break;
        default: break;
        }
        p += length;
    }
    return info;
}

} // namespace tivra::data
