#pragma once

#include <QObject>

class TFormMain;
class TFormMacroExpert;
class TFormQueryParam;
class TFormStartCheck;

// The analysis windows of the main window: created once and opened from the "Анализ" actions.
class AnalysisWindows : public QObject
{
    Q_OBJECT
public:
    // Makes the windows (needs the form's data module) and connects ActionAdvQuery,
    // ActionOstCheck and the cash-flow window's MDI place.
    static AnalysisWindows *install(TFormMain &form);

    TFormQueryParam *FormQueryParam() const { return m_query; }
    TFormStartCheck *FormStartCheck() const { return m_startCheck; }
    TFormMacroExpert *FormMacroExpert() const { return m_macroExpert; }

    void ActionAdvQueryExecute();
    void ActionOstCheckExecute();

private:
    explicit AnalysisWindows(TFormMain &form);

    TFormMain &m_form;
    TFormQueryParam *m_query;
    TFormStartCheck *m_startCheck;
    TFormMacroExpert *m_macroExpert = nullptr;
};
