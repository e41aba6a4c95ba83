/*
 * Decodes the engine's output message buffers into Values and builds input message buffers from
 * Values. describeColumns turns the metadata into a shared Column list. decodeRow reads each field
 * at its metadata offset and checks its null flag. InputMessage::build makes two passes. The first
 * chooses each field's type on a metadata builder according to the bound Value and converts text
 * in advance. The second fills a zeroed buffer laid out by the new metadata. The InputMessage owns
 * the metadata it built and releases it on rebuild and in its destructor.
 */
#include "data/fb/MessageCodec.h"

#include "data/fb/Blob.h"
#include "data/fb/ColumnText.h"
#include "data/fb/FbApi.h"
#include "data/fb/WindowsText.h"

#include <cmath>
#include <cstring>

namespace tivra::data::codec {

namespace {

// Only this character-set id is decoded as UTF-8; every other character set that is not OCTETS is
// decoded as Windows-1252.
constexpr unsigned charsetUtf8 = 4;

QDate toQDate(ISC_DATE d)
{
    unsigned y = 0, m = 0, day = 0;
    fbapi::util()->decodeDate(d, &y, &m, &day);
    return QDate(int(y), int(m), int(day));
}

QTime toQTime(ISC_TIME t)
{
    unsigned h = 0, m = 0, s = 0, frac = 0;
    fbapi::util()->decodeTime(t, &h, &m, &s, &frac);
    // Firebird time fractions are tenths of a millisecond, so dividing by 10 gives milliseconds;
    // for example 12345 becomes 1234 ms and the last digit is lost.
    return QTime(int(h), int(m), int(s), int(frac / 10));
}

ISC_DATE fromQDate(const QDate &d)
{
    return fbapi::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

ISC_TIME fromQTime(const QTime &t)
{
    // Multiplying by 10 turns milliseconds back into Firebird's tenth-millisecond fraction.
    return fbapi::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                     unsigned(t.msec()) * 10);
}

QString decodeText(const char *data, unsigned length, unsigned charSet)
{
    if (charSet == charsetUtf8)
        return QString::fromUtf8(data, int(length));
    return fromWindows1252(data, qsizetype(length));
}

// Example: raw 12345 at scale -2 becomes 123.45 as a double. A scale of zero or above returns the
// raw value unchanged, as a qint64.
Value scaled(qint64 raw, int scale)
{
    if (scale >= 0)
        return Value(raw);
    return Value(double(raw) / std::pow(10.0, -scale));
}

} // namespace

Columns describeColumns(Firebird::IMessageMetadata *meta)
{
    return fbapi::call([&] {
        fbapi::Status st;
        auto cols = std::make_shared<QVector<Column>>();
        // Null metadata gives an empty Column list instead of failing.
        const unsigned n = meta ? meta->getCount(&st) : 0;
        for (unsigned i = 0; i < n; ++i) {
            Column c;
            const char *alias = meta->getAlias(&st, i);
            const char *field = meta->getField(&st, i);
            // Without an alias, or with an empty one, the column is named after its field.
            c.name = fromWindows1252(QByteArray(alias && *alias ? alias : field));
            c.field = fromWindows1252(QByteArray(field));
            c.relation = fromWindows1252(QByteArray(meta->getRelation(&st, i)));
            // Clearing the low bit turns a nullable type code (SQL_VARYING + 1, for example) into
            // the plain SQL_* code that the switch statements compare against.
            c.type = meta->getType(&st, i) & ~1u;
            c.subType = unsigned(meta->getSubType(&st, i));
            c.scale = meta->getScale(&st, i);
            c.length = meta->getLength(&st, i);
            c.charSet = meta->getCharSet(&st, i);
            c.nullable = meta->isNullable(&st, i);
            cols->append(c);
        }
        // The list is shared through Columns, so every row of a result can point at the same
        // description.
        return Columns(cols);
    });
}

QVector<Value> decodeRow(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                         Firebird::IMessageMetadata *meta, const unsigned char *buffer)
{
    fbapi::Status st;
    QVector<Value> values;
    const unsigned n = fbapi::call([&] { return meta->getCount(&st); });
    values.reserve(int(n));
    for (unsigned i = 0; i < n; ++i) {
        unsigned type = 0, offset = 0, nullOffset = 0, length = 0, charSet = 0;
        int scale = 0, subType = 0;
        fbapi::call([&] {
            type = meta->getType(&st, i) & ~1u;
            offset = meta->getOffset(&st, i);
            nullOffset = meta->getNullOffset(&st, i);
            length = meta->getLength(&st, i);
            scale = meta->getScale(&st, i);
            subType = meta->getSubType(&st, i);
            charSet = meta->getCharSet(&st, i);
        });
        // A non-zero null indicator means NULL; the data bytes of that field are not read.
        if (*reinterpret_cast<const ISC_SHORT *>(buffer + nullOffset)) {
            values.append(Value());
            continue;
        }
        const unsigned char *p = buffer + offset;
        switch (type) {
        case SQL_TEXT:
            // Text in the OCTETS character set stays raw bytes instead of being decoded.
            if (charSet == fbapi::charsetOctets)
                values.append(QByteArray(reinterpret_cast<const char *>(p), int(length)));
            else
                values.append(decodeText(reinterpret_cast<const char *>(p), length, charSet));
            break;
        case SQL_VARYING: {
            ISC_USHORT len = 0;
            // A VARCHAR field starts with a 2-byte length and its data follows. memcpy avoids an
            // unaligned read from the buffer.
            std::memcpy(&len, p, sizeof len);
            const char *data = reinterpret_cast<const char *>(p + sizeof len);
            if (charSet == fbapi::charsetOctets)
                values.append(QByteArray(data, int(len)));
            else
                values.append(decodeText(data, len, charSet));
            break;
        }
        case SQL_SHORT: {
            ISC_SHORT v;
            std::memcpy(&v, p, sizeof v);
            // An unscaled SMALLINT or INTEGER becomes an int; a negative scale makes it a double
            // through scaled().
            values.append(scale < 0 ? scaled(v, scale) : Value(int(v)));
            break;
        }
        case SQL_LONG: {
            ISC_LONG v;
            std::memcpy(&v, p, sizeof v);
            values.append(scale < 0 ? scaled(v, scale) : Value(int(v)));
            break;
        }
        case SQL_INT64: {
            ISC_INT64 v;
            std::memcpy(&v, p, sizeof v);
            // BIGINT always goes through scaled(), so it is a qint64 unless its scale is negative.
            values.append(scaled(v, scale));
            break;
        }
        case SQL_FLOAT: {
            float v;
            std::memcpy(&v, p, sizeof v);
            values.append(double(v));
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double v;
            std::memcpy(&v, p, sizeof v);
            values.append(v);
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE v;
            std::memcpy(&v, p, sizeof v);
            values.append(toQDate(v));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME v;
            std::memcpy(&v, p, sizeof v);
            values.append(toQTime(v));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP v;
            std::memcpy(&v, p, sizeof v);
            values.append(QDateTime(toQDate(v.timestamp_date), toQTime(v.timestamp_time)));
            break;
        }
        case SQL_BOOLEAN:
            values.append(bool(*p));
            break;
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            // The whole blob is read at once. Subtype 1 is text and is decoded in the column's
            // character set; any other subtype stays bytes.
            const QByteArray data = blob::read(attachment, transaction, id);
            if (subType == 1)
                values.append(decodeText(data.constData(), unsigned(data.size()), charSet));
            else
                values.append(data);
            break;
        }
        case SQL_NULL:
            values.append(Value());
            break;
        default:
            // An unsupported type throws, and the values decoded so far for this row are
            // discarded.
            throw FbError(QStringLiteral("Column type %1 is not supported").arg(type));
        }
    }
    return values;
}

InputMessage::~InputMessage()
{
    if (m_meta)
        m_meta->release();
}

void InputMessage::build(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                         Firebird::IMessageMetadata *described, const QVector<Value> &values,
                         const QStringList &names)
{
    // Releasing the previous metadata first lets one InputMessage be rebuilt for each execution.
    if (m_meta) {
        m_meta->release();
        m_meta = nullptr;
    }
    m_buffer.clear();
    // Without described metadata the message stays empty, and buffer() then returns nullptr.
    if (!described)
        return;

    fbapi::call([&] {
        fbapi::Status st;
        const unsigned n = described->getCount(&st);
        // With no parameters, m_meta stays null and no builder is taken.
        if (n == 0)
            return;
        // Text goes in as Windows-1252 bytes; conversion errors are raised here,
        // before anything reaches the engine.
        QVector<QByteArray> bytes;
        bytes.resize(qsizetype(n));
        Firebird::IMetadataBuilder *builder = described->getBuilder(&st);
        try {
            for (unsigned i = 0; i < n; ++i) {
                // Parameters beyond the end of values are bound as NULL.
                const Value &v = i < unsigned(values.size()) ? values.at(int(i)) : Value();
                const unsigned declared = described->getType(&st, i) & ~1u;
                if (v.isNull())
                    continue;  // keep the declared type
                const auto encoded = [&](const QString &text) {
                    try {
                        return toWindows1252(text);
                    } catch (const TextRefused &refused) {
                        // The refusal is re-thrown with the parameter's name, or an empty name
                        // when names is shorter than the parameter list.
                        throw refused.forField(i < unsigned(names.size()) ? names.at(int(i)) : QString());
                    }
                };
                auto asText = [&](const QByteArray &b, unsigned charSet) {
                    bytes[int(i)] = b;
                    // The + 1 marks the field nullable. Text goes in as VARCHAR, and the engine
                    // converts it to the parameter's own type.
                    builder->setType(&st, i, SQL_VARYING + 1);
                    // The length is at least 1, so an empty string still gets a valid field; its
                    // length prefix is then 0.
                    builder->setLength(&st, i, unsigned(qMax<qsizetype>(1, b.size())));
                    builder->setCharSet(&st, i, charSet);
                    builder->setScale(&st, i, 0);
                };
                switch (v.typeId()) {
                case QMetaType::QString:
                    // For a BLOB parameter the field type stays BLOB; the encoded bytes are
                    // written as a new blob in the second pass.
                    if (declared == SQL_BLOB)
                        bytes[int(i)] = encoded(v.toString());
                    else
                        asText(encoded(v.toString()), fbapi::charsetLatin1);
                    break;
                case QMetaType::QByteArray:
                    if (declared == SQL_BLOB)
                        bytes[int(i)] = v.toByteArray();
                    else
                        asText(v.toByteArray(), fbapi::charsetOctets);
                    break;
                case QMetaType::Bool:
                    if (declared == SQL_BOOLEAN) {
                        builder->setType(&st, i, SQL_BOOLEAN + 1);
                        builder->setLength(&st, i, 1);
                    } else {
                        // A bool bound to a parameter that is not BOOLEAN goes as the text 'Y' or
                        // 'N'.
                        asText(v.toBool() ? "Y" : "N", fbapi::charsetLatin1);
                    }
                    break;
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::Long:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                    // Every integer type is sent as BIGINT with scale 0, and the engine narrows or
                    // scales it to the parameter.
                    builder->setType(&st, i, SQL_INT64 + 1);
                    builder->setLength(&st, i, sizeof(ISC_INT64));
                    builder->setScale(&st, i, 0);
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    builder->setType(&st, i, SQL_DOUBLE + 1);
                    builder->setLength(&st, i, sizeof(double));
                    builder->setScale(&st, i, 0);
                    break;
                case QMetaType::QDate:
                    builder->setType(&st, i, SQL_TYPE_DATE + 1);
                    builder->setLength(&st, i, sizeof(ISC_DATE));
                    break;
                case QMetaType::QTime:
                    builder->setType(&st, i, SQL_TYPE_TIME + 1);
                    builder->setLength(&st, i, sizeof(ISC_TIME));
                    break;
                case QMetaType::QDateTime:
                    builder->setType(&st, i, SQL_TIMESTAMP + 1);
                    builder->setLength(&st, i, sizeof(ISC_TIMESTAMP));
                    break;
                default:
                    // Any other type is bound as its string form when QVariant can convert it;
                    // otherwise binding fails with its type name.
                    if (!v.canConvert<QString>())
                        throw FbError(QStringLiteral("Parameter value of type %1 cannot be bound")
                                          .arg(QString::fromLatin1(v.typeName())));
                    asText(encoded(v.toString()), fbapi::charsetLatin1);
                    break;
                }
            }
            // The metadata is taken before the builder is released. The catch releases the builder
            // on any exception before re-throwing it.
            m_meta = builder->getMetadata(&st);
            builder->release();
        } catch (...) {
            builder->release();
            throw;
        }

        // The buffer is zero-filled and sized from the metadata just built, not from the described
        // metadata.
        m_buffer = QByteArray(int(m_meta->getMessageLength(&st)), '\0');
        unsigned char *buf = buffer();
        for (unsigned i = 0; i < n; ++i) {
            const Value &v = i < unsigned(values.size()) ? values.at(int(i)) : Value();
            // Offsets come from m_meta, because the types chosen above change the field sizes and
            // positions.
            auto *nullFlag = reinterpret_cast<ISC_SHORT *>(buf + m_meta->getNullOffset(&st, i));
            unsigned char *p = buf + m_meta->getOffset(&st, i);
            if (v.isNull()) {
                *nullFlag = -1;
                continue;
            }
            *nullFlag = 0;
            // The type read here is the one chosen in the first pass, so an SQL_VARYING field
            // always has its bytes filled by asText.
            const unsigned type = m_meta->getType(&st, i) & ~1u;
            switch (type) {
            case SQL_VARYING: {
                const QByteArray &b = bytes.at(int(i));
                const ISC_USHORT len = ISC_USHORT(b.size());
                std::memcpy(p, &len, sizeof len);
                std::memcpy(p + sizeof len, b.constData(), size_t(b.size()));
                break;
            }
            case SQL_BLOB: {
                // The blob is created in the given transaction while the message is built, and
                // only its id goes into the buffer.
                const ISC_QUAD id = blob::write(attachment, transaction, bytes.at(int(i)));
                std::memcpy(p, &id, sizeof id);
                break;
            }
            case SQL_BOOLEAN:
                *p = v.toBool() ? 1 : 0;
                break;
            case SQL_INT64: {
                const ISC_INT64 x = v.toLongLong();
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_DOUBLE: {
                const double x = v.toDouble();
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_TYPE_DATE: {
                const ISC_DATE x = fromQDate(v.toDate());
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_TYPE_TIME: {
                const ISC_TIME x = fromQTime(v.toTime());
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_TIMESTAMP: {
                const QDateTime dt = v.toDateTime();
                ISC_TIMESTAMP x{fromQDate(dt.date()), fromQTime(dt.time())};
                std::memcpy(p, &x, sizeof x);
                break;
            }
            default:
                break;
            }
        }
    });
}

} // namespace tivra::data::codec
