#pragma once
// Names that the import puts into SQL text. Every table, procedure and column
// name goes in as a quoted identifier, so a name can never become SQL.
#include <QString>

namespace tivra::import {

// "NAME" as the engine stores it: an unquoted name in upper case, a name in
// double quotes as written inside them.
QString storedName(const QString &name);
// The name as a quoted identifier, meaning what the name means unquoted.
QString quoteIdentifier(const QString &name);
// A stored name written so that quoteIdentifier gives it back: plain when it is
// a regular upper-case identifier, else in double quotes.
QString identifierFor(const QString &stored);

} // namespace tivra::import
