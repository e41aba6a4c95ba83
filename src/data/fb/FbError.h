#pragma once
// The one exception type of the database layer. Its message holds the
// server's text followed by "ISC ERROR CODE:" and the primary error number,
// which is what the application's error rules match on.
#include <QString>
#include <QVector>
#include <stdexcept>

namespace Firebird { class IStatus; }

namespace tivra::data {

class FbError : public std::runtime_error
{
public:
    ~FbError() override = default;
    // Throws a copy of the error as what it is (a kind of FbError stays that
    // kind, where "throw error" would throw the FbError part alone).
    [[noreturn]] virtual void rethrow() const { throw *this; }

    // An error of the layer itself ("Login failed", "Dataset is readonly", ...).
    explicit FbError(const QString &message);
    // An error reported by the engine; codes are the gds codes of the status
    // vector in order, the first being the primary one.
    FbError(const QString &serverText, QVector<long> codes, QString sqlState = {});

    // Builds the exception from a failed Firebird status.
    static FbError fromStatus(const Firebird::IStatus *status);

    const QString &message() const { return m_message; }
    const QString &serverText() const { return m_serverText; }
    // Primary error number, 0 for the layer's own errors.
    long errorCode() const { return m_codes.isEmpty() ? 0 : m_codes.first(); }
    const QVector<long> &errorCodes() const { return m_codes; }
    bool hasCode(long code) const { return m_codes.contains(code); }
    // Another transaction holds or changed the row: the same work goes
    // through once that one has ended, unlike a refusal of the values.
    bool isConflictWithOtherWork() const;
    const QString &sqlState() const { return m_sqlState; }

private:
    QString m_message;
    QString m_serverText;
    QVector<long> m_codes;
    QString m_sqlState;
};

// Engine error numbers the program reacts to.
namespace isc {
constexpr long lock_conflict = 335544345;      // lock conflict on no wait transaction
constexpr long deadlock = 335544336;
constexpr long update_conflict = 335544451;    // update conflicts with concurrent update
constexpr long read_conflict = 335545096;      // read conflicts with concurrent update
constexpr long no_priv = 335544352;            // no permission for ... access
constexpr long login = 335544472;              // user name and password are not defined
constexpr long unique_key_violation = 335544665;
constexpr long foreign_key = 335544466;
constexpr long io_error = 335544344;
constexpr long network_error = 335544721;
constexpr long conflict = 335544343;  // unused by the engine itself; kept for completeness
} // namespace isc

} // namespace tivra::data
