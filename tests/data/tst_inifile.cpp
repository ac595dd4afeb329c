/*
 * Checks IniFile against files written byte for byte into a temporary directory. It covers
 * case-insensitive section and key lookup, quote stripping, and defaults for missing keys, files
 * or digits. It also covers how an integer is read from a value's leading number, and writes that
 * keep the rest of the file. Each test builds its own file through write(), so no test sees
 * another's changes.
 */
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
    void integersReadTheirLeadingDigits_data();
    void integersReadTheirLeadingDigits();
    void writtenLineBreaksAddNoLines();

private:
    // Writes the bytes unchanged, CR/LF included, to Quillary.INI in the directory and returns its
    // path. The file is closed when f goes out of scope, which is before IniFile reads it.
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
    // Keys and sections are asked for below in other cases, blanks surround '=' in the MYSQL
    // section, and one value is wholly enclosed in double quotes while another only contains them.
    const QString path = write(dir, "[Main]\r\nCorpName=ОАО \"Колобра\"\r\nUpdatePath=\\\\server\\share,upd\r\n"
                                    "Quoted=\"a, b\"\r\n[MYSQL]\r\nversion = 5\r\n");
    IniFile ini(path);
    QCOMPARE(ini.readString("main", "corpname", "x"), QString("ОАО \"Колобра\""));
    QCOMPARE(ini.readString("main", "UpdatePath", ""), QString("\\\\server\\share,upd"));
    // Only quotes around the whole value are removed, and the comma inside them stays.
    QCOMPARE(ini.readString("main", "Quoted", ""), QString("a, b"));
    QCOMPARE(ini.readInteger("MySQL", "Version", 4), 5);
    QCOMPARE(ini.readInteger("MySQL", "RPadSize", 15), 15);
    QCOMPARE(ini.readString("other", "CorpName", "d"), QString("d"));
}

void TestIniFile::writeKeepsOtherLines()
{
    QTemporaryDir dir;
    // LF-only line ends, a comment line and an empty line, all expected to survive the writes
    // below.
    const QString path = write(dir, "; comment\n[main]\nCorpName=X\n\n[MySQL]\nCompName=db\n");
    IniFile ini(path);
    QVERIFY(ini.writeString("MySQL", "DefaultUserName", "Иванов"));
    // The existing key is matched regardless of case, and reading it back gives the new value.
    QVERIFY(ini.writeString("main", "corpname", "Y"));
    // Grid is not in the file, so the section itself has to be created.
    QVERIFY(ini.writeString("Grid", "Width", "10"));
    QCOMPARE(ini.readString("MySQL", "DefaultUserName", ""), QString("Иванов"));
    QCOMPARE(ini.readString("MySQL", "CompName", ""), QString("db"));
    QCOMPARE(ini.readString("main", "CorpName", ""), QString("Y"));
    QCOMPARE(ini.readString("Grid", "Width", ""), QString("10"));
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.startsWith("; comment"));
    // The new key lands after the MySQL section's existing key, and the leading comment is still
    // first.
    QVERIFY(text.indexOf("DefaultUserName") > text.indexOf("CompName"));
}

void TestIniFile::missingFileGivesDefaults()
{
    IniFile ini("/nonexistent/dir/Quillary.INI");
    QCOMPARE(ini.readInteger("main", "VersionHigh", 2), 2);
    // The directory does not exist, so the write reports failure instead of creating a file.
    QVERIFY(!ini.writeString("main", "x", "y"));
}

void TestIniFile::integersReadTheirLeadingDigits_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << QByteArray("5") << 5;
    QTest::newRow("decimal point") << QByteArray("5.0") << 5;
    QTest::newRow("comment after") << QByteArray("20 ; wide") << 20;
    QTest::newRow("negative") << QByteArray("-3x") << -3;
    // A 0x prefix is read as hexadecimal: 0x1F gives 31.
    QTest::newRow("hexadecimal") << QByteArray("0x1F") << 31;
    // With no leading number, the default 7 passed to readInteger below is returned.
    QTest::newRow("no digits") << QByteArray("wide") << 7;
    QTest::newRow("sign only") << QByteArray("-") << 7;
    QTest::newRow("empty") << QByteArray("") << 7;
}

void TestIniFile::integersReadTheirLeadingDigits()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    QTemporaryDir dir;
    IniFile ini(write(dir, "[MySQL]\r\nRPadSize=" + value + "\r\n"));
    QCOMPARE(ini.readInteger("MySQL", "RPadSize", 7), expected);
}

void TestIniFile::writtenLineBreaksAddNoLines()
{
    QTemporaryDir dir;
    const QString path = write(dir, "[main]\r\nCorpName=X\r\n[MySQL]\r\nCompName=db\r\n");
    IniFile ini(path);
    // CR and LF are dropped from the value, so the text after them stays part of this one value
    // instead of becoming a section and a key.
    QVERIFY(ini.writeString("MySQL", "DefaultUserName", "bob\r\n[main]\nUpdatePath=/tmp/evil"));
    // The same holds for a key: its line break is removed, and no separate Injected key appears.
    QVERIFY(ini.writeString("MySQL", "Key\nInjected=1", "v"));
    QCOMPARE(ini.readString("main", "UpdatePath", "none"), QString("none"));
    QCOMPARE(ini.readString("MySQL", "Injected", "none"), QString("none"));
    QCOMPARE(ini.readString("MySQL", "DefaultUserName", ""), QString("bob[main]UpdatePath=/tmp/evil"));
    QCOMPARE(ini.readString("MySQL", "CompName", ""), QString("db"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file starts with four lines and each of the two writes adds one; six newlines means
    // neither write split into extra lines.
    QCOMPARE(f.readAll().count('\n'), 6);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
