#pragma once

#include "GridColumn.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QVector>
#include <functional>

#include "data/DataSet.h"

// The table model of a DataGrid: the columns defined in code over the visible rows of a DataSet.
// No copy of the rows: every call reads the data set's vector. Display formats apply in
// Qt::DisplayRole only; RawValueRole gives the field value as fetched (NULL stays NULL), and
// footers are computed from raw values in fixed point. Footers are recomputed lazily, when first
// read after the rows changed.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        RawValueRole = Qt::UserRole + 1, // the field value, unformatted
        FieldNameRole,                   // the column's field name
        CellColorRole,                   // the font colour callback's colour (wins over selection)
    };
    using ColorHandler = std::function<QColor(int row, const QString &field)>;
    using HintHandler = std::function<QString(int row, const QString &field)>;
    using BeforePost = std::function<bool(int row, const QString &field, const QVariant &value)>;
    // Values of columns whose field the data set does not have (figures the view works out).
    using ValueHandler = std::function<QVariant(int row, const QString &field)>;

    explicit DataSetModel(QObject *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_dataSet; }

    // Columns.
    int addColumn(const GridColumn &column);
    void clearColumns();
    int columnCountDefined() const { return m_columns.size(); }
    const GridColumn &column(int index) const { return m_columns.at(index); }
    int columnOf(const QString &field) const; // -1 when absent; without regard to case
    // Replaces a column's definition; views are told about titles, cells and footers.
    void setColumn(int index, const GridColumn &column);
    // A width in real pixels (dragged by the user or read from a layout) that wins over the
    // column's designed width until code sets a new one; 0 drops it. No signal.
    void setPixelWidth(int index, int width);
    int pixelWidth(int index) const; // 0 when none

    // Behaviour.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    void setTextColor(const QColor &color);
    QColor textColor() const { return m_textColor; }
    void setFontColorHandler(ColorHandler handler);
    void setBackgroundHandler(ColorHandler handler);
    void setHintHandler(HintHandler handler) { m_hintHandler = std::move(handler); }
    void setValueHandler(ValueHandler handler);
    void setHint(const QString &hint) { m_hint = hint; }
    QString hint() const { return m_hint; }
    void setBeforePost(BeforePost hook) { m_beforePost = std::move(hook); }

    // Values.
    QVariant rawValue(int row, int column) const;
    int fieldType(int column) const; // QMetaType id of the column's field, UnknownType if none
    int fieldIndex(int column) const { return m_fieldIndex.value(column, -1); } // in the data set
    bool isNumericColumn(int column) const;
    Qt::Alignment columnAlignment(int column) const; // horizontal, after the number rule

    // Footers.
    bool hasFooters() const;
    QVariant footerValue(int column) const;
    QString footerText(int column) const;
    void invalidateFooters();

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void footersChanged();
    void columnChanged(int index);
    // An edit was accepted by the before-post hook and written to the data set.
    void valueEdited(int row, const QString &field);

private:
    void dataSetAboutToReset();
    void dataSetReset();
    void dataSetRowChanged(int row);
    void refreshFieldIndexes();
    void computeFooters() const;

    QPointer<DataSet> m_dataSet;
    QVector<GridColumn> m_columns;
    QVector<int> m_pixelWidths; // per column: real width overriding the designed one, 0 if none
    QVector<int> m_fieldIndex;  // per column: field index in the data set, -1 if none
    QVector<int> m_fieldType;   // per column: QMetaType id
    bool m_readOnly = false;
    QColor m_textColor;
    ValueHandler m_values;
    ColorHandler m_fontColor;
    ColorHandler m_background;
    HintHandler m_hintHandler;
    QString m_hint;
    BeforePost m_beforePost;
    bool m_resetting = false;
    quint64 m_resetCount = 0;

    mutable bool m_footersValid = false;
    mutable QVector<QVariant> m_footerValues;
    QVector<QMetaObject::Connection> m_dataSetConnections;
};
