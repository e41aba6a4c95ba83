/*
 * Lists and changes users of the security database through ServiceConnection. Each operation
 * builds an SpbStart block, starts the action and waits for it to end. For a listing, the
 * isc_info_svc_get_users answers are gathered into one byte run before parseUsers splits it into
 * SecurityUser records. Every user name passes through userNameBytes, which encodes it and refuses
 * one over 31 bytes before anything is sent.
 */
#include "data/fb/SecurityService.h"

#include "data/fb/FbError.h"

#include <firebird/Interface.h>

namespace tivra::data {

namespace {

// Receive buffer for each users query; a longer list comes in more answers.
constexpr int usersBufferSize = 32000;

// Little-endian 16 bits: bytes 0x05 0x00 give 5. Callers check that both bytes exist.
int readWord(const QByteArray &buf, int pos)
{
    return static_cast<unsigned char>(buf[pos]) | (static_cast<unsigned char>(buf[pos + 1]) << 8);
}

// Little-endian 32 bits: looping from byte 3 down puts buf[pos+3] highest, so 01 00 00 00 gives 1.
int readInt(const QByteArray &buf, int pos)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(buf[pos + i]);
    return static_cast<int>(v);
}

// Firebird 3 keeps user names to 31 bytes. A longer name must never reach
// the service: the server refuses it on add, but a look-up of one stops the
// whole server on an assertion.
constexpr int maxUserNameBytes = 31;

// The limit counts encoded bytes, not characters: a name of 16 two-byte characters makes 32 bytes
// and is refused.
QByteArray userNameBytes(const QString &userName)
{
    const QByteArray bytes = ServiceConnection::textBytes(userName);
    if (bytes.size() > maxUserNameBytes)
        throw FbError(QStringLiteral("Invalid user name (maximum %1 bytes allowed)").arg(maxUserNameBytes));
    return bytes;
}

[[noreturn]] void malformed() { throw FbError(QStringLiteral("Malformed user list from the security service")); }

// The user list is a run of tagged items; a new user starts at each user name.
QVector<SecurityUser> parseUsers(const QByteArray &data)
{
    QVector<SecurityUser> users;
    int pos = 0;
    while (pos < data.size()) {
        const unsigned char tag = static_cast<unsigned char>(data[pos++]);
        switch (tag) {
        case isc_spb_sec_username:
        case isc_spb_sec_firstname:
        case isc_spb_sec_middlename:
        case isc_spb_sec_lastname:
        // A group name is read past like the other texts but is not stored.
        case isc_spb_sec_groupname: {
            if (pos + 2 > data.size())
                malformed();
            const int len = readWord(data, pos);
            pos += 2;
            // A length that runs past the data means the list was cut short or misread.
            if (pos + len > data.size())
                malformed();
            const QString text = ServiceConnection::textFromBytes(QByteArray(data.constData() + pos, len));
            pos += len;
            if (tag == isc_spb_sec_username) {
                users.append(SecurityUser{});
                users.last().userName = text;
            } else if (users.isEmpty()) {
                malformed();
            } else if (tag == isc_spb_sec_firstname) {
                users.last().firstName = text;
            } else if (tag == isc_spb_sec_middlename) {
                users.last().middleName = text;
            } else if (tag == isc_spb_sec_lastname) {
                users.last().lastName = text;
            }
            break;
        }
        case isc_spb_sec_userid:
        case isc_spb_sec_groupid:
        case isc_spb_sec_admin: {
            // Number items take exactly four bytes and need a current user.
            if (pos + 4 > data.size() || users.isEmpty())
                malformed();
            const int value = readInt(data, pos);
            pos += 4;
            if (tag == isc_spb_sec_userid)
                users.last().userId = value;
            else if (tag == isc_spb_sec_groupid)
                users.last().groupId = value;
            else
                users.last().admin = value != 0;
            break;
        }
        // An unknown tag has no known length, so parsing cannot go on past it.
        default:
            malformed();
        }
    }
    return users;
}

} // namespace

// An empty name asks the service for every user.
QVector<SecurityUser> SecurityService::displayUsers() { return fetchUsers({}); }

std::optional<SecurityUser> SecurityService::displayUser(const QString &userName)
{
    // The name is sent in upper case, the form in which names are stored.
    const QVector<SecurityUser> users = fetchUsers(userName.toUpper());
    if (users.isEmpty())
        return std::nullopt;
    return users.first();
}

QVector<SecurityUser> SecurityService::fetchUsers(const QString &userName)
{
    SpbStart spb(isc_action_svc_display_user_adm);
    if (!userName.isEmpty())
        spb.addString(isc_spb_sec_username, userNameBytes(userName));
    startAction(spb.builder());

    // The list may come in several answers; a user can straddle two of them.
    QByteArray data;
    const QByteArray items(1, char(isc_info_svc_get_users));
    for (;;) {
        // The items list is sent on every query, so each answer goes on from where the last one
        // stopped.
        const QByteArray buf = query({}, items, usersBufferSize);
        int pos = 0;
        int length = 0;
        bool more = false;
        while (pos < buf.size() && buf[pos] != char(isc_info_end)) {
            const char item = buf[pos++];
            if (item == char(isc_info_svc_get_users)) {
                if (pos + 2 > buf.size())
                    malformed();
                // Only the last users item of an answer sets length, and that decides whether to
                // stop below.
                length = readWord(buf, pos);
                pos += 2;
                if (pos + length > buf.size())
                    malformed();
                data.append(buf.constData() + pos, length);
                pos += length;
            } else if (item == char(isc_info_truncated) || item == char(isc_info_data_not_ready)
                       || item == char(isc_info_svc_timeout)) {
                more = true;
            } else {
                malformed();
            }
        }
        // The list has ended when an answer brings no user bytes and has no truncated, not-ready
        // or timeout mark.
        if (length == 0 && !more)
            break;
    }
    // Reading the action to its end leaves the connection ready for the next start.
    waitForEnd();
    QVector<SecurityUser> users = parseUsers(data);
    // Asking for one user must never hand back another.
    if (!userName.isEmpty())
        users.removeIf([&](const SecurityUser &u) { return u.userName.compare(userName, Qt::CaseInsensitive) != 0; });
    return users;
}

void SecurityService::addUser(const SecurityUserChange &user) { writeUser(isc_action_svc_add_user, user); }

void SecurityService::modifyUser(const SecurityUserChange &user) { writeUser(isc_action_svc_modify_user, user); }

void SecurityService::deleteUser(const QString &userName)
{
    // Refused before the service is activated or an action is started.
    if (userName.isEmpty())
        throw FbError(QStringLiteral("No user name given"));
    SpbStart spb(isc_action_svc_delete_user);
    spb.addString(isc_spb_sec_username, userNameBytes(userName));
    startAction(spb.builder());
    waitForEnd();
}

void SecurityService::writeUser(unsigned char action, const SecurityUserChange &user)
{
    if (user.userName.isEmpty())
        throw FbError(QStringLiteral("No user name given"));
    SpbStart spb(action);
    spb.addString(isc_spb_sec_username, userNameBytes(user.userName));
    // Empty texts are left out of the block, so the stored values stay unchanged.
    const auto addText = [&](unsigned char tag, const QString &value) {
        if (!value.isEmpty())
            spb.addString(tag, textBytes(value));
    };
    addText(isc_spb_sec_password, user.password);
    addText(isc_spb_sec_firstname, user.firstName);
    addText(isc_spb_sec_middlename, user.middleName);
    addText(isc_spb_sec_lastname, user.lastName);
    // A group id is sent only when it was given, so 0 can still be sent on purpose.
    if (user.groupId)
        spb.addInt(isc_spb_sec_groupid, *user.groupId);
    startAction(spb.builder());
    // An error that the server reports for the action surfaces as FbError from the queries made
    // while waiting.
    waitForEnd();
}

} // namespace tivra::data
