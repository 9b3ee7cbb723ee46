/*
 * Checks the reading and writing of the display options against real INI files in a temporary
 * folder. Most tests put a file in place or write one, read the options back, and compare both the
 * flag and the bytes on disk. The folder is shared by all tests, so they use different file names,
 * and the test that lists the folder must run before those that leave other files behind.
 */
#include "ui/display_options.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>

using namespace memoran;

class DisplayOptionsTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_folder;

    std::string PathIn(const char* name) const { return m_folder.filePath(name).toStdString(); }
    // A file that can't be opened gives an empty array, which then fails the caller's comparison
    // with real text.
    static QByteArray Bytes(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // QVERIFY leaves only this helper on failure; the test is marked as failed but its caller runs
    // on. The bytes are flushed when the file object goes out of scope.
    static void Put(const std::string& path, const QByteArray& bytes)
    {
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    void testMissingFileGivesTheDefault()
    {
        // Starts at the opposite of the default, so a true afterwards must have been set by the
        // read.
        DisplayOptions options {false};
        QVERIFY(ReadDisplayOptions(PathIn("none.ini"), &options).ok());
        QVERIFY(options.showRokuyo);
        QVERIFY(!QFile::exists(m_folder.filePath("none.ini")));
    }

    void testWrittenChoiceIsReadBack()
    {
        const std::string path = PathIn("choice.ini");
        QVERIFY(WriteDisplayOptions(path, {false}).ok());
        // The plain INI text a person or another program reads.
        QCOMPARE(Bytes(path), QByteArray("[Calendar]\nShowRokuyo=false\n"));
        DisplayOptions options;
        QVERIFY(ReadDisplayOptions(path, &options).ok());
        QVERIFY(!options.showRokuyo);

        // The options still hold false from the first read, so the true below has to come from the
        // rewritten file.
        QVERIFY(WriteDisplayOptions(path, {true}).ok());
        QCOMPARE(Bytes(path), QByteArray("[Calendar]\nShowRokuyo=true\n"));
        QVERIFY(ReadDisplayOptions(path, &options).ok());
        QVERIFY(options.showRokuyo);
        // Replaced by a rename: nothing else is left in the folder.
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files), QStringList {"choice.ini"});
    }

    void testHandWrittenFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("off") << QByteArray("[Calendar]\r\nShowRokuyo=false\r\n") << false;
        QTest::newRow("on") << QByteArray("[Calendar]\nShowRokuyo=true\n") << true;
        // From here on the rows hold no usable choice: the read still succeeds and gives the
        // default, true.
        QTest::newRow("not a word written") << QByteArray("[Calendar]\nShowRokuyo=0\n") << true;
        QTest::newRow("other group") << QByteArray("[Other]\nShowRokuyo=false\n") << true;
        QTest::newRow("empty") << QByteArray() << true;
        // The length is given because the text starts with a zero byte, where a plain C string
        // would end.
        QTest::newRow("binary") << QByteArray("\x00\xff\x81[", 4) << true;
    }
    void testHandWrittenFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, shown);
        // A file name per case: QSettings keeps what it read of a file.
        const std::string path
            = m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".ini")
                  .toStdString();
        Put(path, text);
        DisplayOptions options {!shown};
        QVERIFY(ReadDisplayOptions(path, &options).ok());
        QCOMPARE(options.showRokuyo, shown);
    }

    void testOtherKeysSurviveAWrite()
    {
        const std::string path = PathIn("more.ini");
        Put(path, "[Later]\nSomething=1\n\n[Calendar]\nShowRokuyo=true\n");
        QVERIFY(WriteDisplayOptions(path, {false}).ok());
        const QByteArray bytes = Bytes(path);
        QVERIFY2(bytes.contains("[Later]\nSomething=1\n"), bytes.constData());
        // Only parts of the file are searched for, so the order of the groups is left open.
        QVERIFY2(bytes.contains("ShowRokuyo=false"), bytes.constData());
    }

    void testFolderInPlaceOfTheFileIsAFailure()
    {
        const std::string path = PathIn("folder.ini");
        QVERIFY(QDir(m_folder.path()).mkdir("folder.ini"));
        DisplayOptions options {false};
        const IoResult read = ReadDisplayOptions(path, &options);
        QVERIFY(!read.ok());
        // A failed read also sets the default: the flag went in as false.
        QVERIFY(options.showRokuyo);
        QVERIFY(!WriteDisplayOptions(path, {false}).ok());
        QVERIFY(QFileInfo(QString::fromStdString(path)).isDir());
    }

    void testMissingFolderIsAFailure()
    {
        const IoResult written = WriteDisplayOptions(PathIn("gone/options.ini"), {false});
        QCOMPARE(written.code, 76);
        // A failed write must not create the missing folder either.
        QVERIFY(!QFile::exists(m_folder.filePath("gone")));
    }
};

QTEST_MAIN(DisplayOptionsTest)
#include "display_options_qtest.moc"
