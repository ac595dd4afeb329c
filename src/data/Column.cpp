/*
 * Stores one result field column by column. appendText and appendNull are called once per fetched
 * row, in order: they parse the server's text into a typed vector and push one null bit, so every
 * vector index equals the row number. Text the typed form could not reproduce exactly goes to
 * m_raw, and later writes go to m_overrides. Readers check overrides first, then raw text, then
 * typed storage. Text columns intern repeats through an open-addressing slot table over the
 * TextArena, and gather builds a row subset that shares the source's arena.
 */
#include "Column.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <charconv>
#include <cstring>

// Append-only UTF-8 storage: each text is its length (a varint) and its bytes, addressed by
// (chunk << 32 | offset). Chunks never move, so references stay valid while the arena lives.
class TextArena
{
public:
    // The length goes first as a little-endian base-128 varint: seven bits per byte, with the high
    // bit meaning more bytes follow, so 300 becomes 0xAC 0x02.
    quint64 add(const char *data, size_t size)
    {
        char prefix[10];
        int prefixSize = 0;
        for (size_t n = size;; n >>= 7) {
            prefix[prefixSize++] = char((n & 0x7F) | (n >= 0x80 ? 0x80 : 0));
            if (n < 0x80)
                break;
        }
        const size_t need = size_t(prefixSize) + size;
        // When a new chunk opens, the unused rest of the old one is abandoned. Capacities run 512,
        // 1024 and so on up to 1 MiB, or exactly `need` for a bigger text.
        if (m_chunks.empty() || m_capacity - m_used < need) {
            // Small results stay small; large ones get megabyte chunks; a huge text its own chunk.
            m_capacity = std::max(need, std::min<size_t>(MaxChunk, m_capacity ? m_capacity * 2 : 512));
            m_chunks.emplace_back(new char[m_capacity]);
            m_used = 0;
        }
        char *at = m_chunks.back().get() + m_used;
        std::memcpy(at, prefix, size_t(prefixSize));
        if (size)
            std::memcpy(at + prefixSize, data, size);
        // The chunk index sits in the upper 32 bits and the offset of the length prefix in the
        // lower 32.
        const quint64 ref = (quint64(m_chunks.size() - 1) << 32) | quint64(m_used);
        m_used += need;
        return ref;
    }

    // Decodes the varint written by add and returns a view into the chunk itself, with no copy.
    // `ref` must come from add on this same arena.
    QByteArrayView get(quint64 ref) const
    {
        const unsigned char *p =
            reinterpret_cast<const unsigned char *>(m_chunks[size_t(ref >> 32)].get() + (ref & 0xFFFFFFFFu));
        size_t size = 0;
        int shift = 0;
        while (*p & 0x80) {
            size |= size_t(*p++ & 0x7F) << shift;
            shift += 7;
        }
        size |= size_t(*p++) << shift;
        return QByteArrayView(reinterpret_cast<const char *>(p), qsizetype(size));
    }

private:
    static constexpr size_t MaxChunk = size_t(1) << 20;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    size_t m_used = 0;
    size_t m_capacity = 0;
};

namespace {

// A Text column reconsiders deduplication at 4096 rows and then at each doubling: 8192, 16384 and
// so on.
constexpr qsizetype DedupeProbeRows = 4096;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isUnsignedType(int type)
{
    return type == QMetaType::UChar || type == QMetaType::UShort || type == QMetaType::UInt
           || type == QMetaType::ULongLong;
}

// A plain decimal with at most 15 significant digits and no superfluous zeros: the shortest
// fixed notation of the double it stands for writes exactly this text back.
bool isShortestPlain(const char *p, size_t n)
{
    // "12.5" and "0.001" pass; "12.50", "012", "1." and "1e5" fail and go on to appendText's
    // round-trip check. Zeros after the point count only once a nonzero digit has been seen.
    size_t i = 0;
    const bool negative = n > 0 && p[0] == '-';
    if (negative)
        ++i;
    const size_t intStart = i;
    while (i < n && isDigit(p[i]))
        ++i;
    const size_t intLen = i - intStart;
    if (intLen == 0 || (intLen > 1 && p[intStart] == '0'))
        return false;
    bool zero = p[intStart] == '0';
    int significant = zero ? 0 : int(intLen);
    if (i < n) {
        if (p[i] != '.')
            return false;
        ++i;
        const size_t fracStart = i;
        while (i < n && isDigit(p[i]))
            ++i;
        if (i != n || i == fracStart || p[n - 1] == '0')
            return false;
        for (size_t k = fracStart; k < n; ++k)
            if (significant > 0 || p[k] != '0')
                ++significant;
        zero = false;
    }
    return significant <= 15 && !(negative && zero);
}

// "-12.50" in a DECIMAL(x,2) -> -1250; false unless the text is the one digitsToText writes back.
bool parseDecimal(const char *p, size_t n, int scale, qint64 *out)
{
    size_t i = 0;
    const bool negative = n > 0 && p[0] == '-';
    if (negative)
        ++i;
    const size_t intStart = i;
    while (i < n && isDigit(p[i]))
        ++i;
    const size_t intLen = i - intStart;
    // Leading zeros such as "012" are refused, because decimalText would write "12" back.
    if (intLen == 0 || (intLen > 1 && p[intStart] == '0'))
        return false;
    size_t fracStart = i;
    if (scale > 0) {
        if (i >= n || p[i] != '.')
            return false;
        fracStart = ++i;
        while (i < n && isDigit(p[i]))
            ++i;
        // The fraction needs exactly `scale` digits, so "1.5" in a scale-2 column is kept raw.
        if (i - fracStart != size_t(scale))
            return false;
    }
    // At most 18 digits keeps the value below 10^18, inside qint64.
    if (i != n || intLen + size_t(scale) > 18)
        return false;
    qint64 v = 0;
    // With scale 0, fracStart equals n, so fracStart - 1 is the last digit rather than a point;
    // the `scale == 0` test keeps that digit from being skipped.
    for (size_t k = intStart; k < n; ++k)
        if (k != fracStart - 1 || scale == 0)
            v = v * 10 + (p[k] - '0');
    // "-0.00" is refused because decimalText writes no sign for zero.
    if (negative && v == 0)
        return false;
    *out = negative ? -v : v;
    return true;
}

// Fills the buffer from the right. For -1250 at scale 2 it writes 0 and 5, then the point, then 2
// and 1, then the sign, giving "-12.50". The do-while always writes an integer digit, so 5 at
// scale 2 becomes "0.05".
QString decimalText(qint64 digits, int scale)
{
    char buf[48];
    const bool negative = digits < 0;
    quint64 v = negative ? quint64(0) - quint64(digits) : quint64(digits);
    char *end = buf + sizeof buf;
    char *p = end;
    for (int k = 0; k < scale; ++k) {
        *--p = char('0' + v % 10);
        v /= 10;
    }
    if (scale > 0)
        *--p = '.';
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

// Only yyyy-MM-dd with digits in every field position is accepted. QDate rejects impossible months
// and days, and year 0 is refused, so such text is kept raw.
bool parseDate(const char *p, size_t n, qint64 *julianDay)
{
    if (n != 10 || p[4] != '-' || p[7] != '-')
        return false;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < lengths[k]; ++c) {
            const char ch = p[starts[k] + c];
            if (!isDigit(ch))
                return false;
            parts[k] = parts[k] * 10 + (ch - '0');
        }
    const QDate date(parts[0], parts[1], parts[2]);
    if (parts[0] == 0 || !date.isValid())
        return false;
    *julianDay = date.toJulianDay();
    return true;
}

// A fixed seed is needed because lookup and rehashing must place the same bytes in the same slot.
quint64 hashBytes(QByteArrayView bytes)
{
    return qHashBits(bytes.data(), size_t(bytes.size()), 0x51ed);
}

} // namespace

Column::Column(Kind kind, int fieldType, int scale) : m_kind(kind), m_fieldType(fieldType), m_scale(scale)
{
    // The slot count must be a power of two so that hash & (size - 1) picks a slot; 0 marks an
    // empty slot.
    if (kind == Kind::Text) {
        m_arena = std::make_shared<TextArena>();
        m_slots.assign(16, 0); // grows with the distinct texts
    }
}

Column::Column(Column &&) noexcept = default;
Column &Column::operator=(Column &&) noexcept = default;
Column::~Column() = default;

// Must run before m_size is incremented: row 64, for example, is bit 0 of a freshly added second
// word.
void Column::pushNullBit(bool null)
{
    if ((m_size & 63) == 0)
        m_nulls.push_back(0);
    if (null)
        m_nulls.back() |= quint64(1) << (m_size & 63);
}

void Column::keepRaw(const char *data, size_t size)
{
    // Keyed by m_size, the row now being appended, so this also precedes the increment.
    m_raw.insert(m_size, QByteArray(data, qsizetype(size)));
}

void Column::appendNull()
{
    // A zero placeholder keeps every typed vector's index equal to the row number; the null bit
    // marks it as NULL.
    pushNullBit(true);
    switch (m_kind) {
    case Kind::Integer:
    case Kind::Decimal:
    case Kind::Date:
        m_ints.push_back(0);
        break;
    case Kind::Real:
        m_reals.push_back(0);
        break;
    case Kind::Text:
        m_texts.push_back(0);
        break;
    case Kind::Variant:
        m_variants.emplace_back();
        break;
    }
    ++m_size;
}

void Column::appendText(const char *data, size_t size)
{
    pushNullBit(false);
    const char *end = data + size;
    switch (m_kind) {
    case Kind::Integer: {
        qint64 v = 0;
        bool ok;
        // Unsigned fields store the quint64 bits, so the largest value is held as -1. Text that
        // from_chars does not consume entirely, or that is out of range, is kept raw, and 0 is
        // stored.
        if (isUnsignedType(m_fieldType)) {
            quint64 u = 0;
            const auto r = std::from_chars(data, end, u);
            ok = r.ec == std::errc() && r.ptr == end;
            v = qint64(u);
        } else {
            const auto r = std::from_chars(data, end, v);
            ok = r.ec == std::errc() && r.ptr == end;
        }
        if (!ok)
            keepRaw(data, size);
        m_ints.push_back(ok ? v : 0);
        break;
    }
    case Kind::Real: {
        double v = 0;
        const auto r = std::from_chars(data, end, v);
        // Short plain decimals pass at once. Other texts under 64 characters pass only if fixed
        // to_chars of the parsed double reproduces them byte for byte, so "1e5" is kept raw.
        bool ok = r.ec == std::errc() && r.ptr == end && isShortestPlain(data, size);
        if (!ok && r.ec == std::errc() && r.ptr == end && size < 64) {
            // More digits (0.30000000000000004): kept when the shortest form writes them back.
            char buf[400];
            const auto w = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
            ok = size_t(w.ptr - buf) == size && std::memcmp(buf, data, size) == 0;
        }
        if (!ok)
            keepRaw(data, size);
        m_reals.push_back(ok ? v : 0);
        break;
    }
    case Kind::Decimal: {
        qint64 v = 0;
        if (!parseDecimal(data, size, m_scale, &v))
            keepRaw(data, size);
        m_ints.push_back(v);
        break;
    }
    case Kind::Date: {
        qint64 jd = 0;
        if (!parseDate(data, size, &jd))
            keepRaw(data, size);
        m_ints.push_back(jd);
        break;
    }
    case Kind::Text: {
        // Once deduplication is off, every text is appended to the arena, repeats included.
        if (!m_dedupe) {
            m_texts.push_back(m_arena->add(data, size));
            break;
        }
        const QByteArrayView bytes(data, qsizetype(size));
        const size_t mask = m_slots.size() - 1;
        // Linear probing stops at an empty slot or at a slot holding equal bytes. The table is
        // never more than half full, so an empty slot always exists.
        size_t slot = size_t(hashBytes(bytes)) & mask;
        while (m_slots[slot] && m_arena->get(m_slots[slot] - 1) != bytes)
            slot = (slot + 1) & mask;
        if (m_slots[slot]) {
            // Slots hold ref + 1 so that reference 0, the first text of chunk 0, differs from an
            // empty slot.
            m_texts.push_back(m_slots[slot] - 1);
            break;
        }
        const quint64 ref = m_arena->add(data, size);
        m_texts.push_back(ref);
        m_slots[slot] = ref + 1;
        // With 16 slots, the ninth distinct text doubles the table to 32. Only references are
        // kept, so rehashing reads each text back from the arena.
        if (++m_distinct * 2 > qsizetype(m_slots.size())) {
            std::vector<quint64> grown(m_slots.size() * 2, 0);
            const size_t growMask = grown.size() - 1;
            for (quint64 s : m_slots) {
                if (!s)
                    continue;
                size_t at = size_t(hashBytes(m_arena->get(s - 1))) & growMask;
                while (grown[at])
                    at = (at + 1) & growMask;
                grown[at] = s;
            }
            m_slots.swap(grown);
        }
        break;
    }
    case Kind::Variant:
        m_variants.emplace_back(fromServerText(m_fieldType, QByteArrayView(data, qsizetype(size))));
        break;
    }
    ++m_size;
    // Mostly different texts (payment purposes): stop looking them up, store each as it comes.
    if (m_kind == Kind::Text && m_dedupe && m_size >= DedupeProbeRows && (m_size & (m_size - 1)) == 0
        && m_distinct * 2 > m_size) {
        // At 4096 rows, more than 2048 distinct texts turns deduplication off for good. Swapping
        // with an empty vector frees the slots.
        m_dedupe = false;
        std::vector<quint64>().swap(m_slots);
    }
}

void Column::resizeVariants(qsizetype rows)
{
    // Variant columns mark NULL through the QVariant itself; isNull, value and gather never read
    // their bits.
    m_variants.resize(size_t(rows));
    m_size = rows;
}

bool Column::isNull(qsizetype row) const
{
    if (!m_overrides.isEmpty()) {
        const auto it = m_overrides.constFind(row);
        if (it != m_overrides.constEnd())
            return !it->isValid() || it->isNull();
    }
    if (m_kind == Kind::Variant) {
        const QVariant &v = m_variants[size_t(row)];
        return !v.isValid() || v.isNull();
    }
    return nullBit(row);
}

QVariant Column::value(qsizetype row) const
{
    // Precedence is: override, Variant value, a null QVariant of the field type, raw text
    // converted as the driver would, then the typed value.
    if (!m_overrides.isEmpty()) {
        const auto it = m_overrides.constFind(row);
        if (it != m_overrides.constEnd())
            return *it;
    }
    if (m_kind == Kind::Variant)
        return m_variants[size_t(row)];
    if (nullBit(row))
        return QVariant(QMetaType(m_fieldType));
    if (!m_raw.isEmpty()) {
        const auto it = m_raw.constFind(row);
        if (it != m_raw.constEnd())
            return fromServerText(m_fieldType, *it);
    }
    return typedValue(row);
}

QVariant Column::typedValue(qsizetype row) const
{
    switch (m_kind) {
    case Kind::Integer: {
        // For ULongLong the stored bits are reinterpreted, so -1 comes back as the largest
        // quint64.
        const qint64 v = m_ints[size_t(row)];
        switch (m_fieldType) {
        case QMetaType::LongLong:
            return QVariant(qlonglong(v));
        case QMetaType::ULongLong:
            return QVariant(qulonglong(quint64(v)));
        case QMetaType::UChar:
        case QMetaType::UShort:
        case QMetaType::UInt:
            return QVariant(uint(v));
        default:
            return QVariant(int(v));
        }
    }
    case Kind::Real: {
        // As the driver under high precision: the number's text.
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, m_reals[size_t(row)], std::chars_format::fixed);
        return QString::fromLatin1(buf, r.ptr - buf);
    }
    case Kind::Decimal:
        return decimalText(m_ints[size_t(row)], m_scale);
    case Kind::Date:
        return QDate::fromJulianDay(m_ints[size_t(row)]);
    case Kind::Text:
        return fromServerText(m_fieldType, m_arena->get(m_texts[size_t(row)]));
    case Kind::Variant:
        break;
    }
    return QVariant();
}

CellNumber Column::number(qsizetype row) const
{
    CellNumber n;
    // An overridden cell reports Other, so callers read value() instead of typed storage that the
    // override replaced.
    if (!m_overrides.isEmpty() && m_overrides.contains(row)) {
        n.form = CellNumber::Other;
        return n;
    }
    if (m_kind == Kind::Variant || m_kind == Kind::Text || m_kind == Kind::Date
        || (!m_raw.isEmpty() && m_raw.contains(row))) {
        n.form = isNull(row) ? CellNumber::Null : CellNumber::Other;
        return n;
    }
    if (nullBit(row))
        return n;
    switch (m_kind) {
    case Kind::Integer:
        // A negative stored value here means an unsigned value above the qint64 maximum, which
        // `integer` cannot hold.
        if (m_fieldType == QMetaType::ULongLong && m_ints[size_t(row)] < 0) {
            n.form = CellNumber::Other; // beyond qint64
            return n;
        }
        n.form = CellNumber::Integer;
        n.integer = m_ints[size_t(row)];
        break;
    case Kind::Real:
        n.form = CellNumber::Real;
        n.real = m_reals[size_t(row)];
        break;
    case Kind::Decimal:
        n.form = CellNumber::Decimal;
        n.integer = m_ints[size_t(row)];
        n.scale = m_scale;
        break;
    default:
        n.form = CellNumber::Other;
        break;
    }
    return n;
}

bool Column::stored(qsizetype row) const
{
    // True only when typed storage holds the cell's real value.
    return !nullBit(row) && (m_overrides.isEmpty() || !m_overrides.contains(row))
           && (m_raw.isEmpty() || !m_raw.contains(row));
}

bool Column::textBytes(qsizetype row, QByteArrayView *bytes) const
{
    if (m_kind != Kind::Text || !stored(row))
        return false;
    *bytes = m_arena->get(m_texts[size_t(row)]);
    return true;
}

bool Column::julianDay(qsizetype row, qint64 *day) const
{
    if (m_kind != Kind::Date || !stored(row))
        return false;
    *day = m_ints[size_t(row)];
    return true;
}

void Column::setValue(qsizetype row, const QVariant &value)
{
    // Fetched kinds keep their typed storage untouched; every reader checks m_overrides first.
    if (m_kind == Kind::Variant)
        m_variants[size_t(row)] = value;
    else
        m_overrides.insert(row, value);
}

Column Column::gather(const Column &source, const QVector<int> &rows)
{
    // A Text source is built as Variant so the constructor allocates no arena or slots. The real
    // kind is then restored and the shared arena outlives either column.
    Column out(source.m_kind == Kind::Text ? Kind::Variant : source.m_kind, source.m_fieldType, source.m_scale);
    out.m_kind = source.m_kind;
    out.m_arena = source.m_arena;
    out.m_dedupe = false;
    const size_t n = size_t(rows.size());
    out.m_nulls.assign((n + 63) / 64, 0);
    switch (source.m_kind) {
    case Kind::Integer:
    case Kind::Decimal:
    case Kind::Date:
        out.m_ints.reserve(n);
        break;
    case Kind::Real:
        out.m_reals.reserve(n);
        break;
    case Kind::Text:
        out.m_texts.reserve(n);
        break;
    case Kind::Variant:
        out.m_variants.reserve(n);
        break;
    }
    // Each entry of `rows` must be a valid source row. Output row i copies source row rows[i], and
    // its null bit, raw text and override are re-keyed to i.
    for (size_t i = 0; i < n; ++i) {
        const qsizetype from = rows[qsizetype(i)];
        if (source.m_kind != Kind::Variant && source.nullBit(from))
            out.m_nulls[i >> 6] |= quint64(1) << (i & 63);
        switch (source.m_kind) {
        case Kind::Integer:
        case Kind::Decimal:
        case Kind::Date:
            out.m_ints.push_back(source.m_ints[size_t(from)]);
            break;
        case Kind::Real:
            out.m_reals.push_back(source.m_reals[size_t(from)]);
            break;
        case Kind::Text:
            out.m_texts.push_back(source.m_texts[size_t(from)]);
            break;
        case Kind::Variant:
            out.m_variants.push_back(source.m_variants[size_t(from)]);
            break;
        }
        if (!source.m_raw.isEmpty()) {
            const auto it = source.m_raw.constFind(from);
            if (it != source.m_raw.constEnd())
                out.m_raw.insert(qsizetype(i), *it);
        }
        if (!source.m_overrides.isEmpty()) {
            const auto it = source.m_overrides.constFind(from);
            if (it != source.m_overrides.constEnd())
                out.m_overrides.insert(qsizetype(i), *it);
        }
    }
    out.m_size = qsizetype(n);
    return out;
}

// The integer conversions yield 0 for text that does not parse, and an empty date or time text
// gives a null value.
QVariant Column::fromServerText(int fieldType, QByteArrayView text)
{
    switch (fieldType) {
    case QMetaType::QByteArray:
        return QByteArray(text.data(), text.size());
    case QMetaType::LongLong:
        return QString::fromUtf8(text).toLongLong();
    case QMetaType::ULongLong:
        return QString::fromUtf8(text).toULongLong();
    case QMetaType::Char:
    case QMetaType::Short:
    case QMetaType::Int:
        return QString::fromUtf8(text).toInt();
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return QString::fromUtf8(text).toUInt();
    case QMetaType::QDate:
        return text.isEmpty() ? QDate() : QDate::fromString(QString::fromUtf8(text), Qt::ISODate);
    case QMetaType::QTime:
        return text.isEmpty() ? QTime() : QTime::fromString(QString::fromUtf8(text), Qt::ISODate);
    case QMetaType::QDateTime: {
        QString val = QString::fromUtf8(text);
        if (val.isEmpty())
            return QDateTime();
        // TIMESTAMP(14) of old servers: yyyyMMddhhmmss.
        if (val.size() == 14)
            val.insert(4, u'-').insert(7, u'-').insert(10, u'T').insert(13, u':').insert(16, u':');
        return QDateTime::fromString(val, Qt::ISODate);
    }
    default: // texts, and DOUBLE / DECIMAL as the driver gives them under high precision
        return QString::fromUtf8(text);
    }
}
