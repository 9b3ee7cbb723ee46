/*
 * Exercises decoding a picture file to a requested size and writing picture bytes to disk. The
 * decode test paints a two-colour image, saves it in a chosen encoding under a possibly misleading
 * name, and compares sampled pixels of the scaled result with the source colours. The write test
 * sets up one starting state at the target path, then compares inode and contents before and
 * after. Decoded files share one temporary directory, while each write row makes its own and so
 * starts without leftovers.
 */
#include "ui/photo_file.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace memoran;

namespace {

const QColor kLeft(128, 0, 128); // purple
const QColor kRight(255, 160, 0); // orange

// 120 x 160, purple left half, orange right half, in the pixel format asked.
QImage TwoHalves(QImage::Format format)
{
    QImage image(120, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, x < 60 ? kLeft : kRight);
    }
    // These formats store indexes into a colour table. Handing over exactly the two colours used
    // makes each pixel match an entry; without a table, the 1-bit image would become black and
    // white.
    if (format == QImage::Format_Mono || format == QImage::Format_Indexed8) {
        const QList<QRgb> colours {kLeft.rgb(), kRight.rgb()};
        return image.convertToFormat(format, colours);
    }
    return image.convertToFormat(format);
}

bool Near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a comparison with non-empty bytes
    // fails.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next statement looks at it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

class PhotoFileTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    // What the user keeps is drawn as it is, whatever the file's name says and
    // however few colours it has: Qt's own scaling turns a 1-bit picture into
    // black and white dots.
    void decodesByContentAndScales_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("writeAs");
        QTest::addColumn<QString>("fileName");
        // Largest difference allowed per colour channel: 2 leaves room for rounding while scaling
        // lossless files, 24 for JPEG, which is lossy.
        QTest::addColumn<int>("tolerance");
        QTest::newRow("1-bit BMP") << int(QImage::Format_Mono) << "BMP"
                                   << "mono.bmp" << 2;
        QTest::newRow("palette BMP") << int(QImage::Format_Indexed8) << "BMP"
                                     << "palette.bmp" << 2;
        QTest::newRow("1-bit PNG named .jpg") << int(QImage::Format_Mono) << "PNG"
                                              << "renamed.jpg" << 2;
        QTest::newRow("palette PNG named .gif") << int(QImage::Format_Indexed8) << "PNG"
                                                << "renamed.gif" << 2;
        QTest::newRow("JPEG") << int(QImage::Format_RGB32) << "JPG"
                              << "photo.jpg" << 24;
        QTest::newRow("JPEG named .bmp") << int(QImage::Format_RGB32) << "JPG"
                                         << "photo.bmp" << 24;
    }
    void decodesByContentAndScales()
    {
        QFETCH(int, format);
        QFETCH(QString, writeAs);
        QFETCH(QString, fileName);
        QFETCH(int, tolerance);
        const QString path = QDir(m_dir.path()).filePath(fileName);
        QVERIFY(TwoHalves(QImage::Format(format)).save(path, writeAs.toLatin1().constData()));

        QSize asked;
        const DecodedPhoto photo = DecodePhoto(path, [&](QSize shown) {
            asked = shown;
            // 54 x 72 is 120 x 160 times 0.45, so the proportions stay the same and the seam moves
            // from x = 60 to x = 27.
            return QSize(54, 72);
        });
        QVERIFY2(!photo.image.isNull(), qPrintable(photo.error));
        // A default QSize is invalid, so this also fails if the decoder never called back.
        QCOMPARE(asked, QSize(120, 160));
        QCOMPARE(photo.shownSize, QSize(120, 160));
        QCOMPARE(photo.image.size(), QSize(54, 72));
        // Every pixel away from the seam is its half's colour: no dither dots.
        for (int y = 0; y < 72; ++y) {
            // The nearest samples to the seam at 27 are 20 and 34, far enough away that blending
            // of the two halves does not reach them.
            for (int x : {2, 10, 20, 34, 44, 51}) {
                const QColor expected = x < 27 ? kLeft : kRight;
                const QColor got = photo.image.pixelColor(x, y);
                QVERIFY2(Near(got, expected, tolerance),
                    qPrintable(QStringLiteral("(%1,%2) %3").arg(x).arg(y).arg(got.name())));
            }
        }
    }

    void refusesWhatIsNoPicture()
    {
        const std::string path = m_dir.filePath(QStringLiteral("text.jpg")).toStdString();
        WriteBytes(path, "not a picture at all");
        // The size returned is a valid one, so the null image has to come from the contents.
        const DecodedPhoto photo
            = DecodePhoto(QString::fromStdString(path), [](QSize) { return QSize(10, 10); });
        QVERIFY(photo.image.isNull());
        QVERIFY(!photo.error.isEmpty());
    }

    // The placeholder is the program's own file: written when missing or
    // different, kept when equal, and a link at its name is replaced, never
    // written through.
    void placeholderWrittenOnlyWhenNeeded_data()
    {
        QTest::addColumn<QString>("before"); // missing, same, other, link, dangling
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("missing") << "missing" << true;
        QTest::newRow("same bytes") << "same" << false;
        QTest::newRow("other bytes") << "other" << true;
        QTest::newRow("link to another file") << "link" << true;
        QTest::newRow("dangling link") << "dangling" << true;
    }
    void placeholderWrittenOnlyWhenNeeded()
    {
        QFETCH(QString, before);
        QFETCH(bool, rewritten);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string folder = dir.filePath(QStringLiteral("photos")).toStdString();
        std::filesystem::create_directory(folder);
        const std::string path = folder + "/No_Data.JPG";
        const std::string elsewhere = dir.filePath(QStringLiteral("elsewhere.txt")).toStdString();
        const std::string bytes = "placeholder bytes";
        if (before == "same" || before == "other")
            WriteBytes(path, before == "same" ? bytes : std::string("old picture"));
        if (before == "link") {
            WriteBytes(elsewhere, "a file of the user's");
            std::filesystem::create_symlink(elsewhere, path);
        }
        // The target is never created in this row. Writing through the link would create it, which
        // the last check would notice.
        if (before == "dangling")
            std::filesystem::create_symlink(elsewhere, path);
        struct stat old
        {
        };
        // lstat describes a link itself, not its target, so a dangling link counts as existing and
        // the inode noted is the link's own.
        const bool existed = ::lstat(path.c_str(), &old) == 0;

        QVERIFY(WritePhotoBytes(path, bytes).ok());

        struct stat now
        {
        };
        QCOMPARE(::lstat(path.c_str(), &now), 0);
        // Again through lstat: a link left in place would not count as a regular file, even with
        // the right bytes behind it.
        QVERIFY(S_ISREG(now.st_mode));
        QCOMPARE(ReadBytes(path), bytes);
        // The inode tells a replaced file from a kept one. With "same" it must stay equal; with
        // "other" it must change, so overwriting in place would fail even with correct contents.
        // With "missing" there is no old inode, and the first operand decides.
        QCOMPARE(!existed || now.st_ino != old.st_ino, rewritten);
        if (before == "link")
            QCOMPARE(ReadBytes(elsewhere), std::string("a file of the user's"));
        if (before == "dangling")
            QVERIFY(!std::filesystem::exists(elsewhere));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(PhotoFileTest)
#include "photo_file_qtest.moc"
