#pragma once

#include <QObject>
#include <functional>

class Connection;
class DataSet;

// The data module: the one connection of the program and the data sets shared by the views.
// The day's data sets join it later; CloseDayDatasets closes whatever has been registered.
class TDataModuleMySQL : public QObject
{
    Q_OBJECT
public:
    explicit TDataModuleMySQL(QObject *parent = nullptr);
    ~TDataModuleMySQL() override;

    Connection &SQLConnection1() { return *m_connection; }
    // "select * from plantlist", filtered on the client by OFF_FLAG <> 'True'.
    DataSet &SQLClientDataSetPlantList() { return *m_plantList; }
    // The login's and the event log's working data set.
    DataSet &SQLClientDataSetLevelList() { return *m_levelList; }

    // Closes the day's data sets: the registered closer (the register's day sets), then the plant list.
    void CloseDayDatasets();
    void setDayDatasetsCloser(std::function<void()> closer) { m_dayCloser = std::move(closer); }

    static QString plantListStatement();

private:
    Connection *m_connection;
    DataSet *m_plantList;
    DataSet *m_levelList;
    std::function<void()> m_dayCloser;
};
