/*
 * Defines the main window's fixed catalogue of actions and where they appear. buildActions creates
 * one ActionInfo per action, actions() keeps that vector for the whole program, and find() looks
 * names up in it. toolBar() and menus() refer to actions only by name, with "-" as a separator, so
 * an action renamed in the catalogue must be renamed in those lists too. Enabling is not decided
 * here: each entry only carries an ActionRule for ActionRules::enabled to evaluate against the
 * session.
 */
#include "ActionCatalog.h"

namespace {
// Fills one ActionInfo. The rule defaults to Always and the key list to empty, so most entries
// pass only name, caption and hint; checkable and checked stay false here and are set later in
// buildActions.
ActionInfo entry(const char *name, const QString &caption, const QString &hint, ActionRule rule = ActionRule::Always,
                const QStringList &keys = {})
{
    ActionInfo s;
    s.name = QString::fromLatin1(name);
    s.caption = caption;
    s.hint = hint;
    s.rule = rule;
    s.keys = keys;
    return s;
}

// The vector's order is the order that actions() returns and find() searches. find() returns the
// first entry with a given name, so a duplicated name would hide the later entry.
QVector<ActionInfo> buildActions()
{
    using R = ActionRule;
    // An empty hint (QString()) is stored as it is. Entries without a rule argument are always
    // enabled, including the three sales report prints and ActionShowToolbar.
    QVector<ActionInfo> a{
        entry("ActionDaySelect", QStringLiteral("Выбрать дату"), QStringLiteral("Выбрать данные за указанный день")),
        entry("ActionOstCheck", QStringLiteral("Динамика остатков"), QStringLiteral("Динамика остатков"), R::GraphQuery),
        entry("ActionAdvQuery", QStringLiteral("Поиск данных"),
             QStringLiteral("Выборка данных по видам оплат и поставщикам"), R::LocatePay),
        entry("ActionSendMessage", QStringLiteral("Сообщение"),
             QStringLiteral("Послать сообщение другому пользователю программы"), R::BankDataTab),
        entry("ActionHelpOnWork", QStringLiteral("Инструкция по работе"),
             QStringLiteral("Краткие инструкции по работе с этой программой"), R::Always, {QStringLiteral("F1")}),
        entry("ActionHelpAbout", QStringLiteral("О программе"), QStringLiteral("Справка о версии и авторе программы"),
             R::Always, {QStringLiteral("Ctrl+F1"), QStringLiteral("Alt+F1")}),
        entry("ActionExit", QStringLiteral("Вы&xод"), QStringLiteral("Завершить работу с программой")),
        entry("ActionLogin", QStringLiteral("Регистрация"), QStringLiteral("Подключение к базе данных по реестру")),
        entry("ActionPrintOstatok", QStringLiteral("Остатки"),
             QStringLiteral("Предварительный просмотр и печать данных по остаткам"), R::BankDataTab),
        entry("ActionPrintMoneyMove", QStringLiteral("Движение за день"),
             QStringLiteral("Предварительный просмотр и печать данных по движению средств"), R::BankDataTab),
        entry("ActionPrintAdvData", QStringLiteral("Подробности"),
             QStringLiteral("Предварительный просмотр и печать подробных данных о платежах"), R::BankDataTab),
        entry("ActionPrintBankLines", QStringLiteral("Банковские выписки"),
             QStringLiteral("Предварительный просмотр и печать информации по банковским выпискам"), R::BankDataTab),
        entry("ActionPrintBalans", QStringLiteral("Изменение баланса"),
             QStringLiteral("Предварительный просмотр и печать информации по изменению баланса"), R::BankBalansTab),
        entry("ActionPrintBudget", QStringLiteral("По статьям затрат"),
             QStringLiteral("Предварительный просмотр и печать расшифровки по статьям затрат"), R::BudgetTab),
        entry("ActionPrintCashReport", QStringLiteral("Кассовый отчет"), QStringLiteral("Печать кассового отчета"),
             R::CashReportTab),
        entry("ActionPrintBudMonth", QStringLiteral("Платежный календарь"),
             QStringLiteral("Предварительный просмотр и печать платежного календаря"), R::BudgetTab),
        entry("ActionPrintSalesSvod", QStringLiteral("Сводный"),
             QStringLiteral("Предварительный просмотр и печать сводного отчета по продажам")),
        entry("ActionPrintSalesPlant", QStringLiteral("По клиентам"),
             QStringLiteral("Предварительный просмотр и печать отчета по клиентам")),
        entry("ActionPrintSalesMonth", QStringLiteral("За каждый день"),
             QStringLiteral("Предварительный просмотр и печать отчета по продажам с расшифровкой по дням")),
        entry("ActionMacroExpert", QStringLiteral("Макроэкономический анализ"), QString(), R::BankDataTab),
        entry("ActionShowToolbar", QStringLiteral("Показать панель инструментов"), QString()),
        entry("ActionDBGridExport", QStringLiteral("Сохранить таблицу как..."),
             QStringLiteral("Сохранить текущую таблицу как")),
        entry("ActionDeleteDay", QStringLiteral("Удалить данные за день"),
             QStringLiteral("Удалить данные за выбранный день по выбранному учреждению"), R::DeleteDay),
        entry("ActionReloadBudMonth", QStringLiteral("Загрузить бюджет за месяц"), QString()),
        entry("ActionCashLimits", QStringLiteral("Лимиты остатков по банкам…"),
             QStringLiteral("Минимальные остатки банков по филиалам, проверяемые при утверждении"), R::CashLimits),
        entry("ActionStartDay", QStringLiteral("Начальная дата"), QString()),
        entry("ActionStopDay", QStringLiteral("Конечная дата"), QString()),
    };
    // The check flags are set by name after the list is built because entry() has no parameters
    // for them. ActionMacroExpert becomes checkable but starts unchecked, while ActionShowToolbar
    // starts both checkable and checked.
    for (ActionInfo &s : a) {
        if (s.name == QLatin1String("ActionMacroExpert"))
            s.checkable = true;
        if (s.name == QLatin1String("ActionShowToolbar"))
            s.checkable = s.checked = true;
    }
    return a;
}
} // namespace

const QVector<ActionInfo> &ActionCatalog::actions()
{
    // The function-local static is built on the first call, with thread-safe initialization since
    // C++11, and is never changed afterwards. References and pointers into it therefore stay valid
    // for the rest of the program.
    static const QVector<ActionInfo> list = buildActions();
    return list;
}

const ActionInfo *ActionCatalog::find(const QString &name)
{
    // Linear search by exact, case-sensitive name. It returns a pointer into the static list, or
    // nullptr for a name that is not an action, such as "-" or "ToolButton2".
    for (const ActionInfo &s : actions())
        if (s.name == name)
            return &s;
    return nullptr;
}

QStringList ActionCatalog::toolBar()
{
    // Separators are literal "-" entries, and "ToolButton2" is not in the action list, so looking
    // up either of them through find() yields nullptr.
    return {QStringLiteral("ActionDaySelect"), QStringLiteral("-"), QStringLiteral("ToolButton2"),
            QStringLiteral("-"), QStringLiteral("ActionOstCheck"), QStringLiteral("ActionAdvQuery"),
            QStringLiteral("-"), QStringLiteral("ActionSendMessage"), QStringLiteral("-"),
            QStringLiteral("ActionHelpOnWork"), QStringLiteral("ActionHelpAbout"), QStringLiteral("-"),
            QStringLiteral("ActionExit")};
}

const QVector<MenuInfo> &ActionCatalog::menus()
{
    // sep is rebuilt on every call but is read only while the static list is initialized on the
    // first call; later calls return that same list.
    const QString sep = QStringLiteral("-");
    // Each MenuInfo holds a caption, item names and submenus. Only the Печать menu has a submenu,
    // the sales reports, which by MenuInfo's rule comes after that menu's items.
    static const QVector<MenuInfo> list{
        {QStringLiteral("Реестр"),
         {QStringLiteral("ActionLogin"), sep, QStringLiteral("ActionSendMessage"), sep, QStringLiteral("ActionExit")},
         {}},
        {QStringLiteral("Печать"),
         {QStringLiteral("ActionPrintOstatok"), QStringLiteral("ActionPrintMoneyMove"),
          QStringLiteral("ActionPrintAdvData"), sep, QStringLiteral("ActionPrintBankLines"),
          QStringLiteral("ActionPrintBalans"), QStringLiteral("ActionPrintBudget"), sep,
          QStringLiteral("ActionPrintCashReport"), QStringLiteral("ActionPrintBudMonth")},
         {{QStringLiteral("Отчет по продажам"),
           {QStringLiteral("ActionPrintSalesSvod"), QStringLiteral("ActionPrintSalesPlant"),
            QStringLiteral("ActionPrintSalesMonth")},
           {}}}},
        {QStringLiteral("Дата промотра"), {QStringLiteral("ActionDaySelect")}, {}},
        {QStringLiteral("Анализ"),
         {QStringLiteral("ActionOstCheck"), QStringLiteral("ActionAdvQuery"), sep, QStringLiteral("ActionMacroExpert")},
         {}},
        {QStringLiteral("Сервис"),
         {QStringLiteral("ActionShowToolbar"), QStringLiteral("ActionDBGridExport"), sep,
          QStringLiteral("ActionDeleteDay"), sep, QStringLiteral("ActionReloadBudMonth"), sep,
          QStringLiteral("ActionCashLimits")},
         {}},
        {QStringLiteral("Справка"), {QStringLiteral("ActionHelpOnWork"), QStringLiteral("ActionHelpAbout")}, {}},
    };
    return list;
}
