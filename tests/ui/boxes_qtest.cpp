/*
 * Checks the program's message boxes by two routes. In the first a BoxRecorder is given an answer,
 * ShowBox or ShowErrorBox is called, and the recorded request is compared. In the second no
 * recorder exists, so a real QMessageBox opens, and a callback queued beforehand reads it and
 * closes it. Both routes compare the returned code with LastAnswer. The responder is reset after
 * every test function and data row, so the real-box tests do not depend on what ran before them.
 */
#include "ui/boxes.h"

#include "support/box_recorder.h"
#include "ui/fonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace memoran;
using memoran::test::BoxRecorder;

// QTest data columns carry their values by metatype, so both enums are registered for addColumn
// and QFETCH.
Q_DECLARE_METATYPE(memoran::BoxButtons)
Q_DECLARE_METATYPE(memoran::BoxIcon)

namespace {

// Runs `inspect` on the real box once it is open; `inspect` closes it.
void WhenBoxOpens(std::function<void(QMessageBox*)> inspect)
{
    // ShowBox blocks until the box is closed, so this must be called before it: the zero timer
    // fires inside the box's own event loop. The callback is copied into the lambda because this
    // function has returned by then.
    QTimer::singleShot(0, [inspect] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            inspect(box);
        } else {
            // QFAIL returns from the lambda only; the calling test function goes on.
            QFAIL("no box is open");
        }
    });
}

// Compares the whole caption, so a mnemonic ampersand in the text would count as a difference.
// Returns nullptr when no button matches.
QAbstractButton* ButtonCaptioned(QMessageBox* box, const QString& caption)
{
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == caption) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

class BoxesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetUpFonts(); }
    void cleanup() { SetBoxResponder({}); }

    void responderSeesTheRequest_data();
    void responderSeesTheRequest();
    void answerIsStoredInLastAnswer_data();
    void answerIsStoredInLastAnswer();
    void errorBox_data();
    void errorBox();
    void errorBoxFromIoResult();
    void realBoxButtons_data();
    void realBoxButtons();
    void realBoxEscape_data();
    void realBoxEscape();
    void realBoxShowsCrLinesAndIcon();
    void recorderFailsOnUnexpectedBox();
};

void BoxesTest::responderSeesTheRequest_data()
{
    QTest::addColumn<BoxIcon>("icon");
    QTest::addColumn<BoxButtons>("buttons");
    QTest::addColumn<QString>("title");
    QTest::newRow("question yes-no") << BoxIcon::Question << BoxButtons::YesNo << "Memoran";
    QTest::newRow("critical ok") << BoxIcon::Critical << BoxButtons::Ok << "検索";
    QTest::newRow("no icon retry-cancel") << BoxIcon::None << BoxButtons::RetryCancel << "x";
}

void BoxesTest::responderSeesTheRequest()
{
    QFETCH(BoxIcon, icon);
    QFETCH(BoxButtons, buttons);
    QFETCH(QString, title);
    BoxRecorder boxes;
    // The answer is handed over before the box is asked for, because a box without one counts as
    // unexpected. Taking the first of AnswerCodes keeps it valid for the button set of the row.
    boxes.Answer(AnswerCodes(buttons).front());
    ShowBox("一行目\r  \r二行目\r  \r", icon, buttons, title.toStdString());
    const BoxRequest request = boxes.Single();
    // The recorder sees the text with its carriage returns untouched; they become line feeds only
    // in the real box.
    QCOMPARE(request.text, std::string("一行目\r  \r二行目\r  \r"));
    QCOMPARE(request.icon, icon);
    QCOMPARE(request.buttons, buttons);
    QCOMPARE(QString::fromStdString(request.title), title);
}

// Cancel answers 2 in whichever set it appears, while the other codes belong to one caption each,
// so the rows together cover 1 to 7.
void BoxesTest::answerIsStoredInLastAnswer_data()
{
    QTest::addColumn<BoxButtons>("buttons");
    QTest::addColumn<int>("answer");
    QTest::newRow("ok") << BoxButtons::Ok << 1;
    QTest::newRow("ok-cancel cancel") << BoxButtons::OkCancel << 2;
    QTest::newRow("abort") << BoxButtons::AbortRetryIgnore << 3;
    QTest::newRow("retry") << BoxButtons::AbortRetryIgnore << 4;
    QTest::newRow("ignore") << BoxButtons::AbortRetryIgnore << 5;
    QTest::newRow("yes") << BoxButtons::YesNo << 6;
    QTest::newRow("no") << BoxButtons::YesNoCancel << 7;
    QTest::newRow("retry-cancel cancel") << BoxButtons::RetryCancel << 2;
}

void BoxesTest::answerIsStoredInLastAnswer()
{
    QFETCH(BoxButtons, buttons);
    QFETCH(int, answer);
    BoxRecorder boxes;
    boxes.Answer(answer);
    QCOMPARE(ShowBox("?", BoxIcon::Question, buttons), answer);
    QCOMPARE(LastAnswer(), answer);
    // No title was passed to ShowBox, so this is the default one.
    QCOMPARE(boxes.Single().title, std::string("Memoran"));
}

void BoxesTest::errorBox_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");
    // A code with a text of its own: the description passed in is dropped in favour of the
    // program's explanation and remedy.
    QTest::newRow("70 in use")
        << 70 << "Permission denied"
        << "===== Subroutine　Error ====\r  \r"
           "エラーの場所： PictureShow :  1364   \r  \r"
           "　エラー番号： 70\r  \r"
           "　エラー内容： ファイルが使われています。\r  \r"
           "　エラー処置： ファイルを終了させて　再度プログラムを実行してください。\r  \r"
           "操作で復旧出来ない場合は プログラムの再起動をお願いします。\r  \r"
           "\r  \r";
    // A code without its own text falls back to the description passed in, and the remedy line
    // stays empty.
    QTest::newRow("unknown code")
        << 28 << "No space left on device"
        << "===== Subroutine　Error ====\r  \r"
           "エラーの場所： PictureShow :  1364   \r  \r"
           "　エラー番号： 28\r  \r"
           "　エラー内容： No space left on device\r  \r"
           "　エラー処置： \r  \r"
           "操作で復旧出来ない場合は プログラムの再起動をお願いします。\r  \r"
           "\r  \r";
}

void BoxesTest::errorBox()
{
    QFETCH(int, code);
    QFETCH(QString, description);
    QFETCH(QString, expected);
    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    // The location keeps its inner and trailing spaces in the box text, so it must be written here
    // exactly as the expected rows have it.
    ShowErrorBox("PictureShow :  1364   ", code, description.toStdString());
    const BoxRequest request = boxes.Single();
    QCOMPARE(QString::fromStdString(request.text), expected);
    QCOMPARE(request.icon, BoxIcon::Information);
    QCOMPARE(request.buttons, BoxButtons::Ok);
    QCOMPARE(request.title, std::string("エラー発生表示"));
    QCOMPARE(LastAnswer(), kAnswerOk);
}

void BoxesTest::errorBoxFromIoResult()
{
    BoxRecorder boxes;
    boxes.Answer(kAnswerOk);
    // The overload takes number and description from the IoResult. Code 53 has its own text, so
    // the English description must not appear as the error's content.
    ShowErrorBox("顔写真読込 :  1227  ", IoResult::Failure(53, "No such file or directory"));
    const QString text = QString::fromStdString(boxes.Single().text);
    QVERIFY2(
        text.contains(QStringLiteral("エラーの場所： 顔写真読込 :  1227  \r")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("　エラー番号： 53\r")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("　エラー内容： 指定のファイルが見つかりません。\r")),
        qPrintable(text));
}

// captions and codes are paired by index: in the yes-no-cancel row the third caption goes with
// code 2.
void BoxesTest::realBoxButtons_data()
{
    QTest::addColumn<BoxButtons>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("ok") << BoxButtons::Ok << QStringList {"OK"} << QList<int> {1};
    QTest::newRow("ok-cancel") << BoxButtons::OkCancel << QStringList {"OK", "キャンセル"}
                               << QList<int> {1, 2};
    QTest::newRow("abort-retry-ignore")
        << BoxButtons::AbortRetryIgnore << QStringList {"中止", "再試行", "無視"}
        << QList<int> {3, 4, 5};
    QTest::newRow("yes-no-cancel")
        << BoxButtons::YesNoCancel << QStringList {"はい", "いいえ", "キャンセル"}
        << QList<int> {6, 7, 2};
    QTest::newRow("yes-no") << BoxButtons::YesNo << QStringList {"はい", "いいえ"}
                            << QList<int> {6, 7};
    QTest::newRow("retry-cancel") << BoxButtons::RetryCancel << QStringList {"再試行", "キャンセル"}
                                  << QList<int> {4, 2};
}

// Every caption of the real box, and the code its click answers.
void BoxesTest::realBoxButtons()
{
    QFETCH(BoxButtons, buttons);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, codes);
    // A click closes the box, so each caption needs a box of its own: a set of three captions
    // opens three.
    for (qsizetype i = 0; i < captions.size(); ++i) {
        QStringList shown;
        // Capturing by reference is sound because ShowBox returns only after the callback has
        // closed the box, while these locals still exist.
        WhenBoxOpens([&](QMessageBox* box) {
            for (QAbstractButton* button : box->buttons()) {
                shown << button->text();
            }
            // A missing caption still closes the box; the comparison below fails.
            QAbstractButton* button = ButtonCaptioned(box, captions.at(i));
            (button ? button : box->buttons().front())->click();
        });
        QCOMPARE(ShowBox("?", BoxIcon::Question, buttons), codes.at(i));
        QCOMPARE(LastAnswer(), codes.at(i));
        // Both lists are sorted, so the set of captions is compared and not the order in which the
        // box returns its buttons.
        shown.sort();
        QStringList expected = captions;
        expected.sort();
        QCOMPARE(shown, expected);
    }
}

// Escape gives Cancel's code where there is a Cancel button. Without one, OK alone gives 1,
// abort-retry-ignore gives Abort and yes-no gives No.
void BoxesTest::realBoxEscape_data()
{
    QTest::addColumn<BoxButtons>("buttons");
    QTest::addColumn<int>("code");
    QTest::newRow("ok") << BoxButtons::Ok << 1;
    QTest::newRow("ok-cancel") << BoxButtons::OkCancel << 2;
    QTest::newRow("abort-retry-ignore") << BoxButtons::AbortRetryIgnore << 3;
    QTest::newRow("yes-no-cancel") << BoxButtons::YesNoCancel << 2;
    QTest::newRow("yes-no") << BoxButtons::YesNo << 7;
    QTest::newRow("retry-cancel") << BoxButtons::RetryCancel << 2;
}

void BoxesTest::realBoxEscape()
{
    QFETCH(BoxButtons, buttons);
    QFETCH(int, code);
    WhenBoxOpens([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    QCOMPARE(ShowBox("?", BoxIcon::None, buttons), code);
    QCOMPARE(LastAnswer(), code);
}

void BoxesTest::realBoxShowsCrLinesAndIcon()
{
    QString text;
    QString title;
    // Icon and format start with values other than the expected ones, so the comparisons fail if
    // the callback never ran.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    WhenBoxOpens([&](QMessageBox* box) {
        // The properties are copied while the box is open; the comparisons run after ShowBox has
        // returned and do not touch the box.
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        format = box->textFormat();
        box->buttons().front()->click();
    });
    ShowBox("a<b>\r  \rb\r  \r", BoxIcon::Exclamation, BoxButtons::Ok);
    QCOMPARE(text, QStringLiteral("a<b>\n  \nb\n  \n"));
    // Plain text keeps the "<b>" in the message visible; under automatic detection it could be
    // taken for markup.
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(title, QStringLiteral("Memoran"));
    QCOMPARE(icon, QMessageBox::Warning);
}

// Every later screen test relies on this: a box nobody expected is a failure.
void BoxesTest::recorderFailsOnUnexpectedBox()
{
    BoxRecorder boxes;
    // The expectation applies to the next check that runs, which should be the recorder's own. If
    // the recorder stayed silent, the comparison below would pass against the expectation and be
    // reported as a failure.
    QEXPECT_FAIL("", "the recorder reports the unexpected box", Continue);
    ShowBox("予期しない", BoxIcon::Critical, BoxButtons::Ok);
    QCOMPARE(boxes.Requests().size(), size_t(1));
}

QTEST_MAIN(BoxesTest)
#include "boxes_qtest.moc"
