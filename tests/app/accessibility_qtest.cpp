/*
 * Drives the main frame through Qt's accessibility interfaces, as a screen reader would, and
 * checks names, roles and press actions. QtTest calls init and cleanup around each test function
 * and each data row, so a row starts its own frame and stops it again. The table-driven tests name
 * their subject with a short string; Root turns it into a widget and, for screens and the upcoming
 * window, shows it first so that its controls exist before they are searched. The two press tests
 * then check what an accessible press leads to: another screen, another month.
 */
#include "app/main_frame.h"

#include "screens/calendar/calendar_screen.h"
#include "screens/reminders/comment_window.h"
#include "screens/reminders/upcoming_window.h"
#include "support/frame_fixture.h"
#include "ui/fonts.h"
#include "ui/pressable.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <set>

using namespace memoran;

namespace {

// Where a widget stands, by object names, for the failure list.
QString WidgetPath(const QWidget* widget)
{
    QStringList names;
    // Climbing from the widget and prepending puts the outermost parent first. An unnamed object
    // is given by its class name, so the path has no empty parts: an unnamed QLabel inside "Bar"
    // ends in "Bar/QLabel".
    for (const QObject* at = widget; at != nullptr; at = at->parent()) {
        const QString name = at->objectName();
        names.prepend(name.isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : name);
    }
    return names.join(QLatin1Char('/'));
}

// The table's top-left header cell is a button inside the view: a screen
// reader meets it as part of the table, whose headers carry the names.
bool IsTablePart(const QWidget* widget)
{
    // Looks at the direct parent alone. Widgets placed in table cells are children of the view's
    // viewport, not of the view, so they are still checked. A window without a parent gives false,
    // as qobject_cast passes null through.
    return qobject_cast<const QAbstractItemView*>(widget->parentWidget()) != nullptr;
}

// A widget without an accessible interface reads as having an empty name, so the caller lists it
// as a failure instead of following a null pointer.
QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face == nullptr ? QString() : face->text(QAccessible::Name);
}

} // namespace

// QObject has to stay the first base, because moc requires it. The frame the tests use, m_frame,
// comes from the fixture.
class AccessibilityTest : public QObject, protected memoran::test::FrameFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { SetUpFonts(); }
    void init();
    void cleanup() { StopFrame(); }

    void everyPressableControlHasAName_data();
    void everyPressableControlHasAName();
    void pictureButtonsAreButtonsWithTheirCaption_data();
    void pictureButtonsAreButtonsWithTheirCaption();
    void pressActionClicksTheBarButton();
    void pressActionStepsTheMonth();

private:
    QWidget* Root(const QString& which) const;
};

void AccessibilityTest::init()
{
    // A constant date, not today's, goes into the frame. If this check fails, QtTest skips the
    // test function, so the tests may rely on a started frame.
    QVERIFY(
        StartFrame(Ymd {std::chrono::year(2026), std::chrono::month(12), std::chrono::day(18)}));
}

// Takes "bar", "upcoming", "comment" or a screen number as text. Any other word falls through to
// toInt, which gives 0 for it, so a new word needs its own branch above the last two statements.
QWidget* AccessibilityTest::Root(const QString& which) const
{
    if (which == QLatin1String("bar"))
        return m_frame->Bar();
    // Shown as the start or the tools screen opens it: the window makes its
    // controls when first shown.
    if (which == QLatin1String("upcoming")) {
        m_frame->Upcoming()->OpenWindow();
        return m_frame->Upcoming();
    }
    if (which == QLatin1String("comment"))
        return m_frame->Comment();
    // Shown as the bar shows it: a screen makes its controls when first shown.
    m_frame->ShowScreen(which.toInt());
    return m_frame->Screen(which.toInt());
}

void AccessibilityTest::everyPressableControlHasAName_data()
{
    QTest::addColumn<QString>("root");
    // The text in newRow only labels the row in the output; the value after it is what Root reads.
    QTest::newRow("bar") << "bar";
    QTest::newRow("calendar") << "1";
    QTest::newRow("registration") << "2";
    QTest::newRow("list") << "3";
    QTest::newRow("tools") << "4";
    QTest::newRow("upcoming events") << "upcoming";
    QTest::newRow("one-point comment") << "comment";
}

// Buttons, check boxes and the labels, pictures and text boxes that act as
// buttons, shown or not (panels open later), each with a name a screen
// reader can announce.
void AccessibilityTest::everyPressableControlHasAName()
{
    QFETCH(QString, root);
    QWidget* top = Root(root);
    QVERIFY(top != nullptr);
    // findChildren searches the whole tree, hidden widgets included, but leaves out the widget it
    // starts from, so top is added by hand.
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    QStringList unnamed;
    int pressables = 0;
    for (QWidget* widget : widgets) {
        // Table parts are skipped before counting, so they cannot satisfy the check that some
        // control was found.
        if (!IsPressable(widget) || IsTablePart(widget))
            continue;
        ++pressables;
        // A name of blanks alone counts as missing. Failures are collected, not checked one by
        // one, so one run reports each nameless control under this root.
        if (AccessibleName(widget).trimmed().isEmpty())
            unnamed << WidgetPath(widget);
    }
    // Without this a root with no pressable controls would pass with nothing checked.
    QVERIFY(pressables > 0);
    QVERIFY2(
        unnamed.isEmpty(), qPrintable(QStringLiteral("without a name: ") + unnamed.join(", ")));
}

void AccessibilityTest::pictureButtonsAreButtonsWithTheirCaption_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("name");
    QTest::newRow("show the month's data") << "1"
                                           << "ShowListButton"
                                           << "本月のデータを表示する";
    QTest::newRow("this year") << "1"
                               << "ThisYearButton"
                               << "本年";
    // The picture itself carries no text, yet it must be announced with the words of the caption
    // belonging to the same bar button.
    QTest::newRow("bar picture") << "bar"
                                 << "BarPicture2"
                                 << "記念日登録";
    QTest::newRow("bar caption") << "bar"
                                 << "BarCaption5"
                                 << "終了";
    QTest::newRow("save") << "2"
                          << "SaveButton"
                          << "保存";
    QTest::newRow("export") << "3"
                            << "ExportButton"
                            << "エクセル出力";
    QTest::newRow("help link") << "4"
                               << "HelpLink"
                               << "ヘルプ";
    QTest::newRow("month PDF") << "1"
                               << "PrintPdfButton"
                               << "印刷用PDF";
    QTest::newRow("transfer start") << "4"
                                    << "TransferStartButton"
                                    << "転送開始";
    QTest::newRow("calendar export") << "4"
                                     << "CalendarExportButton"
                                     << "カレンダー書き出し";
    QTest::newRow("calendar export start") << "4"
                                           << "CalendarStartButton"
                                           << "書き出し開始";
}

// The name reaches the accessibility layer, and the control is announced as
// a button one can press, not as text.
void AccessibilityTest::pictureButtonsAreButtonsWithTheirCaption()
{
    QFETCH(QString, root);
    QFETCH(QString, objectName);
    QFETCH(QString, name);
    auto* widget = Root(root)->findChild<QWidget*>(objectName);
    QVERIFY(widget != nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(face != nullptr);
    QCOMPARE(face->text(QAccessible::Name), name);
    // A QLabel is reported as static text by default, so a label acting as a button passes only
    // with an accessible interface of its own.
    QCOMPARE(face->role(), QAccessible::Button);
    QVERIFY(face->actionInterface() != nullptr);
    // actionInterface() may be null, hence the check before it is used. The action is looked up by
    // Qt's predefined name, not by a translated one.
    QVERIFY(
        face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
}

void AccessibilityTest::pressActionClicksTheBarButton()
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(m_frame->BarCaption(3));
    QVERIFY(face != nullptr && face->actionInterface() != nullptr);
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(m_frame->CurrentScreen(), m_frame->Screen(3));
}

void AccessibilityTest::pressActionStepsTheMonth()
{
    CalendarScreen* calendar = m_frame->Calendar();
    // Sets a known month first; the caption is checked before the press, so that the later "11"
    // can only come from the step.
    calendar->ShowMonth(2026, 12);
    auto* monthCaption = calendar->findChild<QLabel*>(QStringLiteral("MonthCaption"));
    QVERIFY(monthCaption != nullptr);
    QCOMPARE(monthCaption->text(), QStringLiteral("12"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(calendar->Arrow(3));
    QVERIFY(face != nullptr && face->actionInterface() != nullptr);
    // The arrow must have a description as well; its wording is left open here.
    QVERIFY(!face->text(QAccessible::Description).isEmpty());
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(monthCaption->text(), QStringLiteral("11"));
}

// The class is declared in a .cpp file, so the moc output has to be included after it; QTEST_MAIN
// supplies main() with the application object.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_qtest.moc"
