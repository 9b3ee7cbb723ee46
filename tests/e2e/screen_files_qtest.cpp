// Broken and hostile files met by the tools screen's readers in the real
// frame: "MyFileDir.csv" for the import's start folder, and a link file whose
// names reach outside the photo folder. Nothing may crash, nothing may be
// rewritten by reading, and no outside name may become a path.

#include "app/main_frame.h"
#include "core/data_folder.h"
#include "screens/tools/photo_import_testing.h"
#include "screens/tools/photo_panel.h"
#include "screens/tools/tools_screen.h"
#include "store/cp932.h"
#include "store/photo_links.h"
#include "support/file_bytes.h"
#include "support/frame_fixture.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace memoran {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

std::string Noise(std::size_t size)
{
    std::string bytes;
    unsigned state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(char(state >> 16));
    }
    return bytes;
}

std::string LinkRecord(const std::string& file, const std::string& name)
{
    return EncodeField(file, 60) + EncodeField(name, 20) + "\r\n";
}

} // namespace

class ScreenFilesTest : public QObject, public test::FrameFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void importFolderFile_data();
    void importFolderFile();
    void linksOutsideThePhotoFolder();

private:
    void Click(QWidget* widget)
    {
        QTest::mouseClick(m_frame->windowHandle(), Qt::LeftButton, {},
            widget->mapTo(m_frame.get(), widget->rect().center()));
    }
    std::string Photos() const { return m_session->folder.photos; }
};

void ScreenFilesTest::init()
{
    QVERIFY(
        StartFrame(Ymd {std::chrono::year(2026), std::chrono::month(12), std::chrono::day(18)}));
    std::filesystem::create_directories(Photos());
    m_frame->SwitchScreen(4);
}

void ScreenFilesTest::cleanup()
{
    SetOpenFileDialogForTesting({});
    StopFrame();
}

void ScreenFilesTest::importFolderFile_data()
{
    // "{home}" stands for the program folder, where card/DCIM/ exists.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("startFolder"); // empty: whatever the bytes give
    QTest::newRow("as written") << QByteArray("{home}card/DCIM/\r\n") << "{home}card/DCIM/";
    QTest::newRow("more fields") << QByteArray("{home}card/,x,y\r\nz\r\n") << "{home}card/";
    QTest::newRow("no line end") << QByteArray("{home}card") << "{home}card";
    QTest::newRow("empty") << QByteArray() << "/";
    QTest::newRow("a line end alone") << QByteArray("\r\n/media/card/") << "/";
    // What is no folder to open is ignored: the dialog opens in the program folder.
    QTest::newRow("no such folder") << QByteArray("{home}card/gone/\r\n") << "{home}";
    QTest::newRow("a file") << QByteArray("{home}card/a.jpg\r\n") << "{home}";
    QTest::newRow("longer than a path can be")
        << QByteArray("/") + QByteArray(5000, 'a') + QByteArray("/\r\n") << "{home}";
    QTest::newRow("over the small-file bound")
        << QByteArray("{home}card/\r\n") + QByteArray(2 * 1024 * 1024, ' ') << "{home}";
    QTest::newRow("NUL filled") << QByteArray(64, '\0') << "";
    QTest::newRow("not code page 932") << QByteArray("\x82\xff/card\r\n") << "";
    const std::string noise = Noise(4096);
    QTest::newRow("binary noise") << QByteArray(noise.data(), int(noise.size())) << "";
    QTest::newRow("one long line") << QByteArray(200000, 'a') << "";
}

void ScreenFilesTest::importFolderFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, startFolder);
    const QByteArray home = QByteArray::fromStdString(m_session->folder.program);
    bytes.replace("{home}", home);
    startFolder.replace(
        QStringLiteral("{home}"), QString::fromStdString(m_session->folder.program));
    std::filesystem::create_directories(m_session->folder.program + "card/DCIM");
    WriteFileBytes(m_session->folder.program + "card/a.jpg", "x");
    const std::string path = m_session->folder.program + "MyFileDir.csv";
    WriteFileBytes(path, bytes.toStdString());
    QString asked;
    int dialogs = 0;
    SetOpenFileDialogForTesting([&](QWidget*, const OpenFileRequest& request) {
        ++dialogs;
        asked = request.startFolder;
        return QString(); // cancelled
    });
    Click(m_frame->Tools()->ImportButton());
    QCOMPARE(dialogs, 1);
    QVERIFY(!asked.isEmpty());
    if (!startFolder.isEmpty())
        QCOMPARE(asked, startFolder);
    QVERIFY(m_boxes->Requests().empty());
    QCOMPARE(ReadFileBytes(path), bytes.toStdString());
}

void ScreenFilesTest::linksOutsideThePhotoFolder()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(QString::fromStdString(Photos() + "p01.jpg"), "JPEG"));
    // A name that is a path, naming a file that is really there.
    std::filesystem::create_directories(Photos() + "a");
    QVERIFY(picture.save(QString::fromStdString(Photos() + "a/b.jpg"), "JPEG"));
    const std::string links = LinkRecord("../../../../etc/passwd", "花子")
        + LinkRecord("a/b.jpg", "太郎") + LinkRecord("./p01.jpg", "次郎")
        + LinkRecord("..", "三郎");
    WriteFileBytes(PhotoLinkFilePath(m_session->folder), links);
    QVERIFY(LoadPhotoLinks(PhotoLinkFilePath(m_session->folder), &m_session->photoLinks).ok());
    QVERIFY(m_session->photoLinks.empty());

    Click(m_frame->Tools()->PhotoButton());
    QVERIFY(m_frame->Tools()->Photos()->isVisible());
    QVERIFY(m_boxes->Requests().empty());
    // p01.jpg is listed unlinked; nothing of the hostile names is.
    QCOMPARE(m_frame->Tools()->Photos()->NameBox(0)->text(), QStringLiteral("01/"));
    QCOMPARE(m_frame->Tools()->Photos()->NameBox(1)->text(), QString());
    // Opening reads; only a name choice writes.
    QCOMPARE(ReadFileBytes(PhotoLinkFilePath(m_session->folder)), links);
}

} // namespace memoran

QTEST_MAIN(memoran::ScreenFilesTest)
#include "screen_files_qtest.moc"
