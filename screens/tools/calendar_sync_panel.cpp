/*
 * Publishes the occasions to a CalDAV calendar, either on the button or after a save of the
 * master. The button's way takes the account from the fields, saves it, settles the password and
 * then searches for a calendar if none is given, or publishes at once. The way after a save takes
 * the account from the settings file and asks no questions. Both share one runner, one password
 * remembered in memory and the same final step, which reports the outcome. The steps are chained
 * by callbacks, so the values they need are captured by copy.
 */
#include "screens/tools/calendar_sync_panel.h"

#include "core/data_folder.h"
#include "store/caldav_state.h"
#include "ui/settings_ini.h"
#include "ui/background.h"
#include "ui/boxes.h"
#include "ui/fonts.h"
#include "ui/pressable.h"
#include "ui/qt_text.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace memoran {

namespace {

const char kPanelCaption[] = "カレンダー同期";
const QColor kPanelColour(177, 206, 222);
const QColor kButtonColour(255, 255, 255);
const QColor kBusyColour(0, 255, 255);

constexpr QRect kPanelRect = TwipsRect(0, 0, 5535, 3315);
constexpr int kLabelLeft = 240;
constexpr int kLabelWidth = 1000;
constexpr int kFieldLeft = 1260;
constexpr int kRowHeight = 330;
// Ends at 1260 + 4035 = 5295, the right edge shared by the calendar boxes, the sync button and the
// result text.
constexpr QRect kServerRect = TwipsRect(kFieldLeft, 300, 4035, kRowHeight);
constexpr QRect kUserRect = TwipsRect(kFieldLeft, 690, 1815, kRowHeight);
constexpr QRect kPasswordRect = TwipsRect(kFieldLeft, 1080, 1815, kRowHeight);
constexpr QRect kCalendarRect = TwipsRect(kFieldLeft, 1470, 4035, kRowHeight);
constexpr QRect kHolidayBoxRect = TwipsRect(kLabelLeft, 1875, 1500, 300);
constexpr QRect kHolidayCalendarRect = TwipsRect(1800, 1860, 3495, kRowHeight);
// Spans the user and password rows beside it: 690 + 720 = 1410, where the password box ends (1080
// + 330).
constexpr QRect kSyncButtonRect = TwipsRect(3300, 690, 1995, 720);
constexpr QRect kResultRect = TwipsRect(kLabelLeft, 2280, 5055, 900);

const char kServerHint[]
    = "CalDAV サーバーのアドレス (例: https://cloud.example.jp/remote.php/dav/)。"
      "カレンダーのアドレスでも構いません。";
const char kUserHint[] = "サーバーのユーザー名です。";
const char kPasswordHint[]
    = "パスワードはデスクトップのキーリングに保存され、ファイルには書かれません。"
      "保存済みなら空のままで構いません。";
const char kCalendarHint[]
    = "記念日を載せるカレンダーです。空のまま同期するとサーバーから探します。";
const char kHolidayHint[] = "祝日を別のカレンダーに載せます。";
const char kSyncHint[] = "記念日 (1年前から1年先まで) をサーバーのカレンダーに反映します。"
                         "変わったものだけを送ります。";
const char kHintPrefix[] = "カレンダー同期: ";

// The callers pass a top 30 twips below that of the field in the same row, such as 330 beside the
// server box at 300.
QLabel* MakeLabel(const char* text, int top, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(TwipsRect(kLabelLeft, top, kLabelWidth, kRowHeight));
    return label;
}

QComboBox* MakeCalendarBox(
    const QRect& rect, const char* name, const QString& accessible, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(rect);
    box->setEditable(true);
    box->setAccessibleName(accessible);
    return box;
}

// The calendar's URL: a found calendar's item data, else what was typed.
QString CalendarUrlOf(const QComboBox* box)
{
    // findText gives -1 for text that matches no item. That case and an item without data both end
    // in the trimmed text.
    const int at = box->findText(box->currentText());
    if (at >= 0 && !box->itemData(at).toString().isEmpty())
        return box->itemData(at).toString();
    return box->currentText().trimmed();
}

// Shows a saved URL even before a search has filled the box: an unknown one is added with itself
// as text and data, so CalendarUrlOf gives the same URL back. An empty URL is not added as an
// item.
void ShowUrl(QComboBox* box, const QString& url)
{
    if (box->findData(url) < 0 && !url.isEmpty())
        box->addItem(url, url);
    const int at = box->findData(url);
    if (at >= 0)
        box->setCurrentIndex(at);
    else
        box->setEditText(url);
}

} // namespace

CalendarSyncPanel::CalendarSyncPanel(const DataFolder& folder, QWidget* parent)
    : QGroupBox(QString::fromUtf8(kPanelCaption), parent)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("CalendarSyncPanel"));
    setGeometry(kPanelRect);
    SetPanelLook(this, kPanelColour);
    setMouseTracking(true);
    installEventFilter(this);

    const auto makeBox = [this](const QRect& rect, const char* name, const char* accessible) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(rect);
        box->setAccessibleName(QString::fromUtf8(accessible));
        box->setMouseTracking(true);
        box->installEventFilter(this);
        return box;
    };
    MakeLabel("サーバー", 330, this);
    m_serverBox = makeBox(kServerRect, "SyncServerBox", "CalDAV サーバーのアドレス");
    MakeLabel("ユーザー", 720, this);
    m_userBox = makeBox(kUserRect, "SyncUserBox", "サーバーのユーザー名");
    MakeLabel("パスワード", 1110, this);
    m_passwordBox = makeBox(kPasswordRect, "SyncPasswordBox", "サーバーのパスワード");
    m_passwordBox->setEchoMode(QLineEdit::Password);
    MakeLabel("カレンダー", 1500, this);
    m_calendarBox = MakeCalendarBox(
        kCalendarRect, "SyncCalendarBox", QStringLiteral("記念日を載せるカレンダー"), this);
    m_calendarBox->installEventFilter(this);
    m_calendarBox->setMouseTracking(true);

    m_holidayBox = new QCheckBox(QStringLiteral("祝日も同期"), this);
    m_holidayBox->setObjectName(QStringLiteral("SyncHolidayBox"));
    m_holidayBox->setGeometry(kHolidayBoxRect);
    m_holidayBox->setAccessibleName(QStringLiteral("祝日も別のカレンダーに同期する"));
    m_holidayBox->setMouseTracking(true);
    m_holidayBox->installEventFilter(this);
    m_holidayCalendarBox = MakeCalendarBox(kHolidayCalendarRect, "SyncHolidayCalendarBox",
        QStringLiteral("祝日を載せるカレンダー"), this);

    m_syncButton = new QLabel(QStringLiteral("今すぐ同期"), this);
    m_syncButton->setObjectName(QStringLiteral("SyncNowButton"));
    m_syncButton->setGeometry(kSyncButtonRect);
    m_syncButton->setAlignment(Qt::AlignCenter);
    m_syncButton->setFrameShape(QFrame::Box);
    MarkPressable(m_syncButton, m_syncButton->text());
    FillBackground(m_syncButton, kButtonColour);
    m_syncButton->setMouseTracking(true);
    m_syncButton->installEventFilter(this);

    m_resultText = new QLabel(this);
    m_resultText->setObjectName(QStringLiteral("SyncResultText"));
    m_resultText->setGeometry(kResultRect);
    m_resultText->setWordWrap(true);
    m_resultText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_resultText->setAccessibleName(QStringLiteral("前回の同期の結果"));
    hide();
}

CalendarSyncPanel::~CalendarSyncPanel()
{
    // The callbacks handed to the runner capture this, so a run has to end before the members go.
    m_runner.Wait();
}

// Refills the fields from the settings file, so text typed but not synced is dropped on reopening.
// The password box is emptied, since the password is no part of the saved account.
void CalendarSyncPanel::Open()
{
    const CalDavAccount account = ReadCalDavAccount(SettingsIniPath(m_folder));
    m_serverBox->setText(account.server);
    m_userBox->setText(account.user);
    m_passwordBox->clear();
    ShowUrl(m_calendarBox, account.calendar);
    m_holidayBox->setChecked(account.holidays);
    ShowUrl(m_holidayCalendarBox, account.holidayCalendar);
    ShowLastResult();
    raise();
    show();
}

void CalendarSyncPanel::ShowLastResult()
{
    CalDavState state;
    ReadCalDavState(m_folder.state, &state);
    // lastTime counts seconds since the epoch, and 0 stands for no sync so far.
    if (state.lastTime == 0) {
        m_resultText->setText(QStringLiteral("まだ同期していません。"));
        return;
    }
    const QString when = QDateTime::fromSecsSinceEpoch(state.lastTime)
                             .toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    // The three texts go into one arg() call, which replaces the places in a single pass: a "%1"
    // inside the stored result stays as it is. Chained calls would replace it.
    m_resultText->setText(
        QStringLiteral("前回の同期 %1 %2: %3")
            .arg(when, state.lastSucceeded ? QStringLiteral("成功") : QStringLiteral("失敗"),
                ToQString(state.lastResult)));
}

bool CalendarSyncPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        const char* hint = nullptr;
        if (watched == this)
            emit hoverReset();
        else if (watched == m_serverBox)
            hint = kServerHint;
        else if (watched == m_userBox)
            hint = kUserHint;
        else if (watched == m_passwordBox)
            hint = kPasswordHint;
        else if (watched == m_calendarBox)
            hint = kCalendarHint;
        else if (watched == m_holidayBox)
            hint = kHolidayHint;
        else if (watched == m_syncButton)
            hint = kSyncHint;
        if (hint != nullptr) {
            emit hintRequested(QString::fromUtf8(hint));
            if (watched == m_syncButton)
                SetBold(m_syncButton, true);
            // While the left button is held the move is not swallowed here but reaches m_clicks,
            // which follows the press on the button.
            if (!(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
                event->accept();
                return watched == m_syncButton;
            }
        }
    }
    if (watched == m_syncButton) {
        bool clicked = false;
        if (m_clicks.Handle(m_syncButton, event, &clicked)) {
            if (clicked)
                SyncNow();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

// Carries no password: that travels separately through the callbacks. Stray blanks around the
// server and user are cut, so a pasted address with a trailing space still works.
CalDavAccount CalendarSyncPanel::AccountFromFields() const
{
    CalDavAccount account;
    account.server = m_serverBox->text().trimmed();
    account.user = m_userBox->text().trimmed();
    account.calendar = CalendarUrlOf(m_calendarBox);
    account.holidays = m_holidayBox->isChecked();
    account.holidayCalendar = CalendarUrlOf(m_holidayCalendarBox);
    return account;
}

// Changes the colour and nothing else; a second press is turned away by the runner's Busy() in
// SyncNow.
void CalendarSyncPanel::SetBusy(bool busy)
{
    FillBackground(m_syncButton, busy ? kBusyColour : kButtonColour);
}

// The checks come first, so a refused address or a missing user name changes neither the settings
// nor the password box.
void CalendarSyncPanel::SyncNow()
{
    if (m_runner.Busy()) {
        emit hintRequested(QString::fromUtf8(kHintPrefix) + QStringLiteral("同期中です。"));
        return;
    }
    const CalDavAccount account = AccountFromFields();
    const QUrl server(account.server);
    if (!IsAllowedServerUrl(server)) {
        // A refused address with the scheme "http" gets its own text; other refused ones count as
        // a bad URL.
        ShowBox(
            CalDavFailureText(server.scheme() == QStringLiteral("http") ? CalDavFailure::PlainHttp
                                                                        : CalDavFailure::BadUrl)
                .toStdString(),
            BoxIcon::Exclamation, BoxButtons::Ok);
        return;
    }
    if (account.user.isEmpty()) {
        ShowBox("ユーザー名を入力してください。", BoxIcon::Exclamation, BoxButtons::Ok);
        return;
    }
    // Saved before the server is asked, so the account stays for the next opening and for
    // PublishAfterSave even if this sync fails.
    WriteCalDavAccount(SettingsIniPath(m_folder), account);
    const QString typed = m_passwordBox->text();
    // Emptied once the text is taken. The next press then finds an empty box and gets the password
    // through WithPassword.
    m_passwordBox->clear();
    // Holds the account by value because it may run in a callback after SyncNow has returned.
    const auto go = [this, account](const QString& password) {
        if (account.calendar.isEmpty())
            FindCalendars(account, password);
        else
            Publish(account, password, true);
    };
    if (typed.isEmpty()) {
        WithPassword(account, true, go);
        return;
    }
    // Set before the keyring is tried, so a keyring that fails still leaves a password for later
    // publishes.
    m_runPassword = typed;
    // The sync goes on whether or not the password could be stored; an error only adds a hint.
    StoreCalDavPassword(account, typed, [this, typed, go](const QString& error) {
        if (!error.isEmpty())
            emit hintRequested(QString::fromUtf8(kHintPrefix) + NoKeyringText());
        go(typed);
    });
}

// Tries the keyring, then the password remembered in memory, then the user if askIfNone allows it.
// The first one found is passed to then; if there is none, then is not called and nothing is
// published.
void CalendarSyncPanel::WithPassword(
    const CalDavAccount& account, bool askIfNone, std::function<void(QString)> then)
{
    ReadCalDavPassword(account, [this, askIfNone, then](const KeyringAnswer& answer) {
        if (answer.state == KeyringState::Found) {
            then(answer.password);
            return;
        }
        if (!m_runPassword.isEmpty()) {
            then(m_runPassword);
            return;
        }
        const QString why = answer.state == KeyringState::Unavailable
            ? NoKeyringText()
            : QStringLiteral("キーリングにこのサーバーのパスワードがありません。");
        // The caller after a save passes false: no dialog interrupts the user there, and the hint
        // points to the panel instead.
        if (!askIfNone) {
            emit hintRequested(QString::fromUtf8(kHintPrefix) + why
                + QStringLiteral(" ツールの「カレンダー同期」で同期してください。"));
            return;
        }
        bool ok = false;
        const QString password = QInputDialog::getText(this, QString::fromUtf8(kPanelCaption),
            why + QStringLiteral("\nパスワード:"), QLineEdit::Password, {}, &ok);
        // Cancelling and entering nothing count the same: the sync is dropped without a message.
        if (!ok || password.isEmpty())
            return;
        // Remembered so that a later publish need not ask again when the keyring has no answer.
        m_runPassword = password;
        then(password);
    });
}

// Reached when the account names no calendar. A single calendar found is used at once; with none
// or several, the user has to fill in the box and press again.
void CalendarSyncPanel::FindCalendars(const CalDavAccount& account, const QString& password)
{
    SetBusy(true);
    emit hintRequested(
        QString::fromUtf8(kHintPrefix) + QStringLiteral("カレンダーを探しています…"));
    m_runner.Discover(account, password, [this, account, password](const Discovery& found) {
        // Comes before the message boxes, so the button does not look busy while one of them is
        // open.
        SetBusy(false);
        if (found.failure != CalDavFailure::None) {
            const QString text = CalDavFailureText(found.failure, found.detail);
            emit hintRequested(QString::fromUtf8(kHintPrefix) + text);
            emit syncFinished(false);
            ShowBox(text.toStdString(), BoxIcon::Exclamation, BoxButtons::Ok);
            return;
        }
        // Both boxes offer the same calendars. The name is the text, or the URL for a calendar
        // without one, and the URL is the data that CalendarUrlOf reads back.
        for (QComboBox* box : {m_calendarBox, m_holidayCalendarBox}) {
            box->clear();
            for (const FoundCalendar& calendar : found.calendars)
                box->addItem(calendar.name.isEmpty() ? calendar.url.toString() : calendar.name,
                    calendar.url.toString());
        }
        if (found.calendars.size() != 1) {
            // Reported as not succeeded because this press has published nothing yet.
            emit syncFinished(false);
            ShowBox("カレンダーが" + std::to_string(found.calendars.size())
                    + "個見つかりました。記念日を載せるカレンダーを選んで、"
                      "もう一度「今すぐ同期」を押してください。",
                BoxIcon::Information, BoxButtons::Ok);
            return;
        }
        CalDavAccount chosen = account;
        chosen.calendar = found.calendars.front().url.toString();
        // Saved with the calendar filled in, so the next sync goes straight to publishing.
        WriteCalDavAccount(SettingsIniPath(m_folder), chosen);
        Publish(chosen, password, true);
    });
}

// The last step of both ways. The foreground flag decides just one thing, whether a failure opens
// a box; the hint, the result text and syncFinished come either way.
void CalendarSyncPanel::Publish(
    const CalDavAccount& account, const QString& password, bool foreground)
{
    SetBusy(true);
    emit hintRequested(QString::fromUtf8(kHintPrefix) + QStringLiteral("同期しています…"));
    m_runner.Publish(MakePublishRequest(m_folder, account, password),
        [this, foreground](const PublishOutcome& outcome) {
            SetBusy(false);
            ShowLastResult();
            const QString text = PublishResultText(outcome);
            emit hintRequested(QString::fromUtf8(kHintPrefix) + text);
            emit syncFinished(outcome.ok());
            if (foreground && !outcome.ok())
                ShowBox(text.toStdString(), BoxIcon::Exclamation, BoxButtons::Ok);
            // Looked at after the result is reported, so a failure box in the foreground is closed
            // before the next publish begins.
            if (m_publishAgain) {
                // Cleared before the call, since PublishAfterSave may set it again. Being a flag
                // and not a count, it turns three saves during one run into a single further
                // publish.
                m_publishAgain = false;
                PublishAfterSave();
            }
        });
}

// Reads the settings file and not the fields, which may hold text that was never synced. An
// account that is not set up, or whose address is refused, ends it silently, so saving works the
// same for users without a server.
void CalendarSyncPanel::PublishAfterSave()
{
    const CalDavAccount account = ReadCalDavAccount(SettingsIniPath(m_folder));
    if (!account.Configured() || !IsAllowedServerUrl(QUrl(account.server)))
        return;
    // A save while a publish runs: one more publish after it, with the newest master.
    if (m_runner.Busy()) {
        m_publishAgain = true;
        return;
    }
    // The two false arguments keep this way quiet: no password dialog, and no box if the publish
    // fails.
    WithPassword(account, false,
        [this, account](const QString& password) { Publish(account, password, false); });
}

} // namespace memoran
