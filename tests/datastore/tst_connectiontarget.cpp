#include "datastore/connectiontarget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_ConnectionTarget : public QObject {
    Q_OBJECT

private slots:
    void fromSettings_data();
    void fromSettings();
    void hostTextRoundTrip();
    void fromUrl_data();
    void fromUrl();
    void sqlServerString();
    void odbcValuesCannotBreakTheString_data();
    void odbcValuesCannotBreakTheString();
    void postgresString();
    void timeouts();
    void sqlServerDriverSettings_data();
    void sqlServerDriverSettings();
    void installedDriversAreNamed_data();
    void installedDriversAreNamed();
};

void tst_ConnectionTarget::fromSettings_data()
{
    QTest::addColumn<QString>("hostText");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");

    QTest::newRow("plain host is SQL Server")
        << "dbserver" << int(SqlDialect::SqlServer) << "dbserver" << 0 << "Pelkor";
    QTest::newRow("named instance")
        << "HQ\\SQLEXPRESS" << int(SqlDialect::SqlServer) << "HQ\\SQLEXPRESS" << 0 << "Pelkor";
    QTest::newRow("sqlite file") << "sqlite:/var/lib/pelkor.db" << int(SqlDialect::SQLite)
                                 << "/var/lib/pelkor.db" << 0 << "";
    QTest::newRow("sqlite home") << "sqlite:~/p.db" << int(SqlDialect::SQLite)
                                 << QDir::homePath() + "/p.db" << 0 << "";
    QTest::newRow("pg host") << "pgsql:10.1.2.3" << int(SqlDialect::PostgreSQL) << "10.1.2.3" << 0
                             << "pelkor";
    QTest::newRow("pg host port db") << "pgsql:db.local:5433/water" << int(SqlDialect::PostgreSQL)
                                     << "db.local" << 5433 << "water";
    QTest::newRow("pg url form") << "PGSQL://db.local:5433" << int(SqlDialect::PostgreSQL)
                                 << "db.local" << 5433 << "pelkor";
}

void tst_ConnectionTarget::fromSettings()
{
    QFETCH(QString, hostText);
    const ConnectionTarget t = ConnectionTarget::fromSettings(hostText, "sa", "pw");
    QTEST(int(t.kind), "kind");
    QTEST(t.host, "host");
    QTEST(t.port, "port");
    QTEST(t.database, "database");
    QCOMPARE(t.user, QStringLiteral("sa"));
    QCOMPARE(t.password, QStringLiteral("pw"));
}

void tst_ConnectionTarget::hostTextRoundTrip()
{
    for (const QString &text :
        QStringList{"sqlite:/tmp/a b/p.db", "pgsql:db:5433/water", "pgsql:db", "server01"}) {
        const ConnectionTarget t = ConnectionTarget::fromSettings(text, "u", "p");
        QCOMPARE(t.hostText(), text);
        QCOMPARE(
            ConnectionTarget::kindPrefix(t.kind) + ConnectionTarget::stripKindPrefix(text), text);
    }
}

void tst_ConnectionTarget::fromUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");

    QTest::newRow("sqlite") << "sqlite:/tmp/x.db" << true << int(SqlDialect::SQLite) << "/tmp/x.db"
                            << "sa"
                            << ""
                            << "";
    QTest::newRow("pg full") << "pgsql://water:s%3Bcret@127.0.0.1:5433/group1" << true
                             << int(SqlDialect::PostgreSQL) << "127.0.0.1"
                             << "water"
                             << "s;cret"
                             << "group1";
    QTest::newRow("postgresql scheme")
        << "postgresql://127.0.0.1" << true << int(SqlDialect::PostgreSQL) << "127.0.0.1"
        << "postgres"
        << ""
        << "pelkor";
    QTest::newRow("mssql") << "mssql://sa:x@hq" << true << int(SqlDialect::SqlServer) << "hq"
                           << "sa"
                           << "x"
                           << "Pelkor";
    QTest::newRow("pg without host") << "pgsql:///db" << false << 0 << ""
                                     << ""
                                     << ""
                                     << "";
    QTest::newRow("empty sqlite path") << "sqlite:" << false << 0 << ""
                                       << ""
                                       << ""
                                       << "";
}

void tst_ConnectionTarget::fromUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, ok);
    ConnectionTarget t;
    QString error;
    QCOMPARE(ConnectionTarget::fromUrl(url, &t, &error), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QTEST(int(t.kind), "kind");
    QTEST(t.host, "host");
    QTEST(t.user, "user");
    QTEST(t.password, "password");
    QTEST(t.database, "database");
}

void tst_ConnectionTarget::sqlServerString()
{
    QCOMPARE(ConnectionTarget::sqlServerConnectionString("hq", "sa", "secret"),
        QStringLiteral("driver={SQL Server};server=hq;uid=sa;pwd=secret;database=Pelkor"));
    const ConnectionTarget t = ConnectionTarget::fromSettings("hq,1444", "sa", "secret");
    const QString s = t.odbcConnectionString();
    QVERIFY2(s.contains(QStringLiteral(";uid=sa;pwd=secret;database=Pelkor")), qPrintable(s));
    QVERIFY2(!s.contains(QStringLiteral("{SQL Server}")), qPrintable(s));
    if (ConnectionTarget::sqlServerDriver() == QLatin1String("FreeTDS")) {
        QVERIFY2(s.contains(QStringLiteral("server=hq;")), qPrintable(s));
        QVERIFY2(s.contains(QStringLiteral(";Port=1444")), qPrintable(s));
    }
}

void tst_ConnectionTarget::odbcValuesCannotBreakTheString_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "abc"
                           << "abc";
    QTest::newRow("semicolon") << "a;database=master"
                               << "{a;database=master}";
    QTest::newRow("brace") << "a}b"
                           << "{a}}b}";
    QTest::newRow("leading blank") << " ab"
                                   << "{ ab}";
    QTest::newRow("quote") << "it's"
                           << "it's";
}

void tst_ConnectionTarget::odbcValuesCannotBreakTheString()
{
    QFETCH(QString, password);
    QFETCH(QString, written);
    QCOMPARE(ConnectionTarget::odbcValue(password), written);
    const QString s = ConnectionTarget::sqlServerConnectionString("hq", "sa", password);
    QCOMPARE(s,
        QStringLiteral("driver={SQL Server};server=hq;uid=sa;pwd=%1;database=Pelkor").arg(written));
}

void tst_ConnectionTarget::postgresString()
{
    const ConnectionTarget t
        = ConnectionTarget::fromSettings("pgsql:127.0.0.1:5433/water", "pelkor", "p;w");
    const QString s = t.odbcConnectionString();
    QVERIFY2(s.startsWith(QStringLiteral("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5433;"
                                         "Database=water;Uid=pelkor;Pwd={p;w}")),
        qPrintable(s));
}

void tst_ConnectionTarget::timeouts()
{
    // An unreachable server must be reported within seconds, not a minute.
    const ConnectionTarget pg = ConnectionTarget::fromSettings("pgsql:h", "u", "p");
    QVERIFY(pg.odbcConnectionString().contains(
        QStringLiteral("connect_timeout=%1").arg(ConnectionTarget::LoginTimeoutSeconds)));
    QVERIFY(pg.connectOptions().contains(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=")));
    QVERIFY(ConnectionTarget::LoginTimeoutSeconds <= 10);
    QCOMPARE(ConnectionTarget::fromSettings("sqlite:/x", "", "").driverName(),
        QStringLiteral("QSQLITE"));
    QCOMPARE(pg.driverName(), QStringLiteral("QODBC"));
}

void tst_ConnectionTarget::sqlServerDriverSettings_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("trustsCertificate");
    QTest::newRow("driver 18") << "ODBC Driver 18 for SQL Server" << true;
    QTest::newRow("driver 17") << "ODBC Driver 17 for SQL Server" << false;
    QTest::newRow("FreeTDS") << "FreeTDS" << false;
}

void tst_ConnectionTarget::sqlServerDriverSettings()
{
    QFETCH(QString, driver);
    QFETCH(bool, trustsCertificate);
    const ConnectionTarget t = ConnectionTarget::fromSettings("hq", "sa", "secret");
    const QString s = t.odbcConnectionString(driver);
#ifndef Q_OS_WIN
    QVERIFY2(s.startsWith(QStringLiteral("driver={%1};server=hq;").arg(driver)), qPrintable(s));
#endif
    // A self-signed server is refused by version 18 unless its certificate is
    // trusted; encryption stays on.
    QCOMPARE(
        s.contains(QStringLiteral(";Encrypt=yes;TrustServerCertificate=yes")), trustsCertificate);
    QVERIFY2(s.contains(QStringLiteral(";uid=sa;pwd=secret;database=Pelkor")), qPrintable(s));
}

void tst_ConnectionTarget::installedDriversAreNamed_data()
{
    QTest::addColumn<QByteArray>("odbcinst");
    QTest::addColumn<QString>("postgres");
    QTest::addColumn<QString>("sqlServer");
    QTest::newRow("Debian") << QByteArray("[PostgreSQL ANSI]\n[PostgreSQL Unicode]\nDriver=x\n"
                                          "[FreeTDS]\n")
                            << "PostgreSQL Unicode"
                            << "FreeTDS";
    QTest::newRow("64-bit name only") << QByteArray(
        "[ODBC]\nTrace=No\n[PostgreSQL Unicode(x64)]\n  [ODBC Driver 18 for SQL "
        "Server]  \n") << "PostgreSQL Unicode(x64)"
                                      << "ODBC Driver 18 for SQL Server";
    QTest::newRow("none registered") << QByteArray() << "PostgreSQL Unicode"
                                     << "FreeTDS";
}

void tst_ConnectionTarget::installedDriversAreNamed()
{
    QFETCH(QByteArray, odbcinst);
    QFETCH(QString, postgres);
    QFETCH(QString, sqlServer);
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("odbcinst.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(odbcinst);
    ini.close();
    qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
    QCOMPARE(ConnectionTarget::postgresDriver(), postgres);
    QCOMPARE(ConnectionTarget::sqlServerDriver(), sqlServer);
    const ConnectionTarget pg = ConnectionTarget::fromSettings(
        QStringLiteral("pgsql:db.example"), QStringLiteral("u"), QStringLiteral("p"));
    QVERIFY(pg.odbcConnectionString().startsWith(QStringLiteral("Driver={%1};").arg(postgres)));
    qunsetenv("ODBCSYSINI");
}

QTEST_GUILESS_MAIN(tst_ConnectionTarget)
#include "tst_connectiontarget.moc"
