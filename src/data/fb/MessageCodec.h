#pragma once
// Conversion between the engine's message buffers and Values.
#include "data/fb/Row.h"

#include <QByteArray>

#include <firebird/Interface.h>

namespace tivra::data::codec {

Columns describeColumns(Firebird::IMessageMetadata *meta);

QVector<Value> decodeRow(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                         Firebird::IMessageMetadata *meta, const unsigned char *buffer);

// An input message whose field types follow the bound values; the engine
// converts them to the parameters' own types.
class InputMessage
{
public:
    InputMessage() = default;
    ~InputMessage();
    InputMessage(const InputMessage &) = delete;
    InputMessage &operator=(const InputMessage &) = delete;

    // `names` name the values in order; a text that cannot be stored is
    // refused (TextRefused) for the parameter of its name.
    void build(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
               Firebird::IMessageMetadata *described, const QVector<Value> &values,
               const QStringList &names = {});

    Firebird::IMessageMetadata *metadata() const { return m_meta; }
    unsigned char *buffer() { return m_buffer.isEmpty() ? nullptr : reinterpret_cast<unsigned char *>(m_buffer.data()); }

private:
    Firebird::IMessageMetadata *m_meta = nullptr;
    QByteArray m_buffer;
};

} // namespace tivra::data::codec
