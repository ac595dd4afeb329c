#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

class TextArena;

// A number as a column holds it, read without building a QVariant.
struct CellNumber
{
    enum Form : quint8 { Null, Integer, Real, Decimal, Other };
    Form form = Null;
    int scale = 0;       // Decimal: digits after the point
    qint64 integer = 0;  // Integer, or the Decimal's digits as a whole number
    double real = 0;     // Real
};

// One field of a fetched result, stored by type: integers, DOUBLE and DECIMAL values, dates as
// numbers; texts as UTF-8 in an arena shared with copies (repeated texts once); NULL as a bit.
// A value is turned into the QVariant the Qt MySQL driver gives (high precision: DOUBLE and
// DECIMAL as their text) only when asked for. A value whose typed form could not give back the
// server's text exactly keeps that text. Fetched columns only grow while fetching; later
// writes go to a small table of overrides.
class Column
{
public:
    enum class Kind : quint8 {
        Integer, // signed or unsigned (bits of a quint64), by field type
        Real,    // FLOAT, DOUBLE
        Decimal, // DECIMAL with a fixed number of digits after the point
        Date,    // Julian day
        Text,    // texts, bytes and other values kept as the server's text
        Variant, // calculated fields: any QVariant
    };

    Column(Kind kind, int fieldType, int scale = 0);
    Column(Column &&) noexcept;
    Column &operator=(Column &&) noexcept;
    ~Column();

    Kind kind() const { return m_kind; }
    int fieldType() const { return m_fieldType; } // QMetaType id of the field
    qsizetype size() const { return m_size; }

    // Fetching: a value as the server's text, or NULL.
    void appendText(const char *data, size_t size);
    void appendNull();
    // Variant columns: `rows` invalid values.
    void resizeVariants(qsizetype rows);

    bool isNull(qsizetype row) const;
    QVariant value(qsizetype row) const;
    void setValue(qsizetype row, const QVariant &value);
    CellNumber number(qsizetype row) const;
    // A stored text's UTF-8 bytes (valid while the column lives: a repeated text has the same
    // address) or a stored date, without a QVariant; false for NULL, a value written after the
    // fetch, one kept as the server's text, or another kind.
    bool textBytes(qsizetype row, QByteArrayView *bytes) const;
    bool julianDay(qsizetype row, qint64 *day) const;

    // A column with the given rows of `source` (sharing its texts).
    static Column gather(const Column &source, const QVector<int> &rows);

    // The QVariant the Qt MySQL driver makes of a value's text in a field of this type.
    static QVariant fromServerText(int fieldType, QByteArrayView text);

private:
    bool stored(qsizetype row) const;
    bool nullBit(qsizetype row) const { return (m_nulls[size_t(row) >> 6] >> (row & 63)) & 1; }
    void pushNullBit(bool null);
    void keepRaw(const char *data, size_t size);
    QVariant typedValue(qsizetype row) const;

    Kind m_kind;
    int m_fieldType;
    int m_scale;
    qsizetype m_size = 0;
    std::vector<quint64> m_nulls;
    std::vector<qint64> m_ints;   // Integer, Decimal, Date
    std::vector<double> m_reals;  // Real
    std::vector<quint64> m_texts; // Text: arena references
    std::vector<QVariant> m_variants;
    std::shared_ptr<TextArena> m_arena;
    std::vector<quint64> m_slots; // Text while repeated texts are looked up: references + 1
    bool m_dedupe = true;
    qsizetype m_distinct = 0;
    QHash<qsizetype, QByteArray> m_raw;      // server text of values the typed form cannot give back
    QHash<qsizetype, QVariant> m_overrides;  // values written after the fetch
};

// The fields and columns of a fetched result.
struct ColumnTable
{
    QStringList fields;
    QVector<int> types; // QMetaType ids per field
    std::vector<Column> columns;
    qsizetype rows = 0;
};
