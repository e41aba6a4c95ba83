#pragma once
// What the connection asks when it needs credentials. The window that asks is
// a user-interface concern; tests answer through the same interface.
#include <QString>
#include <QStringList>
#include <optional>

namespace tivra::data {

struct LoginRequest
{
    QString userName;    // shown without the login prefix
    QString role;
    QStringList roles;   // choices offered for the role
    QString errorText;   // the server's error of the previous attempt, empty on the first
    int attempt = 1;     // 1-based
    int attempts = 1;
};

struct LoginAnswer
{
    QString userName;  // as typed; the connection adds the prefix
    QString password;
    QString role;
};

class LoginPrompt
{
public:
    virtual ~LoginPrompt() = default;
    // Empty when the user cancelled.
    virtual std::optional<LoginAnswer> ask(const LoginRequest &request) = 0;
};

enum class LoginResult { Connected, Cancelled };

} // namespace tivra::data
