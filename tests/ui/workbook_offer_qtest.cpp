/*
 * Checks the question that offers to open a saved workbook: its lines, the box that shows them,
 * and what follows each answer. The message box and the shell are both replaced, so a row supplies
 * the user's answer and the shell's result and then looks at what was asked. The notice callback
 * and the shell replacement append to one list, which makes their order testable.
 */
#include "ui/workbook_offer.h"

#include "support/box_recorder.h"
#include "ui/boxes.h"
#include "ui/shell.h"
#include "ui/shell_testing.h"

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

using namespace memoran;
using memoran::test::BoxRecorder;

namespace {

// The order matters: the entry at index 1 is the one that carries the file name.
const std::vector<std::string> kSevenLines = {"エクセルへの転送は完了しました。",
    "◆血圧記録出力.xls として保存しました。", "このファイルを起動しますか?",
    "表計算ソフトが必要です。", "すでに起動している場合は二重起動エラーになるので",
    "終了させてください。", "実行しますか?"};

} // namespace

class WorkbookOfferTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { SetShellForTesting({}); }

    void linesWithAndWithoutTheFileName()
    {
        QCOMPARE(WorkbookOfferLines("◆血圧記録出力.xls"), kSevenLines);
        std::vector<std::string> six = kSevenLines;
        six.erase(six.begin() + 1);
        // An empty name drops its whole line, leaving six lines and no gap.
        QCOMPARE(WorkbookOfferLines(""), six);
    }

    void answer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("shell");
        QTest::addColumn<bool>("opened");
        QTest::newRow("yes, started") << kAnswerYes << kShellStarted << true;
        QTest::newRow("yes, no application") << kAnswerYes << kShellNoAssociation << false;
        // 32 still counts as not opened and 33 as opened, so this row and the next hold the limit
        // from both sides.
        QTest::newRow("yes, 32") << kAnswerYes << 32 << false;
        QTest::newRow("yes, 33") << kAnswerYes << 33 << true;
        // The shell would succeed here, so the expected false can come only from the answer.
        QTest::newRow("no") << kAnswerNo << kShellStarted << false;
    }

    void answer()
    {
        QFETCH(int, answer);
        QFETCH(int, shell);
        QFETCH(bool, opened);
        std::vector<std::string> events;
        SetShellForTesting([&](const std::string& path, ShellVerb verb) {
            events.push_back(std::string(verb == ShellVerb::Open ? "open " : "explore ") + path);
            return shell;
        });
        BoxRecorder boxes;
        boxes.Answer(answer);
        MessageLineBuffer buffer;
        // The seven lines take indexes 0 to 6; index 9 lies beyond them, so old text that reached
        // the box would break the exact comparison below.
        buffer[9] = "left over from an earlier box";

        const WorkbookOffer offer = OfferToOpenWorkbook("/tmp/データ/◆イベント出力.xls",
            kSevenLines, buffer, [&] { events.push_back("notice"); });

        const BoxRequest box = boxes.Single();
        std::string expected;
        // The separator follows the last line too, not just the gaps between lines.
        for (const std::string& line : kSevenLines)
            expected += line + "\r  \r";
        QCOMPARE(box.text, expected);
        QCOMPARE(box.icon, BoxIcon::Question);
        QCOMPARE(box.buttons, BoxButtons::YesNo);
        QCOMPARE(box.title, std::string(kApplicationTitle));
        QCOMPARE(offer.accepted, answer == kAnswerYes);
        QCOMPARE(offer.Opened(), opened);
        if (answer == kAnswerYes) {
            QCOMPARE(offer.shellResult, shell);
            // The notice comes before the shell is asked.
            QCOMPARE(events,
                (std::vector<std::string> {"notice", "open /tmp/データ/◆イベント出力.xls"}));
        } else {
            // After a no, neither the notice nor the shell may have run; shellResult is left
            // unchecked.
            QVERIFY(events.empty());
        }
    }
};

QTEST_MAIN(WorkbookOfferTest)
#include "workbook_offer_qtest.moc"
