/*
 * Turns payment row data into display rules: the cost-item hint text from the Level and Name
 * fields, a font colour from status and approval, and a re-sorted expense statement for a title
 * click. DBGridEh1TitleClick is the only part that acts on data sets. It closes the client set,
 * reopens the SQL set with the new text, and then feeds the client set from it.
 */
#include "PayRowDisplay.h"

#include "data/DataSet.h"

QString PayRowDisplay::hintText(const QString &kindCode, const std::array<QVariant, 5> &levels,
                                const std::array<QVariant, 5> &names)
{
    if (kindCode.isEmpty())
        return QString();
    QString text;
    // The loop stops at the first level that is not above 0. For example, Level1=3, Level2=7,
    // Level3=0 gives two CR LF lines: Name1 unindented and Name2 after 5 blanks. Level4 and Level5
    // are never read.
    for (int k = 0; k < 5 && levels[k].toInt() > 0; ++k)
        text += QString(k * 5, QLatin1Char(' ')) + names[k].toString().trimmed() + QStringLiteral("\r\n");
    return text;
}

QString PayRowDisplay::ClientDataSetDayDataAfterScroll(const DataSet &dataSet)
{
    // A closed data set, or one positioned past its end, yields the empty hint.
    if (!dataSet.isOpen() || dataSet.eof())
        return QString();
    std::array<QVariant, 5> levels;
    std::array<QVariant, 5> names;
    for (int k = 0; k < 5; ++k) {
        levels[k] = dataSet.fieldValue(QStringLiteral("Level%1").arg(k + 1));
        names[k] = dataSet.fieldValue(QStringLiteral("Name%1").arg(k + 1));
    }
    return hintText(dataSet.fieldValue(QStringLiteral("KindCode")).toString(), levels, names);
}

PayRowDisplay::CellColour PayRowDisplay::DBGridEh1DrawColumnCell(bool focusedCell, const QVariant &approveTime,
                                                                 const QVariant &flags)
{
    // Flags is compared as text, so any value whose text is not exactly "0" gives red, an empty
    // one included. This is checked before approval.
    if (flags.toString() != QLatin1String("0"))
        return CellColour::Red;
    // Approved means ApproveTime is non-null and its text is non-empty.
    if (!approveTime.isNull() && !approveTime.toString().isEmpty())
        return CellColour::Green;
    return focusedCell ? CellColour::White : CellColour::Navy;
}

std::uint32_t PayRowDisplay::argb(CellColour colour)
{
    switch (colour) {
    case CellColour::Navy: return 0xFF000080u;
    case CellColour::White: return 0xFFFFFFFFu;
    case CellColour::Green: return 0xFF008000u;
    case CellColour::Red: return 0xFFFF0000u;
    }
    // Reached only for a value outside the enumerators; it falls back to navy.
    return 0xFF000080u;
}

QString PayRowDisplay::orderFields(const QString &fieldName)
{
    if (fieldName.compare(QLatin1String("KindCode"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("daydata.Level1, daydata.Level2, daydata.Level3, daydata.Level4, daydata.Level5");
    return fieldName;
}

QString PayRowDisplay::sortedCommandText(const QString &commandText, const QString &fieldName)
{
    QString text = commandText;
    // Everything from the first " ORDER" on is cut off, so repeated clicks replace the sort
    // instead of stacking it. For example, "select ... ORDER BY NPP" clicked on KOMU becomes
    // "select ... ORDER BY KOMU".
    const int order = text.indexOf(QLatin1String(" ORDER"));
    if (order >= 0)
        text.truncate(order);
    return text + QStringLiteral(" ORDER BY ") + orderFields(fieldName);
}

void PayRowDisplay::DBGridEh1TitleClick(DataSet &sqlExpenses, DataSet *clientExpenses, const QString &fieldName)
{
    // The new text is built from the current command text before anything is closed.
    const QString text = sortedCommandText(sqlExpenses.commandText(), fieldName);
    // The client set is closed before its provider, and reopened from it only after the provider
    // is open again.
    if (clientExpenses)
        clientExpenses->close();
    sqlExpenses.close();
    sqlExpenses.setCommandText(text);
    sqlExpenses.open();
    if (clientExpenses)
        clientExpenses->openFrom(sqlExpenses);
}

QVector<GridColumnDef> PayRowDisplay::gridColumns(bool expenses)
{
    // Only KindCode, Flags and LastWriter are marked editable. ApproveTime is hidden but still
    // part of the row for DBGridEh1DrawColumnCell.
    return {
        {.field = QStringLiteral("NPP"), .title = QStringLiteral("№ п/п"), .width = 41},
        {.field = QStringLiteral("KOMU"),
         .title = expenses ? QStringLiteral("Поставщики и подрядчики") : QStringLiteral("Источник поступления"),
         .width = 177},
        {.field = QStringLiteral("KindCode"),
         .title = expenses ? QStringLiteral("Статья затрат") : QStringLiteral("Статья дохода"),
         .width = 99,
         .readOnly = false},
        {.field = QStringLiteral("SUBJECT"),
         .title = QStringLiteral("За что"),
         .width = 264,
         .footer = GridColumnDef::Footer::StaticText,
         .footerText = QStringLiteral("Итого за день")},
        {.field = QStringLiteral("PAY_SUM"),
         .title = QStringLiteral("Сумма"),
         .width = 142,
         .displayFormat = moneyFormat(),
         .footer = GridColumnDef::Footer::Sum},
        {.field = QStringLiteral("BANK"), .title = QStringLiteral("Банк"), .width = 109},
        {.field = QStringLiteral("Flags"),
         .title = QStringLiteral("Статус"),
         .readOnly = false,
         .widthInPixels = true,
         .pickTexts = flagTexts(),
         .pickValues = {0, 1}},
        {.field = QStringLiteral("LastWriter"), .title = QStringLiteral("Автор изменений"), .width = 100, .readOnly = false},
        {.field = QStringLiteral("ApproveTime"), .title = QStringLiteral("Время утверждения"), .visible = false},
    };
}
