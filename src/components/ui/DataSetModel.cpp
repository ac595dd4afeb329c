/*
 * Adapts a DataSet to a Qt table model whose columns are the GridColumn list rather than the data
 * set's fields. Each column is mapped to a field index and type, refreshed whenever the columns or
 * the data set change. Data set reset, row-change and destruction signals become model resets and
 * dataChanged, and every change marks the footers stale so they are computed lazily on the next
 * read. Edits pass through input conversion, an equality check and an optional before-post hook
 * before being written back, and m_resetCount lets setData notice a hook that reloaded the data.
 */
#include "DataSetModel.h"

#include "ShownText.h"

#include "components/CellText.h"
#include "data/DataSet.h"
#include "data/FormatFloat.h"

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSet(DataSet *dataSet)
{
    // Setting the same data set does nothing. Otherwise the whole swap happens inside one model
    // reset, so views never see the old set's rows with the new field mapping.
    if (dataSet == m_dataSet)
        return;
    beginResetModel();
    for (const auto &c : std::as_const(m_dataSetConnections))
        disconnect(c);
    m_dataSetConnections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        m_dataSetConnections = {
            connect(dataSet, &DataSet::aboutToReset, this, &DataSetModel::dataSetAboutToReset),
            connect(dataSet, &DataSet::reset, this, &DataSetModel::dataSetReset),
            connect(dataSet, &DataSet::rowChanged, this, &DataSetModel::dataSetRowChanged),
            connect(dataSet, &QObject::destroyed, this, [this] {
                // A destroyed data set drops the connections and resets the model and its footers.
                beginResetModel();
                m_dataSetConnections.clear();
                refreshFieldIndexes();
                endResetModel();
                invalidateFooters();
            }),
        };
    }
    refreshFieldIndexes();
    // Counted as a reset, so a before-post hook that swaps the data set stops the write in
    // setData.
    ++m_resetCount;
    endResetModel();
    invalidateFooters();
}

void DataSetModel::dataSetAboutToReset()
{
    // m_resetting pairs aboutToReset with reset: a repeated aboutToReset is ignored so
    // beginResetModel is not nested.
    if (m_resetting)
        return;
    m_resetting = true;
    ++m_resetCount;
    beginResetModel();
}

void DataSetModel::dataSetReset()
{
    // A reset with no aboutToReset before it opens its own model reset, so begin and end always
    // match.
    if (!m_resetting)
        beginResetModel();
    refreshFieldIndexes();
    m_resetting = false;
    endResetModel();
    invalidateFooters();
}

void DataSetModel::dataSetRowChanged(int row)
{
    // Rows outside the model are not signalled, but the footers go stale either way.
    if (row >= 0 && row < rowCount() && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, m_columns.size() - 1));
    invalidateFooters();
}

void DataSetModel::refreshFieldIndexes()
{
    m_fieldIndex.resize(m_columns.size());
    m_fieldType.resize(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        // Each column's field is looked up by name. -1 and UnknownType mark columns with no such
        // field; rawValue can fill these from the value handler, and flags keeps them read-only.
        const int f = m_dataSet ? m_dataSet->fieldIndex(m_columns[c].field) : -1;
        m_fieldIndex[c] = f;
        m_fieldType[c] = f >= 0 ? m_dataSet->fieldType(f) : int(QMetaType::UnknownType);
    }
}

int DataSetModel::addColumn(const GridColumn &column)
{
    const int n = m_columns.size();
    beginInsertColumns(QModelIndex(), n, n);
    m_columns.append(column);
    // A pixel width of 0 is appended alongside, so m_pixelWidths stays as long as m_columns.
    m_pixelWidths.append(0);
    refreshFieldIndexes();
    endInsertColumns();
    invalidateFooters();
    return n;
}

void DataSetModel::clearColumns()
{
    beginResetModel();
    m_columns.clear();
    m_pixelWidths.clear();
    refreshFieldIndexes();
    endResetModel();
    invalidateFooters();
}

int DataSetModel::columnOf(const QString &field) const
{
    // The first match wins, with case ignored; -1 when there is none.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void DataSetModel::setColumn(int index, const GridColumn &column)
{
    if (index < 0 || index >= m_columns.size())
        return;
    // The whole column is repainted and the footers invalidated, because its format, field or
    // footer kind may have changed.
    m_columns[index] = column;
    refreshFieldIndexes();
    emit headerDataChanged(Qt::Horizontal, index, index);
    if (rowCount() > 0)
        emit dataChanged(this->index(0, index), this->index(rowCount() - 1, index));
    invalidateFooters();
    emit columnChanged(index);
}

void DataSetModel::setPixelWidth(int index, int width)
{
    // Negative widths are stored as 0, which means no stored width; out-of-range indexes are
    // ignored.
    if (index >= 0 && index < m_pixelWidths.size())
        m_pixelWidths[index] = qMax(0, width);
}

int DataSetModel::pixelWidth(int index) const
{
    return index >= 0 && index < m_pixelWidths.size() ? m_pixelWidths[index] : 0;
}

void DataSetModel::setReadOnly(bool on)
{
    m_readOnly = on;
}

static void touchAll(DataSetModel *model)
{
    // One dataChanged over the whole table makes views repaint after a colour or handler change.
    if (model->rowCount() > 0 && model->columnCount() > 0)
        emit model->dataChanged(model->index(0, 0),
                                model->index(model->rowCount() - 1, model->columnCount() - 1));
}

void DataSetModel::setTextColor(const QColor &color)
{
    m_textColor = color;
    touchAll(this);
}

void DataSetModel::setFontColorHandler(ColorHandler handler)
{
    m_fontColor = std::move(handler);
    touchAll(this);
}

void DataSetModel::setBackgroundHandler(ColorHandler handler)
{
    m_background = std::move(handler);
    touchAll(this);
}

void DataSetModel::setValueHandler(ValueHandler handler)
{
    m_values = std::move(handler);
    touchAll(this);
}

QVariant DataSetModel::rawValue(int row, int column) const
{
    if (!m_dataSet || column < 0 || column >= m_fieldIndex.size())
        return QVariant();
    // Columns mapped to no field are answered by the value handler when one is set.
    if (m_fieldIndex[column] < 0 && m_values)
        return m_values(row, m_columns.at(column).field);
    return m_dataSet->value(row, m_fieldIndex[column]);
}

// A value of a number field as a double, when its text would read back as the same one.
static bool formattedNumber(const DataSet &data, int row, int field, double *number)
{
    // A decimal is an integer count of units of 10^-scale; for example, integer 12345 at scale 2
    // gives 12345 / 100 = 123.45.
    const CellNumber n = data.number(row, field);
    switch (n.form) {
    case CellNumber::Real:
        *number = n.real; // what its text reads back as
        return true;
    case CellNumber::Decimal: {
        // Exact digits over an exact power of ten: the nearest double, as reading the text gives.
        constexpr qint64 Exact = qint64(1) << 53;
        // Integers beyond 2^53 or powers beyond 1e22 are not exact as doubles. Those return false,
        // and data() falls back to the text path.
        if (n.integer > Exact || n.integer < -Exact || n.scale < 0 || n.scale > 22)
            return false;
        static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        *number = double(n.integer) / Powers[n.scale];
        return true;
    }
    default:
        return false; // NULL and the rest as before
    }
}

int DataSetModel::fieldType(int column) const
{
    // UnknownType for a column out of range.
    return m_fieldType.value(column, QMetaType::UnknownType);
}

bool DataSetModel::isNumericColumn(int column) const
{
    return CellText::isNumericType(fieldType(column));
}

Qt::Alignment DataSetModel::columnAlignment(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return Qt::AlignLeft;
    const GridColumn &c = m_columns[column];
    // An explicit horizontal alignment wins; otherwise numeric columns and sum or average footers
    // align right.
    const Qt::Alignment own = c.alignment & Qt::AlignHorizontal_Mask;
    if (own)
        return own;
    if (isNumericColumn(column) || c.footer == FooterKind::Sum || c.footer == FooterKind::Average)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

bool DataSetModel::hasFooters() const
{
    for (const GridColumn &c : m_columns)
        if (c.footer != FooterKind::None)
            return true;
    return false;
}

void DataSetModel::invalidateFooters()
{
    m_footersValid = false;
    emit footersChanged();
}

void DataSetModel::computeFooters() const
{
    // Text footers take their static text. Other kinds use footerField when set, else the column's
    // field, and are computed only while the data set is open. Columns without a footer stay null.
    m_footerValues.fill(QVariant(), m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c) {
        const GridColumn &col = m_columns[c];
        if (col.footer == FooterKind::Text) {
            m_footerValues[c] = col.footerText;
        } else if (col.footer != FooterKind::None && m_dataSet && m_dataSet->isOpen()) {
            const QString field = col.footerField.isEmpty() ? col.field : col.footerField;
            m_footerValues[c] = FooterCalc::compute(*m_dataSet, field, col.footer);
        }
    }
    m_footersValid = true;
}

QVariant DataSetModel::footerValue(int column) const
{
    // All footers are recomputed together on the first read after invalidation.
    if (!m_footersValid)
        computeFooters();
    return m_footerValues.value(column);
}

QString DataSetModel::footerText(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return QString();
    const GridColumn &c = m_columns[column];
    const QVariant value = footerValue(column);
    // Static text is returned as it is; computed values go through the column's display format.
    if (c.footer == FooterKind::Text)
        return value.toString();
    return CellText::display(value, c.displayFormat);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet)
        return 0;
    return m_dataSet->rowCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataSet)
        return QVariant();
    const int row = index.row();
    const int col = index.column();
    const GridColumn &c = m_columns.at(col);
    switch (role) {
    case Qt::DisplayRole: {
        // Fast path for formatted columns without a pick list. When formattedNumber succeeds, the
        // number is formatted directly; NULL and other kinds fall through to the general text
        // path.
        if (c.pickList.isEmpty() && !c.displayFormat.isEmpty()) {
            // A formatted number straight from the column: no text made and read back per cell.
            double number = 0;
            if (m_dataSet && formattedNumber(*m_dataSet, row, m_fieldIndex.value(col, -1), &number))
                return FormatFloat(c.displayFormat, number);
        }
        const QVariant v = rawValue(row, col);
        return c.pickList.isEmpty() ? CellText::display(v, c.displayFormat) : c.pickList.textFor(v);
    }
    case Qt::EditRole: {
        const QVariant v = rawValue(row, col);
        // Editors get plain edit text, or the raw key for pick-list columns.
        return c.pickList.isEmpty() ? QVariant(CellText::editText(v)) : v;
    }
    case RawValueRole:
        return rawValue(row, col);
    case FieldNameRole:
        return c.field;
    case Qt::TextAlignmentRole: {
        // Without an explicit alignment the field type decides; a column with no known type checks
        // each cell's own value.
        Qt::Alignment h = c.alignment & Qt::AlignHorizontal_Mask;
        if (!h) {
            const int type = fieldType(col);
            const bool numeric = type == QMetaType::UnknownType ? CellText::isNumeric(rawValue(row, col))
                                                                : CellText::isNumericType(type);
            h = numeric ? Qt::AlignRight : Qt::AlignLeft;
        }
        return int(h | Qt::AlignVCenter);
    }
    case CellColorRole:
        if (m_fontColor) {
            const QColor color = m_fontColor(row, c.field);
            if (color.isValid())
                return color;
        }
        return QVariant();
    case Qt::ForegroundRole: {
        // Order of precedence: the font-colour handler, then the column's colour, then the
        // model-wide colour. An invalid colour from the handler falls through.
        if (m_fontColor) {
            const QColor color = m_fontColor(row, c.field);
            if (color.isValid())
                return color;
        }
        if (c.textColor.isValid())
            return c.textColor;
        if (m_textColor.isValid())
            return m_textColor;
        return QVariant();
    }
    case Qt::BackgroundRole:
        if (m_background) {
            const QColor color = m_background(row, c.field);
            if (color.isValid())
                return color;
        }
        if (c.background.isValid())
            return c.background;
        return QVariant();
    case Qt::FontRole:
        if (c.font)
            return *c.font;
        return QVariant();
    case Qt::ToolTipRole:
        // The per-cell hint from the handler comes first, then the model-wide hint.
        if (m_hintHandler) {
            const QString text = m_hintHandler(row, c.field);
            if (!text.isEmpty())
                return ShownText::toolTip(text);
        }
        if (!m_hint.isEmpty())
            return ShownText::toolTip(m_hint);
        return QVariant();
    default:
        return QVariant();
    }
}

static bool sameValue(const QVariant &a, const QVariant &b)
{
    // Two nulls or two invalid values are equal, and a null never equals a value. Values of
    // different types are compared by their trimmed edit text.
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    if (a.typeId() != b.typeId())
        return CellText::editText(a).trimmed() == CellText::editText(b).trimmed();
    return a == b;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only EditRole writes on editable cells are accepted.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const int col = index.column();
    const GridColumn &c = m_columns.at(col);
    const QVariant old = rawValue(row, col);
    QVariant newValue = value;
    // Typed text for plain columns is converted to the field's type, or to the old value's type
    // when the column has no known type. A failed conversion rejects the edit.
    if (c.pickList.isEmpty() && value.typeId() == QMetaType::QString) {
        int type = fieldType(col);
        if (type == QMetaType::UnknownType && old.isValid() && !old.isNull())
            type = old.typeId();
        bool ok = false;
        newValue = CellText::fromInput(value.toString(), type, &ok);
        if (!ok)
            return false;
    } else if (!c.pickList.isEmpty() && value.isValid() && fieldType(col) != QMetaType::UnknownType
               && value.typeId() != fieldType(col)) {
        // If the conversion fails, the key is kept in its given type.
        QVariant converted = value; // a key of the list stored in the field's own type
        if (converted.convert(QMetaType(fieldType(col))))
            newValue = converted;
    }
    // An unchanged value reports success without calling the hook or writing.
    if (sameValue(old, newValue))
        return true;
    const QString field = c.field; // the hook may change the columns
    // If the hook reloads the data set, the count moves, and the row number may name another
    // record.
    const quint64 resets = m_resetCount;
    if (m_beforePost && !m_beforePost(row, field, newValue)) {
        // A rejected edit repaints the cell so the view shows the stored value again, unless the
        // hook reset the model.
        if (resets == m_resetCount && row < rowCount())
            emit dataChanged(index, index);
        return false;
    }
    // A hook that reloaded the data set has dealt with the edit; the row is another one now.
    if (resets != m_resetCount || !m_dataSet || row >= rowCount())
        return false;
    m_dataSet->setValue(row, field, newValue);
    emit valueEdited(row, field);
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Editable only when the model and the column are writable and the column maps to a real
    // field.
    if (!m_readOnly && !m_columns.at(index.column()).readOnly && m_fieldIndex.value(index.column(), -1) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal header has data; vertical sections return nothing.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[section].title;
    case FieldNameRole:
        return m_columns[section].field;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}
