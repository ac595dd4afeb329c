#pragma once

#include <QDialog>

class Connection;
class DataGrid;
class DataSet;
class QDateEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The payment search window ("Поиск данных"): the four pages of choices and the result grid.
// The select itself is built by BuildPaymentSearch.
class TFormQueryParam : public QDialog
{
    Q_OBJECT
public:
    // plantList: the branch list of the login (PLANT_NAME, SENDPREFIX), read on every showing.
    TFormQueryParam(Connection &connection, DataSet &plantList, QWidget *parent = nullptr);

    DataSet *SQLClientDataSetRez() const { return m_rez; }
    DataGrid *DBGridEh1() const { return m_grid; }
    QString SearchQueryText() const { return m_searchQueryText; }

    void FormShow();
    void TabSheet2Show();
    void TabSheet3Show();
    void ButSelectKOMUClick();
    void ButSelectSubjectClick();
    void ButClearClick();
    void ButClearSubjectClick();
    void ButAllPlantClick();
    void ButClearPlantSelectClick();
    void ButInvertPlantSelectClick();
    void ButMakeQueryClick();
    void DBGridEh1TitleClick(const QString &field);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildCommonPage();
    QWidget *buildKomuPage();
    QWidget *buildSubjectPage();
    QWidget *buildResultPage();
    void setAllTicks(int mode); // 0 clear, 1 set, 2 flip

    Connection &m_connection;
    DataSet &m_plantList;
    DataSet *m_rez;
    QStringList m_plantCodes;
    QString m_searchQueryText;
    bool m_searching = false;
    QPushButton *m_make;
    QTabWidget *m_pages;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QListWidget *m_plants;
    QRadioButton *m_noGroup;
    QRadioButton *m_komuGroup;
    QRadioButton *m_subjectGroup;
    QRadioButton *m_allKomu;
    QRadioButton *m_selectedKomu;
    QPlainTextEdit *m_komuMemo;
    QListWidget *m_allKomuList;
    QRadioButton *m_allSubject;
    QRadioButton *m_selectedSubject;
    QPlainTextEdit *m_subjectMemo;
    QListWidget *m_allSubjectList;
    DataGrid *m_grid;
};
