#include "data/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void readsPrivateProfileRules();
    void writeKeepsOtherLines();
    void missingFileGivesDefaults();

private:
    static QString write(const QTemporaryDir &dir, const QByteArray &content)
    {
        const QString path = dir.filePath("Quillary.INI");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
};

void TestIniFile::readsPrivateProfileRules()
{
    QTemporaryDir dir;
    const QString path = write(dir, "[Main]\r\nCorpName=ОАО \"Колобра\"\r\nUpdatePath=\\\\server\\share,upd\r\n"
                                    "Quoted=\"a, b\"\r\n[MYSQL]\r\nversion = 5\r\n");
    IniFile ini(path);
    QCOMPARE(ini.readString("main", "corpname", "x"), QString("ОАО \"Колобра\""));
    QCOMPARE(ini.readString("main", "UpdatePath", ""), QString("\\\\server\\share,upd"));
    QCOMPARE(ini.readString("main", "Quoted", ""), QString("a, b"));
    QCOMPARE(ini.readInteger("MySQL", "Version", 4), 5);
    QCOMPARE(ini.readInteger("MySQL", "RPadSize", 15), 15);
    QCOMPARE(ini.readString("other", "CorpName", "d"), QString("d"));
}

void TestIniFile::writeKeepsOtherLines()
{
    QTemporaryDir dir;
    const QString path = write(dir, "; comment\n[main]\nCorpName=X\n\n[MySQL]\nCompName=db\n");
    IniFile ini(path);
    QVERIFY(ini.writeString("MySQL", "DefaultUserName", "Иванов"));
    QVERIFY(ini.writeString("main", "corpname", "Y"));
    QVERIFY(ini.writeString("Grid", "Width", "10"));
    QCOMPARE(ini.readString("MySQL", "DefaultUserName", ""), QString("Иванов"));
    QCOMPARE(ini.readString("MySQL", "CompName", ""), QString("db"));
    QCOMPARE(ini.readString("main", "CorpName", ""), QString("Y"));
    QCOMPARE(ini.readString("Grid", "Width", ""), QString("10"));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.startsWith("; comment"));
    QVERIFY(text.indexOf("DefaultUserName") > text.indexOf("CompName"));
}

void TestIniFile::missingFileGivesDefaults()
{
    IniFile ini("/nonexistent/dir/Quillary.INI");
    QCOMPARE(ini.readInteger("main", "VersionHigh", 2), 2);
    QVERIFY(!ini.writeString("main", "x", "y"));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
