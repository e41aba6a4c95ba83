#pragma once
// Whole-blob reads and writes through the engine's segment interface.
#include <QByteArray>

#include <firebird/Interface.h>

namespace tivra::data::blob {

QByteArray read(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction, ISC_QUAD id);
ISC_QUAD write(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction, const QByteArray &data);

} // namespace tivra::data::blob
