#include "platform/fb/statement.h"

#include "platform/fb/fb_detail.h"
#include "platform/fb/sql_params.h"
#include "platform/fb/transaction.h"

#include <QHash>

#include <cstring>
#include <limits>

namespace qv::fb {

using namespace Firebird;
using detail::Status;

namespace {

// Firebird dates count days from 17 November 1858; times count 1/10000 s from midnight.
constexpr qint64 julianDayOfEpoch = 2400001;
constexpr int blobChunk = 32 * 1024;

ISC_DATE encodeDate(QDate d) { return ISC_DATE(d.toJulianDay() - julianDayOfEpoch); }
QDate decodeDate(ISC_DATE d) { return QDate::fromJulianDay(qint64(d) + julianDayOfEpoch); }
ISC_TIME encodeTime(QTime t) { return ISC_TIME(t.msecsSinceStartOfDay()) * 10; }
QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(int(t / 10)); }

std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

SqlType sqlTypeOf(unsigned t)
{
    switch (t) {
    case SQL_TEXT: return SqlType::Char;
    case SQL_VARYING: return SqlType::VarChar;
    case SQL_SHORT: return SqlType::SmallInt;
    case SQL_LONG: return SqlType::Integer;
    case SQL_INT64: return SqlType::BigInt;
    case SQL_FLOAT: return SqlType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return SqlType::Double;
    case SQL_TYPE_DATE: return SqlType::Date;
    case SQL_TYPE_TIME: return SqlType::Time;
    case SQL_TIMESTAMP: return SqlType::Timestamp;
    case SQL_BLOB: return SqlType::Blob;
    case SQL_BOOLEAN: return SqlType::Boolean;
    case SQL_NULL: return SqlType::Null;
    default: return SqlType::Other;
    }
}

StatementType statementTypeOf(unsigned t)
{
    switch (t) {
    case isc_info_sql_stmt_select: return StatementType::Select;
    case isc_info_sql_stmt_select_for_upd: return StatementType::SelectForUpdate;
    case isc_info_sql_stmt_insert: return StatementType::Insert;
    case isc_info_sql_stmt_update: return StatementType::Update;
    case isc_info_sql_stmt_delete: return StatementType::Delete;
    case isc_info_sql_stmt_ddl: return StatementType::Ddl;
    case isc_info_sql_stmt_exec_procedure: return StatementType::ExecProcedure;
    default: return StatementType::Other;
    }
}

// Where one field lives in a message buffer, with what the conversions need.
struct Slot {
    unsigned sqlType = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned length = 0;
    int scale = 0;  // decimals (positive)
    int subType = 0;
    unsigned charSet = 0;
    int charLength = 0;
    QString name;
};

struct MetadataOwner {
    IMessageMetadata* m = nullptr;
    MetadataOwner() = default;
    MetadataOwner(const MetadataOwner&) = delete;
    MetadataOwner& operator=(const MetadataOwner&) = delete;
    ~MetadataOwner() { reset(); }
    void reset(IMessageMetadata* n = nullptr)
    {
        if (m)
            m->release();
        m = n;
    }
};

// A message buffer aligned for any field type.
class Buffer {
public:
    void resize(unsigned bytes) { m_data.assign((bytes + 7) / 8, 0); }
    unsigned char* data() { return reinterpret_cast<unsigned char*>(m_data.data()); }
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(m_data.data()); }

private:
    std::vector<std::int64_t> m_data;
};

unsigned bytesPerChar(unsigned charSet, unsigned connectionCharset)
{
    const unsigned id = charSet == 0 ? connectionCharset : charSet;
    return id == 4 ? 4 : id == 3 ? 3 : 1;
}

std::vector<Slot> slotsOf(ThrowStatusWrapper* st, IMessageMetadata* meta, unsigned connectionCharset)
{
    std::vector<Slot> out;
    const unsigned count = meta->getCount(st);
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        Slot s;
        s.sqlType = meta->getType(st, i);
        s.offset = meta->getOffset(st, i);
        s.nullOffset = meta->getNullOffset(st, i);
        s.length = meta->getLength(st, i);
        s.scale = -meta->getScale(st, i);
        s.subType = meta->getSubType(st, i);
        s.charSet = meta->getCharSet(st, i);
        s.charLength = int(s.length / bytesPerChar(s.charSet, connectionCharset));
        s.name = QString::fromUtf8(meta->getAlias(st, i));
        out.push_back(std::move(s));
    }
    return out;
}

Error conversionError(const Slot& slot, const QString& why)
{
    return Error(QStringLiteral("Parâmetro %1: %2").arg(slot.name.isEmpty() ? QStringLiteral("?") : slot.name, why));
}

// Carries the server's codes for the same refusal, so that callers read both alike.
Error truncationError(const Slot& slot, qsizetype bytes)
{
    return Error(QStringLiteral("Parâmetro %1: texto de %2 bytes excede os %3 permitidos")
                     .arg(slot.name.isEmpty() ? QStringLiteral("?") : slot.name)
                     .arg(bytes)
                     .arg(slot.length),
                 -802, {isc_arith_except, isc_string_truncation});
}

std::int64_t scaledInteger(const Slot& slot, const Value& v)
{
    const int scale = slot.scale;
    const auto overflow = [&] { return conversionError(slot, QStringLiteral("\"%1\" está fora da faixa").arg(v.asString())); };
    switch (v.kind()) {
    case Value::Kind::Int:
    case Value::Kind::Bool: {
        const std::int64_t n = v.asInt64();
        const std::int64_t p = pow10(scale);
        if (n > std::numeric_limits<std::int64_t>::max() / p || n < std::numeric_limits<std::int64_t>::min() / p)
            throw overflow();
        return n * p;
    }
    case Value::Kind::Currency:
    case Value::Kind::Text: {
        if (v.kind() == Value::Kind::Text && scale == 0) {
            bool ok = false;
            const std::int64_t n = v.asString().trimmed().toLongLong(&ok);
            if (ok)
                return n;
        }
        Currency c;
        try {
            c = v.asCurrency();
        } catch (const Error& e) {
            throw conversionError(slot, e.text());
        }
        if (scale <= 4)
            return c.toScaled(scale);
        const std::int64_t p = pow10(scale - 4);
        if (c.raw() > std::numeric_limits<std::int64_t>::max() / p || c.raw() < std::numeric_limits<std::int64_t>::min() / p)
            throw overflow();
        return c.raw() * p;
    }
    case Value::Kind::Double: {
        const double d = v.asDouble() * double(pow10(scale));
        if (!(d > -9.2e18 && d < 9.2e18))
            throw overflow();
        return std::llround(d);
    }
    default:
        throw conversionError(slot, QStringLiteral("\"%1\" não é um número").arg(v.asString()));
    }
}

bool blankText(const Value& v)
{
    return v.kind() == Value::Kind::Text && v.asString().trimmed().isEmpty();
}

}  // namespace

// ---------------------------------------------------------------------------------------

class Statement::Impl {
public:
    explicit Impl(std::shared_ptr<detail::TransactionState> t) : tr(std::move(t)) {}
    ~Impl() { unprepare(); }

    detail::AttachmentState& att() const { return *tr->att; }
    IUtil* util() const { return tr->att->util; }

    std::shared_ptr<detail::TransactionState> tr;
    QString sql;
    bool paramCheck = true;
    ParsedSql parsed;
    QStringList distinctNames;
    QHash<QString, std::vector<int>> positionsByName;
    std::vector<Value> params;

    IStatement* statement = nullptr;
    unsigned attachGeneration = 0;
    StatementType type = StatementType::Unknown;
    MetadataOwner inMeta;
    MetadataOwner outMeta;
    std::vector<Slot> inSlots;
    std::vector<Slot> outSlots;
    Buffer inBuffer;
    Buffer outBuffer;
    std::vector<Column> columns;
    QHash<QString, int> columnIndex;

    IResultSet* cursor = nullptr;
    unsigned cursorGeneration = 0;
    bool atEof = true;
    Row current;
    std::int64_t affected = -1;

    void setSql(const QString& text)
    {
        unprepare();
        sql = text;
        parsed = paramCheck ? parseNamedParams(text) : ParsedSql{text, {}};
        distinctNames.clear();
        positionsByName.clear();
        for (int i = 0; i < parsed.positions.size(); ++i) {
            const QString& name = parsed.positions[i];
            auto& list = positionsByName[name];
            if (list.empty() && !name.isEmpty())
                distinctNames.append(name);
            list.push_back(i);
        }
        params.assign(parsed.positions.size(), Value());
    }

    bool prepared() const { return statement && attachGeneration == att().generation; }

    void unprepare()
    {
        closeCursor();
        if (statement) {
            if (attachGeneration == att().generation) {
                try {
                    Status st(att());
                    statement->free(st.get());
                    statement = nullptr;
                } catch (const FbException&) {
                }
            }
            if (statement)
                statement->release();
            statement = nullptr;
        }
        inMeta.reset();
        outMeta.reset();
        inSlots.clear();
        outSlots.clear();
        columns.clear();
        columnIndex.clear();
        current.clear();
        type = StatementType::Unknown;
    }

    void prepare()
    {
        if (prepared())
            return;
        unprepare();
        if (sql.trimmed().isEmpty())
            throw Error(QStringLiteral("Não há texto SQL a preparar"));
        ITransaction* t = tr->ensureActive();
        detail::guarded(util(), [&] {
            Status st(att());
            const QByteArray text = parsed.sql.toUtf8();
            statement = att().attachment->prepare(st.get(), t, unsigned(text.size()), text.constData(),
                                                  att().dialect, IStatement::PREPARE_PREFETCH_METADATA);
            attachGeneration = att().generation;
            type = statementTypeOf(statement->getType(st.get()));
            prepareInput(st.get());
            prepareOutput(st.get());
        });
    }

    void prepareInput(ThrowStatusWrapper* st)
    {
        IMessageMetadata* meta = statement->getInputMetadata(st);
        inMeta.reset(meta);
        const unsigned count = meta->getCount(st);
        if (count != unsigned(params.size()))
            throw Error(QStringLiteral("O comando tem %1 parâmetros, o texto nomeia %2").arg(count).arg(params.size()));
        // CHAR parameters go as VARCHAR so that no padding is needed on our side.
        bool coerce = false;
        for (unsigned i = 0; i < count; ++i)
            coerce = coerce || meta->getType(st, i) == SQL_TEXT;
        if (coerce) {
            IMetadataBuilder* b = meta->getBuilder(st);
            for (unsigned i = 0; i < count; ++i)
                if (meta->getType(st, i) == SQL_TEXT)
                    b->setType(st, i, SQL_VARYING);
            IMessageMetadata* coerced = b->getMetadata(st);
            b->release();
            inMeta.reset(coerced);
        }
        inSlots = slotsOf(st, inMeta.m, att().charsetId);
        for (unsigned i = 0; i < count; ++i)
            if (!parsed.positions[i].isEmpty())
                inSlots[i].name = parsed.positions[i];
        inBuffer.resize(inMeta.m->getMessageLength(st));
    }

    void prepareOutput(ThrowStatusWrapper* st)
    {
        IMessageMetadata* meta = statement->getOutputMetadata(st);
        outMeta.reset(meta);
        outSlots = slotsOf(st, meta, att().charsetId);
        outBuffer.resize(meta->getMessageLength(st));
        columns.clear();
        columnIndex.clear();
        for (unsigned i = 0; i < outSlots.size(); ++i) {
            const Slot& s = outSlots[i];
            Column c;
            c.name = s.name;
            c.field = QString::fromUtf8(meta->getField(st, i));
            c.relation = QString::fromUtf8(meta->getRelation(st, i));
            c.type = sqlTypeOf(s.sqlType);
            c.subType = s.subType;
            c.scale = s.scale;
            c.byteLength = int(s.length);
            c.charLength = (c.type == SqlType::Char || c.type == SqlType::VarChar) ? s.charLength : 0;
            c.charSet = int(s.charSet);
            c.nullable = meta->isNullable(st, i);
            const QString key = c.name.toUpper();
            if (!columnIndex.contains(key))
                columnIndex.insert(key, int(i));
            columns.push_back(std::move(c));
        }
        current.assign(columns.size(), Value());
    }

    bool isSelect() const { return type == StatementType::Select || type == StatementType::SelectForUpdate; }

    // ------------------------------------------------------------------ input

    void fillInput(ThrowStatusWrapper* st, ITransaction* t)
    {
        unsigned char* buf = inBuffer.data();
        for (size_t i = 0; i < inSlots.size(); ++i) {
            const Slot& s = inSlots[i];
            const Value& v = params[i];
            auto* nullFlag = reinterpret_cast<short*>(buf + s.nullOffset);
            const bool textParam = s.sqlType == SQL_VARYING || (s.sqlType == SQL_BLOB && s.subType == 1);
            if (v.isNull() || (!textParam && blankText(v))) {
                *nullFlag = -1;
                continue;
            }
            *nullFlag = 0;
            encode(st, t, s, v, buf + s.offset);
        }
    }

    void encode(ThrowStatusWrapper* st, ITransaction* t, const Slot& s, const Value& v, unsigned char* p)
    {
        switch (s.sqlType) {
        case SQL_VARYING: {
            const QByteArray bytes = detail::encodeText(v.asString(), s.charSet, att().charsetId);
            if (unsigned(bytes.size()) > s.length)
                throw truncationError(s, bytes.size());
            const auto len = static_cast<unsigned short>(bytes.size());
            std::memcpy(p, &len, sizeof len);
            std::memcpy(p + sizeof len, bytes.constData(), len);
            break;
        }
        case SQL_SHORT: {
            const std::int64_t n = scaledInteger(s, v);
            if (n < std::numeric_limits<short>::min() || n > std::numeric_limits<short>::max())
                throw conversionError(s, QStringLiteral("\"%1\" está fora da faixa").arg(v.asString()));
            const auto x = static_cast<short>(n);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_LONG: {
            const std::int64_t n = scaledInteger(s, v);
            if (n < std::numeric_limits<ISC_LONG>::min() || n > std::numeric_limits<ISC_LONG>::max())
                throw conversionError(s, QStringLiteral("\"%1\" está fora da faixa").arg(v.asString()));
            const auto x = static_cast<ISC_LONG>(n);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_INT64: {
            const ISC_INT64 x = scaledInteger(s, v);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_FLOAT: {
            const float x = float(asDouble(s, v));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            const double x = asDouble(s, v);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_DATE: {
            const QDate d = temporal(s, [&] { return v.asDate(); });
            const ISC_DATE x = encodeDate(d);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            const QTime tm = temporal(s, [&] { return v.asTime(); });
            const ISC_TIME x = encodeTime(tm);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = temporal(s, [&] { return v.asDateTime(); });
            ISC_TIMESTAMP x;
            x.timestamp_date = encodeDate(dt.date());
            x.timestamp_time = encodeTime(dt.time());
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_BOOLEAN: {
            const FB_BOOLEAN x = convert(s, [&] { return v.asBoolean(); }) ? FB_TRUE : FB_FALSE;
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_BLOB: {
            const QByteArray bytes = (s.subType == 1 || v.kind() != Value::Kind::Bytes)
                ? detail::encodeText(v.asString(), s.subType == 1 ? s.charSet : 4, att().charsetId)
                : v.asBytes();
            const ISC_QUAD id = writeBlob(st, t, bytes);
            std::memcpy(p, &id, sizeof id);
            break;
        }
        case SQL_NULL:
            break;  // only the null flag counts
        default:
            throw conversionError(s, QStringLiteral("o tipo %1 não é suportado").arg(s.sqlType));
        }
    }

    template <class F>
    static auto convert(const Slot& s, F&& f) -> decltype(f())
    {
        try {
            return f();
        } catch (const Error& e) {
            throw conversionError(s, e.text());
        }
    }

    template <class F>
    static auto temporal(const Slot& s, F&& f) -> decltype(f())
    {
        auto r = convert(s, f);
        if (!r.isValid())
            throw conversionError(s, QStringLiteral("data ou hora inválida"));
        return r;
    }

    static double asDouble(const Slot& s, const Value& v)
    {
        return convert(s, [&] { return v.asDouble(); });
    }

    ISC_QUAD writeBlob(ThrowStatusWrapper* st, ITransaction* t, const QByteArray& bytes)
    {
        ISC_QUAD id{};
        IBlob* blob = att().attachment->createBlob(st, t, &id, 0, nullptr);
        try {
            for (qsizetype pos = 0; pos < bytes.size(); pos += blobChunk) {
                const auto n = unsigned(std::min<qsizetype>(blobChunk, bytes.size() - pos));
                blob->putSegment(st, n, bytes.constData() + pos);
            }
            blob->close(st);
        } catch (...) {
            blob->release();
            throw;
        }
        return id;
    }

    // ------------------------------------------------------------------ output

    void decodeRow(ThrowStatusWrapper* st, ITransaction* t)
    {
        const unsigned char* buf = outBuffer.data();
        for (size_t i = 0; i < outSlots.size(); ++i) {
            const Slot& s = outSlots[i];
            if (*reinterpret_cast<const short*>(buf + s.nullOffset) != 0) {
                current[i] = Value();
                continue;
            }
            current[i] = decode(st, t, s, buf + s.offset);
        }
    }

    template <class T>
    static T read(const unsigned char* p)
    {
        T x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }

    Value integer(const Slot& s, std::int64_t n) const
    {
        if (s.scale > 0)
            return Value(Currency::fromScaled(n, s.scale));
        return Value(n);
    }

    Value decode(ThrowStatusWrapper* st, ITransaction* t, const Slot& s, const unsigned char* p)
    {
        switch (s.sqlType) {
        case SQL_TEXT: {
            QString text = detail::decodeText(reinterpret_cast<const char*>(p), int(s.length), s.charSet, att().charsetId);
            // Multi-byte sets pad to the byte length; CHAR(n) shows n characters.
            if (text.size() > s.charLength)
                text.truncate(s.charLength);
            return Value(text);
        }
        case SQL_VARYING: {
            const auto len = read<unsigned short>(p);
            return Value(detail::decodeText(reinterpret_cast<const char*>(p + 2), len, s.charSet, att().charsetId));
        }
        case SQL_SHORT: return integer(s, read<short>(p));
        case SQL_LONG: return integer(s, read<ISC_LONG>(p));
        case SQL_INT64: return integer(s, read<ISC_INT64>(p));
        case SQL_FLOAT: return Value(double(read<float>(p)));
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return Value(read<double>(p));
        case SQL_TYPE_DATE: return Value(decodeDate(read<ISC_DATE>(p)));
        case SQL_TYPE_TIME: return Value(decodeTime(read<ISC_TIME>(p)));
        case SQL_TIMESTAMP: {
            const auto ts = read<ISC_TIMESTAMP>(p);
            return Value(QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time)));
        }
        case SQL_BOOLEAN: return Value(read<FB_BOOLEAN>(p) != FB_FALSE);
        case SQL_BLOB: {
            auto id = read<ISC_QUAD>(p);
            const QByteArray bytes = readBlob(st, t, id);
            if (s.subType == 1)
                return Value(detail::decodeText(bytes.constData(), int(bytes.size()), s.charSet, att().charsetId));
            return Value(bytes);
        }
        default:
            return Value();
        }
    }

    QByteArray readBlob(ThrowStatusWrapper* st, ITransaction* t, ISC_QUAD& id)
    {
        IBlob* blob = att().attachment->openBlob(st, t, &id, 0, nullptr);
        QByteArray out;
        try {
            char chunk[blobChunk];
            for (;;) {
                unsigned got = 0;
                const int rc = blob->getSegment(st, sizeof chunk, chunk, &got);
                if (rc == IStatus::RESULT_NO_DATA)
                    break;
                out.append(chunk, got);
            }
            blob->close(st);
        } catch (...) {
            blob->release();
            throw;
        }
        return out;
    }

    // ------------------------------------------------------------------ running

    void closeCursor()
    {
        if (!cursor)
            return;
        if (cursorGeneration == tr->generation && tr->isActive()) {
            try {
                Status st(att());
                cursor->close(st.get());
                cursor = nullptr;
            } catch (const FbException&) {
            }
        }
        if (cursor)
            cursor->release();
        cursor = nullptr;
        atEof = true;
    }

    void run()
    {
        closeCursor();
        prepare();
        ITransaction* t = tr->ensureActive();
        affected = -1;
        detail::guarded(util(), [&] {
            Status st(att());
            fillInput(st.get(), t);
            if (isSelect()) {
                cursor = statement->openCursor(st.get(), t, inMeta.m, inBuffer.data(), outMeta.m, 0);
                cursorGeneration = tr->generation;
                atEof = false;
                fetchInto(st.get(), t);
            } else {
                const bool hasOutput = !outSlots.empty();
                statement->execute(st.get(), t, inMeta.m, inBuffer.data(), hasOutput ? outMeta.m : nullptr,
                                   hasOutput ? outBuffer.data() : nullptr);
                if (hasOutput)
                    decodeRow(st.get(), t);
            }
        });
    }

    std::int64_t rowsAffected()
    {
        if (affected >= 0)
            return affected;
        if (!prepared() || isSelect() || type == StatementType::Ddl)
            return affected = 0;
        detail::guarded(util(), [&] {
            Status st(att());
            affected = std::int64_t(statement->getAffectedRecords(st.get()));
        });
        return affected;
    }

    void open()
    {
        closeCursor();
        prepare();
        if (!isSelect())
            throw Error(QStringLiteral("Só um comando select pode ser aberto"));
        ITransaction* t = tr->ensureActive();
        detail::guarded(util(), [&] {
            Status st(att());
            fillInput(st.get(), t);
            cursor = statement->openCursor(st.get(), t, inMeta.m, inBuffer.data(), outMeta.m, 0);
            cursorGeneration = tr->generation;
            atEof = false;
        });
    }

    bool fetchInto(ThrowStatusWrapper* st, ITransaction* t)
    {
        if (cursor->fetchNext(st, outBuffer.data()) == IStatus::RESULT_OK) {
            decodeRow(st, t);
            return true;
        }
        atEof = true;
        std::fill(current.begin(), current.end(), Value());
        return false;
    }

    bool fetch()
    {
        if (!cursor || atEof)
            return false;
        checkCursorAlive();
        return detail::guarded(util(), [&] {
            Status st(att());
            return fetchInto(st.get(), tr->transaction);
        });
    }

    // The remaining rows, moved out of the row buffer under one status object.
    std::vector<Row> fetchAll()
    {
        std::vector<Row> rows;
        if (!cursor || atEof)
            return rows;
        checkCursorAlive();
        detail::guarded(util(), [&] {
            Status st(att());
            while (fetchInto(st.get(), tr->transaction)) {
                rows.push_back(std::move(current));
                current.assign(columns.size(), Value());
            }
        });
        return rows;
    }

    void checkCursorAlive() const
    {
        if (cursorGeneration != tr->generation || !tr->isActive())
            throw Error(QStringLiteral("O cursor foi fechado pelo fim da sua transação"));
    }
};

// ---------------------------------------------------------------------------------------

Statement::Statement(Transaction& transaction, const QString& sql)
    : m_impl(std::make_unique<Impl>(transaction.state()))
{
    m_impl->setSql(sql);
}

Statement::~Statement() = default;

void Statement::setSql(const QString& sql) { m_impl->setSql(sql); }
const QString& Statement::sql() const { return m_impl->sql; }

void Statement::setParamCheck(bool on)
{
    m_impl->paramCheck = on;
    m_impl->setSql(m_impl->sql);
}

void Statement::setTransaction(Transaction& transaction)
{
    if (transaction.state() == m_impl->tr)
        return;
    m_impl->closeCursor();
    if (transaction.state()->att != m_impl->tr->att)
        m_impl->unprepare();
    m_impl->tr = transaction.state();
}

void Statement::prepare() { m_impl->prepare(); }
bool Statement::isPrepared() const { return m_impl->prepared(); }

StatementType Statement::type() const
{
    m_impl->prepare();
    return m_impl->type;
}

QString Statement::plan() const
{
    m_impl->prepare();
    QString texto;
    detail::guarded(m_impl->util(), [&] {
        Status st(m_impl->att());
        const char* plano = m_impl->statement->getPlan(st.get(), false);
        texto = plano ? QString::fromUtf8(plano).trimmed() : QString();
    });
    return texto;
}

QStringList Statement::paramNames() const { return m_impl->distinctNames; }

bool Statement::hasParam(const QString& name) const
{
    return m_impl->positionsByName.contains(name.toUpper());
}

void Statement::setParams(const Params& params)
{
    for (const auto& [name, value] : params) setParam(name, value);
}

void Statement::setParam(const QString& name, const Value& value)
{
    const auto it = m_impl->positionsByName.constFind(name.toUpper());
    if (it == m_impl->positionsByName.constEnd() || name.isEmpty())
        throw Error(QStringLiteral("Parâmetro \"%1\" não encontrado").arg(name));
    for (int pos : *it)
        m_impl->params[size_t(pos)] = value;
}

void Statement::setParamAt(int position, const Value& value)
{
    if (position < 0 || size_t(position) >= m_impl->params.size())
        throw Error(QStringLiteral("Posição de parâmetro %1 fora da faixa").arg(position));
    m_impl->params[size_t(position)] = value;
}

const Value& Statement::param(const QString& name) const
{
    const auto it = m_impl->positionsByName.constFind(name.toUpper());
    if (it == m_impl->positionsByName.constEnd() || name.isEmpty())
        throw Error(QStringLiteral("Parâmetro \"%1\" não encontrado").arg(name));
    return m_impl->params[size_t(it->front())];
}

void Statement::clearParams()
{
    std::fill(m_impl->params.begin(), m_impl->params.end(), Value());
}

std::int64_t Statement::execute()
{
    m_impl->run();
    return m_impl->rowsAffected();
}

void Statement::run() { m_impl->run(); }
std::int64_t Statement::rowsAffected() { return m_impl->rowsAffected(); }

void Statement::open() { m_impl->open(); }
bool Statement::fetch() { return m_impl->fetch(); }
void Statement::close() { m_impl->closeCursor(); }
bool Statement::isOpen() const { return m_impl->cursor != nullptr; }
bool Statement::eof() const { return m_impl->atEof; }

std::vector<Row> Statement::fetchAll()
{
    return m_impl->fetchAll();
}

const std::vector<Column>& Statement::columns() const { return m_impl->columns; }
int Statement::fieldCount() const { return int(m_impl->columns.size()); }

int Statement::fieldIndex(const QString& name) const
{
    return m_impl->columnIndex.value(name.toUpper(), -1);
}

const Value& Statement::field(int index) const
{
    if (index < 0 || size_t(index) >= m_impl->current.size())
        throw Error(QStringLiteral("Índice de campo %1 fora da faixa").arg(index));
    return m_impl->current[size_t(index)];
}

const Value& Statement::fieldByName(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Campo \"%1\" não encontrado").arg(name));
    return m_impl->current[size_t(i)];
}

const Row& Statement::currentRow() const { return m_impl->current; }

std::optional<Row> firstRow(Transaction& transaction, const QString& sql, const Params& params)
{
    Statement statement(transaction, sql);
    statement.setParams(params);
    statement.open();
    if (!statement.fetch()) return std::nullopt;
    return statement.currentRow();
}

}  // namespace qv::fb
