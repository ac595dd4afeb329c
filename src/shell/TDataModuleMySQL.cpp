/*
 * Owns the program's connection and two data sets built on it, all parented to the module. The
 * plant list gets its statement and a client-side filter at construction. CloseDayDatasets closes
 * the registered day sets before the plant list.
 */
#include "TDataModuleMySQL.h"

#include "data/Connection.h"
#include "data/DataSet.h"

TDataModuleMySQL::TDataModuleMySQL(QObject *parent)
    : QObject(parent), m_connection(new Connection(this)),
      m_plantList(new DataSet(m_connection, QStringLiteral("SQLClientDataSetPlantList"), this)),
      m_levelList(new DataSet(m_connection, QStringLiteral("SQLClientDataSetLevelList"), this))
{
    setObjectName(QStringLiteral("DataModuleMySQL"));
    m_plantList->setCommandText(plantListStatement());
    // The flag is compared as text: any value other than "True", including an empty one, keeps the
    // row.
    m_plantList->setFilter([](const DataSet &ds, int row) {
        return ds.rawValue(row, QStringLiteral("OFF_FLAG")).toString() != QLatin1String("True");
    });
    m_plantList->setFiltered(true);
}

TDataModuleMySQL::~TDataModuleMySQL() = default;

QString TDataModuleMySQL::plantListStatement()
{
    return QStringLiteral("select * from plantlist");
}

void TDataModuleMySQL::CloseDayDatasets()
{
    // An unset closer is skipped, so only the plant list closes until a closer has been
    // registered.
    if (m_dayCloser)
        m_dayCloser();
    m_plantList->close();
}
