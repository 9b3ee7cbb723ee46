#pragma once

#include "core/grid.h"
#include "ui/mouse.h"

#include <QColor>
#include <QWidget>

#include <unordered_map>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace memoran {

class BackupPanel;
class CalendarExportPanel;
class CalendarSyncPanel;
class GridView;
class PhotoPanel;
class TransferPanel;
struct Session;

// The settings and tools screen: a column of buttons, each opening one panel
// to its right (at most one is shown), the display settings and the help link.
// Its controls are made when it is first shown or first reached into (an
// accessor or an action): a start that shows the calendar makes none of them.
class ToolsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ToolsScreen(Session& session, QWidget* parent = nullptr);
    ~ToolsScreen() override;

    void setVisible(bool visible) override;

    // Coming from the bar: every panel hidden, the help link shown, the focus here.
    void EnterScreen();
    // Hides the settings, photo and transfer panels, the list area and the
    // help link with its picture.
    void HideToolPanels();
    // Text links to their normal colour, every button caption not bold.
    void ResetToolHover();

    // "計算ロジック一覧" and "誕生日干支一覧" in the list area.
    void ShowLogicList();
    void ShowSexagenaryList();
    // "表示設定": the panel filled from the session's settings.
    void OpenSettingsPanel();
    // The two "表示しない" boxes from the session's settings, as a read of the
    // settings file leaves them, and "六曜を表示する" from the display options;
    // before the controls are made, when they are made.
    void SetSettingBoxes();
    // "保存": the settings from the panel written to the file, then the
    // reloads that make them take effect.
    void SaveSettingsFromPanel();
    // "直近イベント表示": the settings read anew from the file, then the window.
    void ShowUpcomingNow();
    // "顔写真登録": the photo panel filled from the photo folder.
    void OpenPhotoPanel();
    // "顔写真読込": a picture copied into the photo folder.
    void ImportPhotoFromDialog();
    // "エクセル出力": the transfer panel over the list area's empty table.
    void OpenTransferPanel();
    // "転送先を開く": the data folder in the file manager; the panels stay.
    void OpenTransferFolder();
    // "カレンダー書き出し": the range panel, reset to today .. a year ahead.
    void OpenCalendarExportPanel();
    // "カレンダー同期": the calendar server's panel.
    void OpenCalendarSyncPanel();
    // "バックアップ": the panel of the master's versions, read anew.
    void OpenBackupPanel();
    // "ヘルプ": the manual beside the program, opened by the desktop.
    void OpenManual();

    QWidget* Background() { return Built().m_background; }
    QLabel* LogicButton() { return Built().m_logicButton; }
    QLabel* SexagenaryButton() { return Built().m_sexagenaryButton; }
    QLabel* SettingsButton() { return Built().m_settingsButton; }
    QLabel* PhotoButton() { return Built().m_photoButton; }
    QLabel* ImportButton() { return Built().m_importButton; }
    QLabel* UpcomingButton() { return Built().m_upcomingButton; }
    QLabel* ExportButton() { return Built().m_exportButton; }
    QLabel* TransferFolderButton() { return Built().m_transferFolderButton; }
    QLabel* CalendarExportButton() { return Built().m_calendarExportButton; }
    CalendarExportPanel* CalendarExport() { return Built().m_calendarExportPanel; }
    QLabel* CalendarSyncButton() { return Built().m_calendarSyncButton; }
    CalendarSyncPanel* CalendarSync() { return Built().m_calendarSyncPanel; }
    QLabel* BackupButton() { return Built().m_backupButton; }
    BackupPanel* Backups() { return Built().m_backupPanel; }
    QLabel* HelpLink() { return Built().m_helpLink; }
    QLabel* HelpPicture() { return Built().m_helpPicture; }
    GridView* ListView() { return Built().m_listView; }
    Grid& ListGrid() { return m_listGrid; }
    QGroupBox* SettingsPanel() { return Built().m_settingsPanel; }
    QCheckBox* HideCommentBox() { return Built().m_hideCommentBox; }
    QCheckBox* HideUpcomingBox() { return Built().m_hideUpcomingBox; }
    QCheckBox* ShowRokuyoBox() { return Built().m_showRokuyoBox; }
    QLineEdit* RangeBox() { return Built().m_rangeBox; }
    QLabel* SaveButton() { return Built().m_saveButton; }
    PhotoPanel* Photos() { return Built().m_photoPanel; }
    TransferPanel* Transfer() { return Built().m_transferPanel; }

signals:
    // A hint for the frame's hint strip.
    void hintRequested(const QString& text);
    // The settings were saved and the anniversary table reloaded: the month
    // list and the upcoming list are to be read anew.
    void settingsSaved();
    // "六曜を表示する" was switched: the calendar is to be drawn again.
    void displayOptionsChanged();
    // The upcoming list is to be rebuilt and its window opened.
    void upcomingRequested();
    // The program is to end as the bar's "終了" ends it.
    void quitRequested();
    // An older version of the master was put back and the database made from it.
    void masterRestored();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Hover
    {
        const char* hint; // null: the hint stays
        QWidget* bold; // the caption shown bold, if any
    };

    // Makes the controls, once.
    void Build();
    ToolsScreen& Built()
    {
        Build();
        return *this;
    }
    // The list area down to the screen's bottom margin.
    void FitListHeight();
    void BuildButtons();
    void BuildHelpLink();
    void BuildListArea();
    void BuildSettingsPanel();
    void BuildPhotoPanel();
    void BuildTransferPanel();
    void TrackHover(QWidget* widget, const char* hint, QWidget* bold);
    void OnHover(QWidget* watched, const Hover& hover);
    bool OnClick(QWidget* widget, QEvent* event);
    void RunButton(QWidget* widget);
    void ShowListArea();
    void SetRangeBoxEnabled(bool enabled);

    Session& m_session;
    Grid m_listGrid;

    QWidget* m_background = nullptr;
    QLabel* m_logicButton = nullptr;
    QLabel* m_sexagenaryButton = nullptr;
    QLabel* m_settingsButton = nullptr;
    QLabel* m_photoButton = nullptr;
    QLabel* m_importButton = nullptr;
    QLabel* m_upcomingButton = nullptr;
    QLabel* m_exportButton = nullptr;
    QLabel* m_transferFolderButton = nullptr;
    QLabel* m_calendarExportButton = nullptr;
    CalendarExportPanel* m_calendarExportPanel = nullptr;
    QLabel* m_calendarSyncButton = nullptr;
    CalendarSyncPanel* m_calendarSyncPanel = nullptr;
    QLabel* m_backupButton = nullptr;
    BackupPanel* m_backupPanel = nullptr;
    QLabel* m_helpPicture = nullptr;
    QLabel* m_helpLink = nullptr;
    GridView* m_listView = nullptr;
    QGroupBox* m_settingsPanel = nullptr;
    QCheckBox* m_hideCommentBox = nullptr;
    QCheckBox* m_hideUpcomingBox = nullptr;
    QCheckBox* m_showRokuyoBox = nullptr;
    QLineEdit* m_rangeBox = nullptr;
    QLabel* m_saveButton = nullptr;
    PhotoPanel* m_photoPanel = nullptr;
    TransferPanel* m_transferPanel = nullptr;

    std::unordered_map<const QObject*, Hover> m_hovers;
    ClickTracker m_clicks;
    bool m_built = false;
    // SetSettingBoxes was asked for before the controls were made.
    bool m_settingBoxesPending = false;
};

} // namespace memoran
