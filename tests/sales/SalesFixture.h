#pragma once

#include "TestDb.h"

#include <QString>

// A small sales world shared by the sales tests: June 2006 of three bread plants (AL, KD, SV),
// a branch without rows (XB), one outside the nine (ZZ) and one that is no bread plant (NB).
inline QString createSalesFixture(const QString &name)
{
    const QString db = TestDb::createFresh(name);
    TestDb::exec(db, {
        "INSERT INTO plantlist (SENDPREFIX, PLANT_NAME, ShortName, XLEB) VALUES "
        "('AL', 'Алчевский хлебокомбинат', 'Алчевск', 1), ('KD', 'Краснодонский хлебокомбинат', 'Краснодон', 1), "
        "('SV', 'Свердловский хлебокомбинат', 'Свердловск', 1), ('XB', 'Пустой хлебокомбинат', 'Пустой', 1), "
        "('ZZ', 'Чужой хлебокомбинат', 'Чужой', 1), ('NB', 'Не хлеб', 'Не хлеб', 0)",
        "INSERT INTO sales_saldo (PlantPrefix, CustomerOKPO, CustomerName, RepYear, RepMonth, Debet, Kredit) VALUES "
        "('AL', 100, 'Только сальдо', 2006, 6, 1000, 0), "
        "('AL', 200, 'Сальдо и продажи', 2006, 6, 500, 100), "
        "('AL', 300, 'Без сальдо', 2006, 5, 77, 0), "
        "('NB', 900, 'Не хлеб', 2006, 6, 5, 0)",
        "INSERT INTO sales (PlantPrefix, PAY_DATE, CustomerOKPO, CustomerName, ShipCount, ShipSum, PaySum) VALUES "
        "('AL', '2006-06-03', 200, 'Сальдо и продажи', 2, 300, 100), "
        "('AL', '2006-06-28', 200, 'Сальдо и продажи', 1, 200, 1000), "
        "('AL', '2006-06-10', 300, 'Без сальдо', 5, 50, 20), "
        "('SV', '2006-06-10', 400, 'Ноль в конце', 1.5, 10, 10), "
        "('ZZ', '2006-06-15', 500, 'Чужой', 9, 99, 99), "
        "('KD', '2006-07-02', 600, 'Июль', 4, 40, 40)",
    });
    return db;
}
