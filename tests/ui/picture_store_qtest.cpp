/*
 * Runs the pictures of PictureStore through checks of size, visible content, distinctness, reuse
 * and null results for bad input, then compares the built-in placeholder JPEG with a fresh
 * encoding. AllPictures supplies kind, id and size, and Render turns such a triple into the
 * matching store call. InkShare and Fingerprint reduce a pixmap to a value that can be compared.
 * Pixmaps kept by the store may carry over from one test to the next, so the reuse checks compare
 * keys with each other and do not assume a first rendering.
 */
#include "ui/picture_store.h"

#include "ui/fonts.h"
#include "ui/photo_file.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QSet>
#include <QtTest>

using namespace memoran;

namespace {

// The order matters: the values index kindNames in rendersAtAskedSize_data, so a new kind needs a
// name at the same position and a case in Render.
enum class Kind { Numbered, Icon, Named };

QPixmap Render(Kind kind, int id, QSize size)
{
    switch (kind) {
    case Kind::Numbered:
        return PictureStore::Picture(id, size);
    case Kind::Icon:
        return PictureStore::Icon(id, size);
    case Kind::Named:
        return PictureStore::NamedPicture(static_cast<PictureStore::Named>(id), size);
    }
    return {};
}

// Share of pixels that are not fully transparent: a picture drawn outside its view box or an
// empty file gives (nearly) none.
double InkShare(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    qsizetype inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            inked += qAlpha(line[x]) > 0 ? 1 : 0;
        }
    }
    // A null pixmap would give 0 divided by 0, so check isNull before calling this.
    return double(inked) / (double(image.width()) * image.height());
}

QByteArray Fingerprint(const QPixmap& pixmap)
{
    // One common format makes equal pictures hash equally, and at four bytes a pixel the rows have
    // no padding that could add stray bytes. The size is not hashed, so compare only pixmaps of
    // the same size.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    return QCryptographicHash::hash(
        QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1);
}

struct Case
{
    Kind kind;
    int id;
    QSize size;
};

// Every picture the program asks for, at the size the screens show it.
QList<Case> AllPictures()
{
    QList<Case> cases;
    for (int n = 1; n <= 4; ++n) {
        cases.append({Kind::Numbered, n, {18, 18}});
    }
    for (int k = 1; k <= 5; ++k) {
        const QSize plate = k == 5 ? QSize(84, 40) : QSize(200, 40);
        for (int state = 1; state <= 3; ++state) {
            // The tens digit is the plate and the units digit its state: k = 2 with state 3 gives
            // 23. Numbers between the groups, such as 14 or 20, serve as unknown ones further
            // down.
            cases.append({Kind::Numbered, 10 * k + state, plate});
        }
    }
    for (int n = 1; n <= 20; ++n) {
        cases.append({Kind::Icon, n, {24, 24}});
    }
    // Indexed by the numeric value of Named, with ten entries for 0 to 9. An enumerator added
    // before Save needs its size at the same position here, or the loop below would run past the
    // end; one added after Save would not be visited.
    const QSize namedSizes[] = {{120, 120}, {120, 120}, {33, 22}, {33, 22}, {33, 22}, {33, 22},
        {112, 27}, {139, 48}, {20, 20}, {20, 20}};
    for (int n = 0; n <= static_cast<int>(PictureStore::Named::Save); ++n) {
        cases.append({Kind::Named, n, namedSizes[n]});
    }
    return cases;
}

bool IsOpaque(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

class PictureStoreTest : public QObject
{
    Q_OBJECT

private slots:
    // As the program renders: the placeholder photo holds text.
    void initTestCase() { SetUpFonts(); }

    void rendersAtAskedSize_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QSize>("size");
        const char* kindNames[] = {"picture", "icon", "named"};
        for (const Case& c : AllPictures()) {
            QTest::addRow("%s %d", kindNames[static_cast<int>(c.kind)], c.id)
                << static_cast<int>(c.kind) << c.id << c.size;
        }
    }
    void rendersAtAskedSize()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(QSize, size);
        const QPixmap pixmap = Render(static_cast<Kind>(kind), id, size);
        QVERIFY(!pixmap.isNull());
        // The size is compared in device-independent units, so the check also holds where the
        // device pixel ratio is not 1.
        QCOMPARE(pixmap.deviceIndependentSize().toSize(), size);
        // For a 24 x 24 icon at ratio 1 this asks for at least 87 of 576 pixels.
        QVERIFY2(InkShare(pixmap) > 0.15, qPrintable(QString::number(InkShare(pixmap))));
        const QSize doubled = size * 2;
        QCOMPARE(
            Render(static_cast<Kind>(kind), id, doubled).deviceIndependentSize().toSize(), doubled);
    }

    // A table entry pointing at the wrong file shows up as two equal pictures.
    void everyPictureIsItsOwn()
    {
        QSet<QByteArray> seen;
        for (const Case& c : AllPictures()) {
            // One size for all, because the same file drawn at two sizes would give two
            // fingerprints and the duplicate would go unnoticed.
            const QByteArray print = Fingerprint(Render(c.kind, c.id, {32, 32}));
            QVERIFY2(!seen.contains(print), qPrintable(QString::number(c.id)));
            seen.insert(print);
        }
    }

    void unknownNumbersGiveNull_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("id");
        // These lie just outside the valid runs 1 to 4 and 11 to 13 through 51 to 53, or in the
        // gaps between them.
        for (int n : {0, 5, 10, 14, 20, 54, 61, -1}) {
            QTest::addRow("picture %d", n) << static_cast<int>(Kind::Numbered) << n;
        }
        for (int n : {0, 21, -1}) {
            QTest::addRow("icon %d", n) << static_cast<int>(Kind::Icon) << n;
        }
        QTest::addRow("named past the last")
            << static_cast<int>(Kind::Named) << static_cast<int>(PictureStore::Named::Save) + 1;
    }
    void unknownNumbersGiveNull()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QVERIFY(Render(static_cast<Kind>(kind), id, {24, 24}).isNull());
    }

    void emptySizeGivesNull()
    {
        // Both ids are valid, so the null result comes from the size alone: a zero width here, and
        // a default, invalid QSize below.
        QVERIFY(PictureStore::Picture(12, {0, 40}).isNull());
        QVERIFY(PictureStore::Icon(1, {}).isNull());
    }

    void onDiffersFromOff()
    {
        for (int k = 1; k <= 5; ++k) {
            const QSize plate = k == 5 ? QSize(84, 40) : QSize(200, 40);
            // State 2 is off and state 3 is on, so k = 1 compares pictures 12 and 13.
            const QImage off = PictureStore::Picture(10 * k + 2, plate).toImage();
            const QImage on = PictureStore::Picture(10 * k + 3, plate).toImage();
            QVERIFY2(off != on, qPrintable(QString::number(k)));
            // The caption area, right of the pictogram, changes as a whole, not only a dot.
            const QPointF captionArea(plate.width() * 0.75, plate.height() * 0.5);
            // Image pixels are physical, hence the factor. On a 200 x 40 plate the point is (150,
            // 20) at ratio 1 and (300, 40) at ratio 2.
            const QPoint pixel = (captionArea * off.devicePixelRatio()).toPoint();
            QVERIFY(off.pixelColor(pixel) != on.pixelColor(pixel));
        }
    }

    void photosAreOpaqueAndSaveAsJpeg()
    {
        const QImage placeholder = PictureStore::PlaceholderPhoto();
        const QImage sample = PictureStore::SamplePhoto();
        for (const QImage& photo : {placeholder, sample}) {
            QVERIFY(!photo.isNull());
            QVERIFY(!photo.hasAlphaChannel());
            QVERIFY(IsOpaque(photo));
            // Multiplying crosswise tests for 4:3 exactly, where an integer division would hide a
            // remainder.
            QCOMPARE(photo.width() * 3, photo.height() * 4);
        }
        QVERIFY(placeholder != sample);

        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("No_Data.JPG"));
        QVERIFY(placeholder.save(path, "JPG"));
        const QImage back(path);
        QVERIFY(!back.isNull());
        QCOMPARE(back.size(), placeholder.size());
    }

    // A kept pixmap is handed out again (same cache key: nothing rendered);
    // another size is a picture of its own, at that size.
    void renderedOncePerSize_data() { rendersAtAskedSize_data(); }
    void renderedOncePerSize()
    {
        QFETCH(int, kind);
        QFETCH(int, id);
        QFETCH(QSize, size);
        const QPixmap first = Render(static_cast<Kind>(kind), id, size);
        const QPixmap again = Render(static_cast<Kind>(kind), id, size);
        // Copies of a pixmap share their cache key and a newly drawn one gets a new key, so equal
        // keys mean the kept pixmap came back.
        QCOMPARE(again.cacheKey(), first.cacheKey());
        // A single extra pixel is enough to show that near sizes are not served from the same kept
        // pixmap.
        const QSize wider(size.width() + 1, size.height());
        const QPixmap other = Render(static_cast<Kind>(kind), id, wider);
        QVERIFY(other.cacheKey() != first.cacheKey());
        QCOMPARE(other.deviceIndependentSize().toSize(), wider);
        QCOMPARE(Render(static_cast<Kind>(kind), id, wider).cacheKey(), other.cacheKey());
    }

    // Painting on a handed-out pixmap must not change what the next caller gets.
    void keptPixmapSurvivesACallersPainting()
    {
        QPixmap mine = PictureStore::Icon(3, {24, 24});
        const QByteArray before = Fingerprint(mine);
        // QPixmap copies share their data until one is changed, so the fingerprint has to be taken
        // before this fill.
        mine.fill(Qt::red);
        QCOMPARE(Fingerprint(PictureStore::Icon(3, {24, 24})), before);
    }

    // The bytes built in are what rendering and encoding the picture give now:
    // a changed picture or encoding that was not rebuilt shows here.
    void placeholderJpegIsTheRenderedPhoto()
    {
        QByteArray encoded;
        QVERIFY(EncodeJpeg(PictureStore::PlaceholderPhoto(), &encoded));
        const std::string_view built = PictureStore::PlaceholderPhotoJpeg();
        // Compared byte for byte, so a change in encoder settings shows even when the picture
        // looks the same.
        QCOMPARE(QByteArray(built.data(), qsizetype(built.size())), encoded);

        QByteArray bytes(built.data(), qsizetype(built.size()));
        QBuffer buffer(&bytes);
        QImage decoded;
        // Decoding as well shows that the bytes form a readable JPEG of the right size, which
        // equality with the encoder's output alone would not.
        QVERIFY(decoded.load(&buffer, "JPG"));
        QCOMPARE(decoded.size(), PictureStore::PlaceholderPhoto().size());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(PictureStoreTest)
#include "picture_store_qtest.moc"
