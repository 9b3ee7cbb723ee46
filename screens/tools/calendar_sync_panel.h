#pragma once

#include "ui/caldav_account.h"
#include "ui/mouse.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace memoran {

struct DataFolder;

// The panel behind "カレンダー同期": the family's CalDAV server, user and
// calendar (found on the server when not chosen), whether the holidays go to
// a second calendar, "今すぐ同期" and the last result with its time. The
// password goes into the desktop's keyring, never into a file.
class CalendarSyncPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit CalendarSyncPanel(const DataFolder& folder, QWidget* parent = nullptr);
    ~CalendarSyncPanel() override;

    // The fields from the settings, the last result from the state; shown.
    void Open();
    // "今すぐ同期": the fields saved, the password found, the calendar found
    // when not chosen, then the publish on its own thread.
    void SyncNow();
    // After each 保存 of the registrations: the saved calendar published in
    // the background when one is set up, its outcome on the hint strip.
    void PublishAfterSave();

    CalDavRunner& Runner() { return m_runner; }
    QLineEdit* ServerBox() const { return m_serverBox; }
    QLineEdit* UserBox() const { return m_userBox; }
    QLineEdit* PasswordBox() const { return m_passwordBox; }
    QComboBox* CalendarBox() const { return m_calendarBox; }
    QCheckBox* HolidayBox() const { return m_holidayBox; }
    QComboBox* HolidayCalendarBox() const { return m_holidayCalendarBox; }
    QLabel* SyncButton() const { return m_syncButton; }
    QLabel* ResultText() const { return m_resultText; }

signals:
    void hintRequested(const QString& text);
    void hoverReset();
    // A publish or a discovery ended (for the tests and the frame).
    void syncFinished(bool succeeded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CalDavAccount AccountFromFields() const;
    void WithPassword(
        const CalDavAccount& account, bool askIfNone, std::function<void(QString password)> then);
    void FindCalendars(const CalDavAccount& account, const QString& password);
    void Publish(const CalDavAccount& account, const QString& password, bool foreground);
    void ShowLastResult();
    void SetBusy(bool busy);

    QLineEdit* m_serverBox = nullptr;
    QLineEdit* m_userBox = nullptr;
    QLineEdit* m_passwordBox = nullptr;
    QComboBox* m_calendarBox = nullptr;
    QCheckBox* m_holidayBox = nullptr;
    QComboBox* m_holidayCalendarBox = nullptr;
    QLabel* m_syncButton = nullptr;
    QLabel* m_resultText = nullptr;
    ClickTracker m_clicks;
    const DataFolder& m_folder;
    CalDavRunner m_runner;
    // Without a keyring the password typed for this run stays in memory
    // only, so that the publish after a save need not ask again.
    QString m_runPassword;
    bool m_publishAgain = false;
};

} // namespace memoran
