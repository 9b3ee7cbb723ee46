/*
 * Exercises the settings file that the display options and the calendar account share, and the
 * single takeover of the older options file. Each case and data row works in a folder of its own
 * below one temporary root, which init creates and hands to m_data and the path helpers. The
 * checks read values back through the readers and also look at the raw bytes, since groups and
 * keys that no reader here returns must survive as well.
 */
#include "ui/settings_ini.h"

#include "core/data_folder.h"
#include "ui/caldav_account.h"
#include "ui/display_options.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <string>

using namespace memoran;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so cases that need to
// know whether a file is there ask QFileInfo or list the folder.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncating makes the file hold exactly these bytes. A failed QVERIFY returns from this helper
// only: the case is marked as failed, but its next lines still run.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class SettingsIniTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_root;
    QString m_folder; // one per case: QSettings keeps what it read of a file
    DataFolder m_data;

    QString OldPath() const { return m_folder + QString::fromUtf8(kOldDisplayOptionsFileName); }
    QString IniPath() const { return m_folder + QString::fromUtf8(kSettingsIniFileName); }

private slots:
    void init()
    {
        // The name joins function, dash and data tag, so the rows of one function do not meet in
        // one folder; without data the tag is empty, as in "nothingToTake-/". The slash at the end
        // is needed because OldPath and IniPath append the file name directly.
        m_folder = m_root.filePath(QString::fromLatin1(QTest::currentTestFunction()) + "-"
                       + QString::fromLatin1(QTest::currentDataTag()))
            + "/";
        QVERIFY(QDir().mkpath(m_folder));
        m_data = DataFolderAt(m_folder.toStdString());
    }

    void oneFileInTheProgramFolder()
    {
        QCOMPARE(QString::fromStdString(SettingsIniPath(m_data)), IniPath());
        QCOMPARE(QString::fromUtf8(kSettingsIniFileName), QStringLiteral("Memoran.ini"));
    }

    // Each part writes its own group and keeps the other's.
    void bothPartsShareTheFile()
    {
        // Account, options, account again: the second account write happens when the options'
        // group already exists, so each writer is seen working on a file that holds the other's
        // group.
        CalDavAccount account;
        account.server = QStringLiteral("https://cloud.example.org/remote.php/dav");
        account.user = QStringLiteral("hanako");
        account.calendar
            = QStringLiteral("https://cloud.example.org/remote.php/dav/calendars/hanako/family/");
        WriteCalDavAccount(SettingsIniPath(m_data), account);
        QVERIFY(WriteDisplayOptions(SettingsIniPath(m_data), {false}).ok());
        account.user = QStringLiteral("taro");
        WriteCalDavAccount(SettingsIniPath(m_data), account);

        const QByteArray bytes = Bytes(IniPath());
        // The key is expected directly below its group header, so this fixes the layout of the
        // file as well as the value.
        QVERIFY2(bytes.contains("[Calendar]\nShowRokuyo=false\n"), bytes.constData());
        QVERIFY2(bytes.contains("user=taro\n"), bytes.constData());
        DisplayOptions options;
        QVERIFY(ReadDisplayOptions(SettingsIniPath(m_data), &options).ok());
        QVERIFY(!options.showRokuyo);
        QCOMPARE(ReadCalDavAccount(SettingsIniPath(m_data)).calendar, account.calendar);
        // The list has one name only, so a file left beside the settings file would fail the case.
        QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList {"Memoran.ini"});
    }

    void oldFileTakenOnce_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QByteArray>("ini"); // empty: no settings file yet
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QByteArray>("kept"); // also in the settings file afterwards
        QTest::newRow("old only") << QByteArray("[Calendar]\nShowRokuyo=false\n") << QByteArray()
                                  << false << QByteArray();
        // The old file has CRLF line ends here and the two files have different groups, so both
        // must be found in the one file afterwards.
        QTest::newRow("beside the calendar server's")
            << QByteArray("[Calendar]\r\nShowRokuyo=false\r\n")
            << QByteArray("[CalDAV]\nserver=http://127.0.0.1:5232/\nuser=taro\n") << false
            << QByteArray("server=http://127.0.0.1:5232/");
        // Both files name the same key, false in the old one and true in the settings file; the
        // expected true shows that the old value is dropped.
        QTest::newRow("the settings file's own value wins")
            << QByteArray("[Calendar]\nShowRokuyo=false\n")
            << QByteArray("[Calendar]\nShowRokuyo=true\n") << true << QByteArray();
        QTest::newRow("keys of a later build come along")
            << QByteArray("[Calendar]\nShowRokuyo=false\n\n[Later]\nSomething=1\n") << QByteArray()
            << false << QByteArray("Something=1");
    }
    void oldFileTakenOnce()
    {
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, ini);
        QFETCH(bool, shown);
        QFETCH(QByteArray, kept);
        Put(OldPath(), old);
        if (!ini.isEmpty())
            Put(IniPath(), ini);

        QVERIFY(TakeOldSettingsFile(m_folder.toStdString()).ok());
        QVERIFY(!QFileInfo::exists(OldPath()));
        // Starts from the opposite of the expected value: with shown = false the options begin as
        // true, so a read that succeeds but sets nothing fails the comparison.
        DisplayOptions options {!shown};
        QVERIFY(ReadDisplayOptions(SettingsIniPath(m_data), &options).ok());
        QCOMPARE(options.showRokuyo, shown);
        const QByteArray bytes = Bytes(IniPath());
        // An empty kept is contained in any array, so for those rows this check passes by itself.
        QVERIFY2(bytes.contains(kept), bytes.constData());
        QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList {"Memoran.ini"});

        // Once: a second start finds nothing to take and changes nothing.
        QVERIFY(TakeOldSettingsFile(m_folder.toStdString()).ok());
        // Comparing bytes also catches a rewrite that keeps the values but changes their order or
        // form.
        QCOMPARE(Bytes(IniPath()), bytes);
    }

    void nothingToTake()
    {
        QVERIFY(TakeOldSettingsFile(m_folder.toStdString()).ok());
        // An empty folder also means that no empty settings file was created along the way.
        QVERIFY(QDir(m_folder).isEmpty());
        // Something else by the old name is not ours to take or remove.
        QVERIFY(QDir(m_folder).mkdir(QString::fromUtf8(kOldDisplayOptionsFileName)));
        QVERIFY(TakeOldSettingsFile(m_folder.toStdString()).ok());
        QVERIFY(QFileInfo(OldPath()).isDir());
        QVERIFY(!QFileInfo::exists(IniPath()));
    }

    // The settings file cannot be written: the old one stays, values and all.
    void oldFileKeptWhenTheSettingsFileCannotBeWritten()
    {
        Put(OldPath(), "[Calendar]\nShowRokuyo=false\n");
        // A directory by this name makes writing the file fail, even for a user whom file
        // permissions do not stop.
        QVERIFY(QDir(m_folder).mkdir(QStringLiteral("Memoran.ini")));
        // The failure has to be reported, and the old file may go only once its values are stored
        // elsewhere; removed any earlier, its bytes would be missing below.
        QVERIFY(!TakeOldSettingsFile(m_folder.toStdString()).ok());
        QCOMPARE(Bytes(OldPath()), QByteArray("[Calendar]\nShowRokuyo=false\n"));
    }
};

QTEST_MAIN(SettingsIniTest)
#include "settings_ini_qtest.moc"
